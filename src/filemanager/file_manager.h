#pragma once
// The file manager: lists a directory in one of six orders, tags files and copies,
// deletes, moves or backs them up, and shows the directory tree of a drive. One
// procedure over the shell state; it returns when the user presses Escape.
namespace vorn::filemanager {

void FileManager();

}  // namespace vorn::filemanager
