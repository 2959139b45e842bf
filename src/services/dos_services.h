#pragma once
// The machine-level DOS and BIOS services the shell's screens call. Arguments come by
// reference and results go into the caller's variables; yes/no results are -1 for yes
// (found, ready) and 0 for no. Names are DOS names relative to the current drive and
// directory unless they carry a drive or a path.
#include <string>

namespace vorn::services {

void CapsLockOn();
void DiskFreeSpace(const std::string& drive, int& availableClusters, int& totalClusters, int& bytesPerSector,
                   int& sectorsPerCluster);
void FileExists(const std::string& name, int& found);
void ReadAttributes(const std::string& name, int& attributes);
void WriteAttributes(const std::string& name, int& attributes);
void PrinterReady(int printer, int& ready);
void DriveReady(const std::string& drive, int& ready);
void CurrentDirectory(const std::string& drive, std::string& path);
void CurrentDrive(int& driveCode);
void ChangeDrive(const std::string& drive);
void RenameEntry(const std::string& oldName, const std::string& newName, int& status);
// Change directory (DOS function 3Bh); 0 on success, else the DOS error number.
int ChangeDirectory(const std::string& path);

}  // namespace vorn::services
