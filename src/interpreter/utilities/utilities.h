#pragma once
// The DOS utilities that run as commands of the interpreter: SORT, MORE, TREE, CHKDSK,
// LABEL, FORMAT, DISKCOPY, DISKCOMP, COMP, BACKUP, RESTORE, RECOVER, FIND, ATTRIB, XCOPY
// and PRINT.
namespace vorn::interpreter {

// Registers them all (called once by the interpreter before its first command).
void RegisterDosUtilities();

}  // namespace vorn::interpreter
