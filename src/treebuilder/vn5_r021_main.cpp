// VN5-R021, the directory tree builder. It runs on a DOS VORN PC (VORN_PC names its
// directory) with the drive letter as the last character of its command tail, shows
// nothing and reads no keys.
#include <string>

#include "platform/pc_config.h"
#include "treebuilder/tree_builder.h"

int main(int argc, char** argv) {
  using namespace vorn;
  const std::optional<platform::PcConfig> config = platform::LoadConfigOfThisPc("VN5-R021");
  if (!config) return 1;
  platform::Drives drives;
  drives.configure(config->drives);

  // The command tail, as the interpreter split it into words.
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
  return treebuilder::RunTreeBuilder(drives, tail);
}
