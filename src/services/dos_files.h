#pragma once
// Whole-file operations on DOS names for the shell's own files. Errors throw
// DosException with the DOS error, which the shell turns into its end message.
#include <string>
#include <utility>
#include <vector>

namespace vorn::services {

// The file's bytes (at most maxBytes of them); throws FileNotFound and the like.
std::string ReadDosFile(const std::string& name, size_t maxBytes = std::string::npos);
// Open for appending and close: creates an empty file when there is none.
void TouchDosFile(const std::string& name);
// Replaces the file with these bytes; written aside and renamed into place, so that an
// interrupted write never leaves a half-written file. ownerOnly: permissions 0600.
void WriteDosFile(const std::string& name, const std::string& bytes, bool ownerOnly = false);
// Appends bytes in one write (a line is never half written).
void AppendDosFile(const std::string& name, const std::string& bytes);
// Appends one record that many programs append to at once (a shared log): one write
// under the file's lock, so that records never interleave; a write the disk cannot take
// whole is taken back, so that the file holds whole records only (DiskFull thrown).
void AppendDosRecord(const std::string& name, const std::string& record);
// The host path of a DOS name (empty when its directory does not exist).
std::string HostPathOf(const std::string& name);

// Deletes a file; false when it is not there or cannot be deleted.
bool DeleteDosFile(const std::string& name);
// For each pair (original, copy): true when the copy is a file of its own that holds the
// same bytes as the original, that is, the copy has arrived (a file is never a copy of
// itself). Each directory named is read once, however many files it holds.
std::vector<bool> CompleteCopies(const std::vector<std::pair<std::string, std::string>>& pairs);
// The same, for a report only, told from the directories alone: the copy is a file of
// its own with its original's size and date (COPY keeps the date), no bytes are read.
std::vector<bool> CopiesOfSameSizeAndDate(const std::vector<std::pair<std::string, std::string>>& pairs);
// For each name: true when a file of that name exists; each directory is read once.
std::vector<bool> FilesExist(const std::vector<std::string>& names);
// The names of the plain files that a DOS pattern finds ("C:\*.*"), as DOS shows them.
std::vector<std::string> FileNames(const std::string& pattern);

}  // namespace vorn::services
