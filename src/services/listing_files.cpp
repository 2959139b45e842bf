/*
 * Reworks and cleans up what a sorted listing leaves on disk. The sorted text is read whole,
 * passed piece by piece through the caller's function, written under the second name and renamed
 * back, so later steps look for one name only. For pipe leftovers the caller takes PipeFilesIn
 * before the listing and hands the result to RemoveNewPipeFiles afterwards.
 */
#include "services/listing_files.h"

#include <algorithm>

#include "platform/dos_error.h"
#include "services/command_interpreter.h"
#include "services/dos_files.h"
#include "services/text_fields.h"

namespace vorn::services {

bool RewriteSortWorkFile(const std::function<std::string(const std::string&)>& rewrite, bool byItems) {
  std::string source;
  try {
    source = ReadDosFile(kSortWorkFile);
  } catch (const platform::DosException&) {
    return false;
  }
  std::string out;
  if (byItems) {
    TextFieldReader reader(source);
    while (!reader.atEnd()) out += rewrite(reader.readText()) + "\r\n";
  } else {
    for (const std::string& line : SplitTextLines(source, false)) out += rewrite(line) + "\r\n";
  }
  try {
    // A work file: written in one go, without the sync that guards the shell's own files.
    DeleteDosFile(kRewriteWorkFile);
    // An append would keep the lines of an earlier run, hence the delete before it.
    AppendDosFile(kRewriteWorkFile, out);
  } catch (const platform::DosException&) {
    DeleteDosFile(kRewriteWorkFile);
    return false;
  }
  // RENAME refuses a target that exists, so the old file has to go first.
  DeleteDosFile(kSortWorkFile);
  RunCommandLine(std::string("RENAME ") + kRewriteWorkFile + " " + kSortWorkFile);
  return true;
}

void RemoveListingWorkFiles() {
  DeleteDosFile(kSortWorkFile);
  DeleteDosFile(kRewriteWorkFile);
}

std::vector<std::string> PipeFilesIn(char drive) {
  std::vector<std::string> names;
  for (const std::string& name : FileNames(std::string(1, drive) + ":\\*.*"))
    if (name.size() == 8 && (name[0] == '0' || name[0] == '1') && name.find('.') == std::string::npos)
      names.push_back(name);
  // RemoveNewPipeFiles looks names up by binary search, which needs this order.
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveNewPipeFiles(char drive, const std::vector<std::string>& before) {
  for (const std::string& name : PipeFilesIn(drive))
    if (!std::binary_search(before.begin(), before.end(), name)) DeleteDosFile(std::string(1, drive) + ":\\" + name);
}

}  // namespace vorn::services
