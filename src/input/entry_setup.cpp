#include "input/entry_setup.h"

#include <array>
#include <string>

#include "shellcore/shell_state.h"

namespace vorn::input {

using namespace shellcore;
namespace {

// Row, first column and width of slots 1 to 18.
constexpr std::array<FieldSlot, kFieldSlots> kFieldSlotTable{{
    {3, 40, 40}, {5, 40, 1},  {7, 40, 21},  {9, 40, 1},  {11, 40, 1},  {13, 40, 40},
    {15, 40, 40}, {17, 40, 40}, {19, 40, 8}, {4, 40, 14}, {3, 40, 8},   {21, 28, 52},
    {23, 28, 52}, {3, 28, 52},  {5, 5, 75},  {21, 1, 80}, {3, 24, 56},  {5, 24, 12},
}};

}  // namespace

void LoadAccessFieldSlots() {
  for (int slot = 9; slot <= 11; ++slot) shellState().fieldSlots[slot] = kFieldSlotTable[slot - 1];
}

void LoadFieldSlots() {
  for (int slot = 1; slot <= kFieldSlots; ++slot) shellState().fieldSlots[slot] = kFieldSlotTable[slot - 1];
}

void SetEntryTemplates() {
  ShellState& s = shellState();
  s.dateTemplate = "  -  -  " + std::string(44, ' ');
  s.timeTemplate = "  :  :  " + std::string(44, ' ');
  s.columnRuler = "....|....1....|....2....|....3....|....4....|....5....|....6....|....7....|.....";
}

}  // namespace vorn::input
