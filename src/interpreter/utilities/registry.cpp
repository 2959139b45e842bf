#include <exception>
#include <filesystem>
#include <new>

#include "interpreter/utilities/commands.h"
#include "interpreter/utilities/utilities.h"
#include "platform/dos_error.h"
#include "platform/keyboard.h"

namespace vorn::interpreter {

namespace {

// A utility never throws out of its command: a failure it did not foresee ends it with
// DOS's message for it and ERRORLEVEL 4 (the "fatal error" level of DOS's own utilities).
// The end of a test's scripted keyboard is not a failure but the end of the run.
CommandFunction Guarded(int (*body)(CommandContext&)) {
  return [body](CommandContext& ctx) -> int {
    try {
      return body(ctx);
    } catch (const platform::ScriptEnded&) {
      throw;
    } catch (const platform::DosException& e) {
      ctx.printLine(platform::DosErrorMessage(e.error));
    } catch (const std::filesystem::filesystem_error& e) {
      ctx.printLine(platform::DosErrorMessage(platform::DosErrorFromErrno(e.code().value())));
    } catch (const std::bad_alloc&) {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::InsufficientMemory));
    } catch (const std::exception&) {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::GeneralFailure));
    }
    return 4;
  };
}

}  // namespace

void RegisterDosUtilities() {
  using namespace utilities;
  RegisterCommand("SORT", Guarded(RunSort));
  RegisterCommand("MORE", Guarded(RunMore));
  RegisterCommand("TREE", Guarded(RunTree));
  RegisterCommand("CHKDSK", Guarded(RunChkdsk));
  RegisterCommand("LABEL", Guarded(RunLabel));
  RegisterCommand("FORMAT", Guarded(RunFormat));
  RegisterCommand("DISKCOPY", Guarded(RunDiskcopy));
  RegisterCommand("DISKCOMP", Guarded(RunDiskcomp));
  RegisterCommand("COMP", Guarded(RunComp));
  RegisterCommand("BACKUP", Guarded(RunBackup));
  RegisterCommand("RESTORE", Guarded(RunRestore));
  RegisterCommand("RECOVER", Guarded(RunRecover));
  RegisterCommand("FIND", Guarded(RunFind));
  RegisterCommand("ATTRIB", Guarded(RunAttrib));
  RegisterCommand("XCOPY", Guarded(RunXcopy));
  RegisterCommand("PRINT", Guarded(RunPrint));
}

}  // namespace vorn::interpreter
