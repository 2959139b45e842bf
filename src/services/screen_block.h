#pragma once
// Copies a rectangle of the text screen to the one save buffer and back (1-based,
// inclusive rows and columns). Every save replaces the buffer's contents.
namespace vorn::services {

void SaveScreenBlock(const int& top, const int& left, const int& bottom, const int& right);
void RestoreScreenBlock(const int& top, const int& left, const int& bottom, const int& right);

}  // namespace vorn::services
