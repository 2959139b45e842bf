#pragma once
// Whole-file operations on DOS names for the shell's own files. Errors throw
// DosException with the DOS error, which the shell turns into its end message.
#include <string>

namespace vorn::services {

// The file's bytes; throws FileNotFound and the like.
std::string ReadDosFile(const std::string& name);
// Open for appending and close: creates an empty file when there is none.
void TouchDosFile(const std::string& name);
// Replaces the file with these bytes; written aside and renamed into place, so that an
// interrupted write never leaves a half-written file. ownerOnly: permissions 0600.
void WriteDosFile(const std::string& name, const std::string& bytes, bool ownerOnly = false);
// Appends bytes in one write (a line is never half written).
void AppendDosFile(const std::string& name, const std::string& bytes);
// The host path of a DOS name (empty when its directory does not exist).
std::string HostPathOf(const std::string& name);

}  // namespace vorn::services
