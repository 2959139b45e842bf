#pragma once
// Turns the bytes a terminal sends into PC keys as the BIOS delivers them (keyboard.h):
// one character, or character 0 followed by the scan code. Pure: no I/O, the caller
// gives the time so that a lone Esc can be told from the start of a sequence.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::platform {

class KeyDecoder {
 public:
  // escDelayMs: how long after an Esc byte the decoder waits for the rest of a sequence.
  explicit KeyDecoder(int escDelayMs = EscDelayFromEnvironment());

  // Decodes the bytes received at nowMs; returns the keys they complete, in order.
  // Bytes that may still start a sequence are kept until more come or the delay passes.
  std::vector<std::string> feed(std::string_view bytes, int64_t nowMs);
  // Decodes bytes that were already waiting when the held ones were read (a read cut
  // short): they continue what is held, however long ago that came.
  std::vector<std::string> feedContinuation(std::string_view bytes);
  // Resolves what is held once the Esc delay has passed (a lone Esc becomes key 27).
  std::vector<std::string> flush(int64_t nowMs);

  // The held bytes and when the last of them came, to hand over to the next program.
  const std::string& held() const { return held_; }
  int64_t lastByteMs() const { return lastByteMs_; }
  void restoreHeld(std::string_view bytes, int64_t lastByteMs) {
    held_.assign(bytes);
    lastByteMs_ = lastByteMs;
  }

  bool pending() const { return !held_.empty(); }
  // When flush() can resolve the held bytes (meaningful while pending()).
  int64_t deadlineMs() const { return lastByteMs_ + escDelayMs_; }

  // ESCDELAY (ms) from the environment, else 10.
  static int EscDelayFromEnvironment();

 private:
  enum class Parse { Complete, NeedMore };
  // Decodes one key (or one dropped sequence) from the front of held_.
  Parse decodeOne(std::vector<std::string>& out, size_t& used, bool timedOut);
  Parse decodeEscape(std::vector<std::string>& out, size_t& used, bool timedOut);
  Parse decodeCsi(size_t start, bool alt, std::vector<std::string>& out, size_t& used);
  Parse decodeSs3(size_t start, bool alt, std::vector<std::string>& out, size_t& used);
  Parse decodeUtf8(std::vector<std::string>& out, size_t& used);
  void decodeHeld(std::vector<std::string>& out, bool timedOut);

  int escDelayMs_;
  std::string held_;
  int64_t lastByteMs_ = 0;
  bool lastWasCr_ = false;  // a LF right after a CR is the same Enter
  bool skippingSequence_ = false;  // inside an overlong sequence, dropped up to its end
};

}  // namespace vorn::platform
