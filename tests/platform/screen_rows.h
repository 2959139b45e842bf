#pragma once
// The text of one row of a screen buffer, without its trailing blanks (for assertions).
#include <string>

#include "platform/screen_buffer.h"

namespace vorn::platform {

inline std::string RowText(const ScreenBuffer& screen, int row0) {
  std::string text;
  for (const Cell& cell : screen.cells[row0]) text += static_cast<char>(cell.ch);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace vorn::platform
