#pragma once
// The PC speaker through the user's sound server (PulseAudio, or PipeWire's pulse
// server), when the session is local and a server answers; otherwise tones are silent
// and the error signal is the terminal's bell.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/speaker.h"

namespace vorn::platform {

inline constexpr int kSampleRate = 22050;  // mono, signed 16 bits

// A square wave as the PC speaker makes it: `hz` for `seconds`. A frequency the ear
// cannot hear (0 or less, above 20 kHz) gives silence of that length, as the PC's
// inaudible 32767 Hz gives a gap.
std::vector<int16_t> SquareWave(double hz, double seconds, int sampleRate = kSampleRate);
// The samples of a tone of the PC: a duration in clock ticks of 18.2 a second.
inline std::vector<int16_t> ToneSamples(double hz, double ticks) { return SquareWave(hz, ticks / kTicksPerSecond); }

enum class SoundPath {
  Disabled,  // [sound] enabled = no
  Remote,    // an SSH session: the sound server here is not the user's
  NoServer,  // no sound server to be found
  Server,    // the server named by `server`
};

struct SoundChoice {
  SoundPath path;
  std::string server;  // for Server: a pulse server address ("unix:/run/user/1000/pulse/native")
};

// Chooses from the environment (`variable` reads it) and the file system (`socketExists`
// tells whether a server's socket is there); tests fake both.
SoundChoice ChooseSoundPath(bool enabled, const std::function<const char*(const char*)>& variable,
                            const std::function<bool(const std::string&)>& socketExists);
SoundChoice ChooseSoundPath(bool enabled);  // from this process's environment

// Plays tones on a pulse server. A tone holds the program for its duration, as the PC's
// SOUND does, while the samples go to the server from a thread of their own: a server
// that is slow, refuses or goes away never holds the program longer. Once the server has
// failed, tones are silent and the error signal rings the terminal's bell (bellFd).
class ServerSpeaker : public Speaker {
 public:
  ServerSpeaker(std::string server, int bellFd);
  ~ServerSpeaker() override;
  ServerSpeaker(const ServerSpeaker&) = delete;
  ServerSpeaker& operator=(const ServerSpeaker&) = delete;
  void tone(double hz, double ticks) override;
  void errorSignal() override;
  bool failed() const;  // the server could not be reached or went away

 private:
  struct Player;
  std::shared_ptr<Player> player_;
  int bellFd_;
};

}  // namespace vorn::platform
