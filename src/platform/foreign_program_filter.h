#pragma once
// What a foreign program writes is relayed to the real terminal, which must stay on the
// PC's alternate screen: the filter removes the switches between the normal and the
// alternate screen (CSI ?1049h/l, ?1047h/l, ?47h/l), also when a sequence is split across
// reads or shares its CSI with other modes (those are kept).
#include <string>
#include <string_view>

namespace vorn::platform {

class AlternateScreenFilter {
 public:
  // The bytes to pass on for this piece of output (a sequence cut off at its end is held
  // back until the next piece completes it).
  std::string feed(std::string_view bytes);

 private:
  void finishSequence(std::string& out, char final);
  std::string pending_;  // a "CSI ?" sequence not yet complete
};

}  // namespace vorn::platform
