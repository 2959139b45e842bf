// The speaker through the sound server: the samples of a tone, the choice of path from
// the environment, and a server that refuses or never answers holding nothing up.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/machine.h"
#include "platform/sound_server.h"

namespace vorn::platform {
namespace {

TEST(SoundServer, SquareWaveHasTheToneFrequencyAndLength) {
  struct Case {
    double hz, seconds;
    size_t samples;
    int halfPeriods;  // runs of one sign
  };
  for (const Case& c : {Case{1000, 0.1, 2205, 200}, Case{37, 0.1 / kTicksPerSecond, 121, 1},
                        Case{440, 1.0, 22050, 880}}) {
    const std::vector<int16_t> wave = SquareWave(c.hz, c.seconds);
    ASSERT_EQ(wave.size(), c.samples) << c.hz;
    EXPECT_GT(wave.front(), 0);
    int runs = 1;
    for (size_t i = 1; i < wave.size(); ++i) {
      ASSERT_EQ(std::abs(wave[i]), std::abs(wave[0])) << "a square wave has two levels";
      runs += (wave[i] > 0) != (wave[i - 1] > 0);
    }
    EXPECT_NEAR(runs, c.halfPeriods, 1) << c.hz;
  }
  // The PC's tones in clock ticks: ErrorBeep's 2.275 ticks are an eighth of a second.
  EXPECT_EQ(ToneSamples(1000, 2.275).size(), static_cast<size_t>(kSampleRate / 8));
  for (double inaudible : {0.0, -5.0, 20001.0, 32767.0}) {
    const std::vector<int16_t> gap = SquareWave(inaudible, 0.05);
    EXPECT_EQ(gap.size(), 1103u);
    EXPECT_EQ(std::count(gap.begin(), gap.end(), 0), static_cast<long>(gap.size())) << inaudible;
  }
  EXPECT_TRUE(SquareWave(1000, 0).empty());
}

TEST(SoundServer, PathFollowsTheSessionAndTheServer) {
  struct Case {
    const char* name;
    bool enabled;
    std::map<std::string, std::string> environment;
    bool socketThere;
    SoundPath path;
    const char* server;
  };
  const std::map<std::string, std::string> local = {{"XDG_RUNTIME_DIR", "/run/user/1000"}};
  const Case cases[] = {
      {"local with server", true, local, true, SoundPath::Server, "unix:/run/user/1000/pulse/native"},
      {"PULSE_SERVER named", true, {{"PULSE_SERVER", "unix:/tmp/pulse.sock"}}, false, SoundPath::Server,
       "unix:/tmp/pulse.sock"},
      {"local without server", true, local, false, SoundPath::NoServer, ""},
      {"no runtime directory", true, {}, true, SoundPath::NoServer, ""},
      {"SSH", true, {{"SSH_CONNECTION", "10.0.0.1 5000 10.0.0.2 22"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}, true,
       SoundPath::Remote, ""},
      {"SSH terminal only", true, {{"SSH_TTY", "/dev/pts/3"}, {"PULSE_SERVER", "x"}}, true, SoundPath::Remote, ""},
      {"disabled", false, local, true, SoundPath::Disabled, ""},
  };
  for (const Case& c : cases) {
    std::string asked;
    const SoundChoice choice = ChooseSoundPath(
        c.enabled,
        [&](const char* name) -> const char* {
          auto it = c.environment.find(name);
          return it == c.environment.end() ? nullptr : it->second.c_str();
        },
        [&](const std::string& socket) {
          asked = socket;
          return c.socketThere;
        });
    EXPECT_EQ(choice.path, c.path) << c.name;
    EXPECT_EQ(choice.server, c.server) << c.name;
  }
}

// The bytes the speaker rang on its "terminal".
std::string Rung(int fd) {
  char buffer[16];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

TEST(SoundServer, RefusingServerMakesTonesSilentAndTheBellRing) {
  HeadlessPc pc;
  int bell[2];
  ASSERT_EQ(::pipe2(bell, O_NONBLOCK), 0);
  ServerSpeaker speaker("unix:/nonexistent/vorn-test/pulse/native", bell[1]);
  const int64_t start = pc.clock.hostEpochMs();
  speaker.tone(1000, 18.2);  // a second on the PC's clock, not more
  EXPECT_EQ(pc.clock.hostEpochMs() - start, 1000);
  for (double hz : {0.0, 30000.0, -1.0}) speaker.tone(hz, 1);
  ASSERT_TRUE(Eventually([&] { return speaker.failed(); }));
  speaker.errorSignal();
  EXPECT_EQ(Rung(bell[0]), "\a");
  ::close(bell[0]);
  ::close(bell[1]);
}

TEST(SoundServer, ServerThatNeverAnswersHoldsNothingUp) {
  HeadlessPc pc;
  // A socket that accepts and then says nothing, as a hung server does.
  const std::string path = "/tmp/vorn-silent-server-" + std::to_string(::getpid());
  ::unlink(path.c_str());
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  {
    ServerSpeaker speaker("unix:" + path, -1);
    const int64_t start = pc.clock.hostEpochMs();
    // Far more than the queue holds: every tone returns after its own duration.
    for (int i = 0; i < 200; ++i) speaker.tone(1000, 2.275);
    EXPECT_EQ(pc.clock.hostEpochMs() - start, 200 * 125);
    speaker.errorSignal();  // no terminal to ring: nothing happens
  }  // the speaker goes while its player may still wait on the server
  ::close(listener);
  ::unlink(path.c_str());
}

}  // namespace
}  // namespace vorn::platform

namespace vorn::platform {
namespace {

// With Debian's pulseaudio at hand, a real server of the test's own (a null sink on a
// socket of its own) takes the tones; without it the test is skipped.
TEST(SoundServer, RealServerTakesTheTones) {
  const char* daemon = "/usr/bin/pulseaudio";
  if (::access(daemon, X_OK) != 0) GTEST_SKIP() << "no pulseaudio to run a server";
  const std::string home = "/tmp/vorn-pulse-test-" + std::to_string(::getpid());
  const std::string socket = home + "/native";
  std::filesystem::create_directories(home + "/run");
  std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
  const pid_t server = ::fork();
  if (server == 0) {
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    const std::string native = "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
    ::execl(daemon, daemon, "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "-L",
            "module-null-sink", "-L", native.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(server, 0);
  if (Eventually([&] { return std::filesystem::exists(socket); })) {
    HeadlessPc pc;
    ServerSpeaker speaker("unix:" + socket, -1);
    for (int i = 0; i < 3; ++i) {
      speaker.tone(1000, 2.275);
      speaker.tone(32767, 2.275);
    }
    // A server that takes the stream keeps the speaker working; a refused one fails
    // within milliseconds (above).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(speaker.failed());
  } else {
    ADD_FAILURE() << "the pulseaudio server did not start";
  }
  ::kill(server, SIGKILL);
  ::waitpid(server, nullptr, 0);
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace vorn::platform
