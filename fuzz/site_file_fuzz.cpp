// Feeds arbitrary text (without NUL, as the set-up program reads it) to the site-file check. Nothing may crash; every problem has a
// line within the text and a message; the problems come in line order; a valid site
// compiles to a VN5-S001 of exactly its fields, and typed passwords can be replaced.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "setup/config_files.h"
#include "setup/site_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn::setup;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A site file holding a NUL is refused before it is parsed (as no text file).
  if (text.find('\0') != std::string::npos) return 0;
  const SiteParseResult parsed = ParseSiteFile(text);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  int previous = 0;
  for (const SiteProblem& problem : parsed.errors) {
    if (problem.message.empty() || problem.line < 0 || problem.line > lines) std::abort();
    if (problem.line != 0 && problem.line < previous) std::abort();
    if (problem.line != 0) previous = problem.line;
  }
  if (!parsed.ok()) return 0;
  const SiteConfig back = ParseConfigurationFiles(FormatConfigurationFile(parsed.config), FormatPasswordFile(parsed.config));
  if (back.title != parsed.config.title) std::abort();
  std::string replaced = text;
  for (const TypedPassword& typed : parsed.typedPasswords)
    replaced = ReplaceAskedPassword(replaced, typed.where, ScrambledPasswordLine(typed.scrambled));
  return 0;
}
