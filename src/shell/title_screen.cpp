#include <array>
#include <string>

#include "services/video.h"
#include "shell/access.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"

namespace vorn::shell {

using namespace shellcore;

using namespace vorn::services;

namespace {

// The maker's block logo, rows 9 to 17 from column 24: '#' is a blank cell in the header
// colours, anything else leaves the screen background.
constexpr std::array<const char*, 9> kLogo = {
    "###########     ####       ####",
    "############    ####       ####",
    "####    ####    ####       ####",
    "####    ####     ####     #### ",
    "####    ####     ####     #### ",
    "####    ####      ####   ####  ",
    "####    ####       #### ####   ",
    "############        #######    ",
    "###########          #####     ",
};
constexpr int kLogoRow = 9;
constexpr int kLogoColumn = 24;

// Padded to 80 characters so that the header colour fills the whole row; a longer text would be
// cut.
std::string BannerLine() {
  std::string line = "  DOS VORN Menu Shell  -  Version 5.0  -  Activity Menus, Utilities and Log";
  line.resize(80, ' ');
  return line;
}

}  // namespace

void TitleScreen() {
  auto& s = shellState();
  SetColours(s.textForeground, s.screenBackground);
  ClearScreen();
  SetColours(s.headerForeground, s.headerBackground);
  Locate(1, 1, false);
  Print(std::string(80, ' '));
  Print(std::string(32, ' ') + "D O S   V O R N   (TM)" + std::string(26, ' '));
  Print(std::string(80, ' '));

  SetColours(s.headerBackground, s.screenBackground);
  for (int row = 4; row <= 24; ++row) {
    Locate(row, 1, false);
    Print("\xDD");
    Locate(row, 80, false);
    Print("\xDE");
  }

  SetColours(s.headerForeground, s.headerBackground);
  Locate(25, 1, false);
  Print(BannerLine());
  for (int r = 0; r < static_cast<int>(kLogo.size()); ++r) {
    const std::string shape = kLogo[r];
    for (int c = 0; c < static_cast<int>(shape.size()); ++c) {
      if (shape[c] != '#') continue;
      Locate(kLogoRow + r, kLogoColumn + c, false);
      Print(" ");
    }
  }

  s.pauseSeconds = 1;
  Pause();
}

}  // namespace vorn::shell
