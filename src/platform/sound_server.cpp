/*
 * Decides whether tones can reach a sound server, and plays them there as square waves. A tone is
 * turned into samples on the caller's thread and queued under a mutex; a detached thread takes
 * them off and writes them to the server, connecting at the first one. The caller meanwhile sleeps
 * for the tone's length, whatever the server does. The first failure sets a flag that is not
 * cleared again: from then on tones are only waited out and the error signal rings the bell.
 */
#include "platform/sound_server.h"

#include <dlfcn.h>
#include <pulse/simple.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/machine.h"

namespace vorn::platform {

std::vector<int16_t> SquareWave(double hz, double seconds, int sampleRate) {
  constexpr int16_t kAmplitude = 6000;  // a quarter of full scale: a click, not a blast
  // Written as a negation so that NaN is refused too, before it reaches lround.
  if (!(seconds > 0)) return {};
  std::vector<int16_t> samples(static_cast<size_t>(std::lround(seconds * sampleRate)), 0);
  if (!(hz > 0 && hz <= 20000)) return samples;
  for (size_t i = 0; i < samples.size(); ++i) {
    // The phase comes from the index, not from a running sum, so rounding errors don't build up.
    // At 441 Hz and 22050 samples a second a period is 50 samples, 25 high and 25 low.
    const double phase = std::fmod(static_cast<double>(i) * hz / sampleRate, 1.0);
    samples[i] = phase < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
  }
  return samples;
}

SoundChoice ChooseSoundPath(bool enabled, const std::function<const char*(const char*)>& variable,
                            const std::function<bool(const std::string&)>& socketExists) {
  const auto set = [&](const char* name) {
    const char* value = variable(name);
    return value != nullptr && *value != '\0';
  };
  if (!enabled) return {SoundPath::Disabled, {}};
  // Tested before PULSE_SERVER, so a remote session stays silent even when that variable is set.
  if (set("SSH_CONNECTION") || set("SSH_CLIENT") || set("SSH_TTY")) return {SoundPath::Remote, {}};
  if (set("PULSE_SERVER")) return {SoundPath::Server, variable("PULSE_SERVER")};
  if (set("XDG_RUNTIME_DIR")) {
    const std::string socket = std::string(variable("XDG_RUNTIME_DIR")) + "/pulse/native";
    if (socketExists(socket)) return {SoundPath::Server, "unix:" + socket};
  }
  return {SoundPath::NoServer, {}};
}

SoundChoice ChooseSoundPath(bool enabled) {
  return ChooseSoundPath(
      enabled, [](const char* name) { return static_cast<const char*>(std::getenv(name)); },
      [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
      });
}

namespace {

// libpulse-simple is loaded when the first tone is played, in the player's thread: the
// programs start often, and most of them never sound a tone.
struct PulseSimple {
  decltype(&pa_simple_new) open = nullptr;
  decltype(&pa_simple_write) write = nullptr;
  decltype(&pa_simple_free) close = nullptr;

  bool load() {
    void* library = ::dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    open = reinterpret_cast<decltype(open)>(::dlsym(library, "pa_simple_new"));
    write = reinterpret_cast<decltype(write)>(::dlsym(library, "pa_simple_write"));
    close = reinterpret_cast<decltype(close)>(::dlsym(library, "pa_simple_free"));
    return open && write && close;
  }
};

constexpr size_t kMostQueuedSamples = kSampleRate;  // a second: more means the server is stuck

}  // namespace

struct ServerSpeaker::Player {
  std::string server;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::vector<int16_t>> queue;
  // Samples waiting in the queue, not blocks; changed with the queue under the mutex. The block
  // being written no longer counts.
  size_t queued = 0;
  std::atomic<bool> failed{false};

  void run() {
    PulseSimple pulse;
    pa_simple* stream = nullptr;
    for (;;) {
      std::vector<int16_t> samples;
      {
        // The lock is held only while a block is taken out. The write below can block, and tone
        // needs the mutex to queue the next samples.
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return !queue.empty(); });
        samples = std::move(queue.front());
        queue.pop_front();
        queued -= samples.size();
      }
      // After a failure blocks are still taken out but dropped, so the queue empties and no
      // reconnection is tried.
      if (failed) continue;
      if (!stream) stream = connect(pulse);
      int error = 0;
      if (!stream || pulse.write(stream, samples.data(), samples.size() * sizeof(int16_t), &error) < 0) {
        if (stream) pulse.close(stream);
        stream = nullptr;
        failed = true;
      }
    }
  }

  pa_simple* connect(PulseSimple& pulse) {
    if (!pulse.open && !pulse.load()) return nullptr;
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, kSampleRate, 1};
    // A short buffer keeps a click with its key; playing starts with the first sample.
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<uint32_t>(-1);
    // 882 samples, or 1764 bytes: 40 ms of sound.
    buffer.tlength = kSampleRate / 25 * sizeof(int16_t);
    buffer.prebuf = sizeof(int16_t);
    buffer.minreq = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    return pulse.open(server.c_str(), "DOS VORN", PA_STREAM_PLAYBACK, nullptr, "PC speaker", &sampleFormat, nullptr,
                      &buffer, &error);
  }
};

ServerSpeaker::ServerSpeaker(std::string server, int bellFd) : player_(std::make_shared<Player>()), bellFd_(bellFd) {
  // Set before the thread starts, which then reads it without the lock.
  player_->server = std::move(server);
  // The thread holds the player: it may outlive this speaker while the process ends.
  std::thread([player = player_] { player->run(); }).detach();
}

ServerSpeaker::~ServerSpeaker() = default;

void ServerSpeaker::tone(double hz, double ticks) {
  const int ms = static_cast<int>(std::lround(ticks * 1000.0 / kTicksPerSecond));
  if (ms <= 0) return;
  if (!player_->failed) {
    std::vector<int16_t> samples = ToneSamples(hz, ticks);
    std::lock_guard lock(player_->mutex);
    // Samples that don't fit are dropped rather than waited for; the sleep below still runs.
    if (player_->queued + samples.size() <= kMostQueuedSamples) {
      player_->queued += samples.size();
      player_->queue.push_back(std::move(samples));
      player_->wake.notify_one();
    }
  }
  machine().clock->sleepMs(ms);
}

void ServerSpeaker::errorSignal() {
  if (!player_->failed || bellFd_ < 0) return;
  ssize_t ignored = ::write(bellFd_, "\a", 1);
  (void)ignored;
}

bool ServerSpeaker::failed() const { return player_->failed; }

}  // namespace vorn::platform
