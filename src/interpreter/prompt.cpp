// The DOS prompt from the PROMPT variable ($P$G and friends).
#include "interpreter/session.h"
#include "platform/machine.h"

namespace vorn::interpreter {

// Walks the format once, copying plain characters and replacing each $ pair with its text; with
// PROMPT unset, $N$G on drive C gives C>.
std::string Session::promptText() {
  std::string format = environment.get("PROMPT").value_or("$N$G");
  platform::Drives& drives = platform::pcDrives();
  const char drive = drives.currentDrive();
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // A $ that ends the format has no code after it and is copied as is, which also keeps the ++i
    // below in range.
    if (format[i] != '$' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    // The cast keeps bytes above 127 valid for toupper, which takes no negative char values.
    char code = static_cast<char>(std::toupper(static_cast<unsigned char>(format[++i])));
    switch (code) {
      case 'P':
        // A drive that is not ready shows as A: alone, and its directory is not asked for.
        if (drives.ready(drive))
          out += std::string(1, drive) + ":\\" + drives.currentDirectory(drive);
        else
          out += std::string(1, drive) + ":";
        break;
      case 'N': out += drive; break;
      case 'G': out += '>'; break;
      case 'L': out += '<'; break;
      case 'B': out += '|'; break;
      case 'Q': out += '='; break;
      case '$': out += '$'; break;
      case '_': out += "\r\n"; break;
      case 'H': out += "\b \b"; break;  // a backspace that erases
      case 'E': out += '\x1b'; break;
      case 'D': out += DosDateText(platform::DosNow()); break;
      case 'T': out += DosTimeText(platform::DosNow()); break;
      case 'V': out += Message(Msg::Version); break;
      default: break;  // unknown codes show nothing, as in DOS
    }
  }
  return out;
}

}  // namespace vorn::interpreter
