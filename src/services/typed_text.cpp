/*
 * Tests typed text byte by byte, as unsigned values so that codes from 0x80 up pass; empty text
 * passes too.
 */
#include "services/typed_text.h"

namespace vorn::services {

bool FitsCommandLine(std::string_view typed) {
  for (const char c : typed) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '|' || c == '<' || c == '>' || c == '%') return false;
  }
  return true;
}

}  // namespace vorn::services
