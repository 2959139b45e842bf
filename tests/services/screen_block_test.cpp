#include "services/screen_block.h"

#include <gtest/gtest.h>

#include "platform/machine.h"

namespace vorn::services {
namespace {

using platform::Cell;

// Every cell different: character from the position, attribute from the row.
void Paint(platform::ScreenBuffer& s) {
  for (int r = 0; r < platform::kRows; ++r)
    for (int c = 0; c < platform::kColumns; ++c)
      s.at(r, c) = Cell{static_cast<uint8_t>(r * 80 + c), static_cast<uint8_t>(r + 1)};
}

TEST(ScreenBlock, WholeScreenRoundTrip) {
  platform::HeadlessPc pc;
  auto& screen = pc.state().screen;
  Paint(screen);
  platform::ScreenBuffer before = screen;
  SaveScreenBlock(1, 1, 25, 80);
  screen.fill(Cell{' ', 0x70});
  RestoreScreenBlock(1, 1, 25, 80);
  for (int r = 0; r < platform::kRows; ++r)
    for (int c = 0; c < platform::kColumns; ++c) ASSERT_EQ(screen.at(r, c), before.at(r, c)) << r << "," << c;
}

TEST(ScreenBlock, LaterSaveReplacesAndRestoreElsewhereMovesTheBlock) {
  platform::HeadlessPc pc;
  auto& screen = pc.state().screen;
  Paint(screen);
  platform::ScreenBuffer before = screen;
  SaveScreenBlock(1, 1, 3, 3);
  SaveScreenBlock(10, 20, 11, 24);  // 2 x 5 cells
  RestoreScreenBlock(20, 70, 21, 74);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(screen.at(19 + r, 69 + c), before.at(9 + r, 19 + c));
  EXPECT_EQ(screen.at(19, 68), before.at(19, 68));  // next to the block: untouched
  EXPECT_EQ(screen.at(21, 69), before.at(21, 69));
  // The buffer is one run of cells: restoring as 1 x 10 lays the two rows side by side.
  RestoreScreenBlock(1, 1, 1, 10);
  EXPECT_EQ(screen.at(0, 4), before.at(9, 23));
  EXPECT_EQ(screen.at(0, 5), before.at(10, 19));
}

TEST(ScreenBlock, RectanglesBeyondTheScreenOrBufferStayInBounds) {
  platform::HeadlessPc pc;
  auto& screen = pc.state().screen;
  Paint(screen);
  platform::ScreenBuffer before = screen;
  // 46 x 126 cells: off-screen cells are skipped, and so is everything past 2000 cells.
  SaveScreenBlock(-5, -5, 40, 120);
  RestoreScreenBlock(-5, -5, 40, 120);
  RestoreScreenBlock(26, 81, 20, 10);  // an empty rectangle
  for (int r = 0; r < platform::kRows; ++r)
    for (int c = 0; c < platform::kColumns; ++c) ASSERT_EQ(screen.at(r, c), before.at(r, c)) << r << "," << c;
}

}  // namespace
}  // namespace vorn::services
