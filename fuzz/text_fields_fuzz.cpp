// Arbitrary bytes into the text-field reader: it must never crash, never hang, always
// make progress, and stop with "Input past end of file" exactly when atEnd() says so.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/dos_error.h"
#include "services/text_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // The first byte chooses how texts and numbers alternate.
  unsigned pattern = size ? data[0] : 0;
  vorn::services::TextFieldReader reader(bytes);
  size_t reads = 0;
  while (!reader.atEnd()) {
    // Every read consumes at least one byte, so there can be no more reads than bytes.
    if (++reads > size + 1) std::abort();
    try {
      if (pattern & (1u << (reads % 8))) {
        (void)reader.readNumber();
      } else {
        std::string field = reader.readText();
        if (field.size() > 255) std::abort();
      }
    } catch (const vorn::platform::DosException&) {
      std::abort();  // past the end although atEnd() said otherwise
    }
  }
  try {
    (void)reader.readText();
    std::abort();  // reading at the end must throw
  } catch (const vorn::platform::DosException& e) {
    if (e.error != vorn::platform::DosError::InputPastEnd) std::abort();
  }
  return 0;
}
