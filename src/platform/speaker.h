#pragma once
// The PC speaker: tones of a frequency in Hz for a duration in clock ticks (18.2 a
// second). A tone blocks for its duration, as the PC's SOUND does.
#include <vector>

namespace vorn::platform {

inline constexpr double kTicksPerSecond = 18.2;

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void tone(double hz, double ticks) = 0;
  // The error signal of the shell: where no tone can be heard, the terminal bell.
  virtual void errorSignal() = 0;
};

// Records what was sounded; waits on the machine's clock like the real one.
class RecordingSpeaker : public Speaker {
 public:
  struct Tone {
    double hz, ticks;
  };
  void tone(double hz, double ticks) override;
  void errorSignal() override { ++errorSignals; }
  std::vector<Tone> tones;
  int errorSignals = 0;
};

}  // namespace vorn::platform
