#include "services/screen_block.h"

#include "platform/pc_state.h"

namespace vorn::services {
namespace {

// The one save buffer: a whole 80x25 screen of cells (4000 bytes).
platform::Cell gSaved[platform::kRows * platform::kColumns];

// Visits the rectangle's cells row by row; cells off the screen and any beyond the
// buffer's 2000 cells are skipped, so a bad rectangle can never write out of bounds.
template <typename CopyCell>
void ForEachCell(int top, int left, int bottom, int right, CopyCell copy) {
  constexpr int kCapacity = platform::kRows * platform::kColumns;
  int index = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      if (index >= kCapacity) return;
      if (row >= 1 && row <= platform::kRows && column >= 1 && column <= platform::kColumns)
        copy(platform::pcState().screen.at(row - 1, column - 1), gSaved[index]);
      ++index;
    }
  }
}

}  // namespace

void SaveScreenBlock(const int& top, const int& left, const int& bottom, const int& right) {
  ForEachCell(top, left, bottom, right, [](const platform::Cell& screen, platform::Cell& saved) { saved = screen; });
}

void RestoreScreenBlock(const int& top, const int& left, const int& bottom, const int& right) {
  ForEachCell(top, left, bottom, right, [](platform::Cell& screen, const platform::Cell& saved) { screen = saved; });
}

}  // namespace vorn::services
