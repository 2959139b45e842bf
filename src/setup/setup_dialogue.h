#pragma once
// How the set-up program talks with its user: on the PC's screen in the colours of the
// DOS prompt when the menu shell started it, or on the host terminal when it runs from a
// host shell. Questions take one key, without Enter.
#include <optional>
#include <string>
#include <string_view>

namespace vorn::setup {

class Dialogue {
 public:
  virtual ~Dialogue() = default;
  // Shows text (UTF-8, lines ended by '\n').
  virtual void say(const std::string& text) = 0;
  // Asks with one key out of `keys` (capital letters; the answer is upper-cased). nullopt
  // when no key can come any more (input ended).
  virtual std::optional<char> choose(const std::string& prompt, std::string_view keys) = 0;
  // Keeps what was said on the screen until a key is pressed (where the screen would
  // otherwise be taken away from it).
  virtual void waitForKey() = 0;
  // Asks twice for a password without showing it; nullopt when none was given or the
  // two entries differ.
  virtual std::optional<std::string> askPassword(const std::string& label) = 0;
};

// On the PC's screen and keyboard (the machine of this PC installed).
class PcDialogue : public Dialogue {
 public:
  // The first text clears the screen in the DOS prompt's light grey on black.
  void say(const std::string& text) override;
  std::optional<char> choose(const std::string& prompt, std::string_view keys) override;
  void waitForKey() override;
  std::optional<std::string> askPassword(const std::string& label) override;

 private:
  std::optional<std::string> readKey();
  std::optional<std::string> readHidden(const std::string& prompt);
  bool cleared_ = false;
};

// On standard output and input; a terminal gives single keys without Enter.
class HostDialogue : public Dialogue {
 public:
  void say(const std::string& text) override;
  std::optional<char> choose(const std::string& prompt, std::string_view keys) override;
  void waitForKey() override {}  // the host shell's screen stays as it is
  std::optional<std::string> askPassword(const std::string& label) override;
};

}  // namespace vorn::setup
