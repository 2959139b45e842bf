/*
 * Records each requested tone, then sleeps on the machine's clock for its length rounded to
 * milliseconds.
 */
#include "platform/speaker.h"

#include <cmath>

#include "platform/machine.h"

namespace vorn::platform {

void RecordingSpeaker::tone(double hz, double ticks) {
  tones.push_back({hz, ticks});
  int ms = static_cast<int>(std::lround(ticks * 1000.0 / kTicksPerSecond));
  if (ms > 0) machine().clock->sleepMs(ms);
}

}  // namespace vorn::platform
