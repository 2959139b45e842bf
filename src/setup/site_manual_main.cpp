// Writes the manual page vorn-site(5) to standard output (the build installs it).
#include <iostream>

#include "setup/site_manual.h"

int main() {
  std::cout << vorn::setup::SiteFileManual(VORN_VERSION, VORN_MANUAL_DATE);
  return std::cout.good() ? 0 : 1;
}
