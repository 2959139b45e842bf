#pragma once
// Plain line-mode talk with the user on the terminal, for the set-up program: while it
// asks, the terminal has the user's own settings (the PC's raw mode is put aside), and a
// password is read without echo.
#include <optional>
#include <string>

namespace vorn::setup {

// Puts the PC's terminal mode aside for as long as it lives (nothing when there is no PC
// terminal set up), and makes the PC repaint its screen afterwards.
class UserTerminal {
 public:
  UserTerminal();
  ~UserTerminal();
  UserTerminal(const UserTerminal&) = delete;
  UserTerminal& operator=(const UserTerminal&) = delete;

 private:
  bool changed_ = false;
  struct Saved;
  Saved* saved_ = nullptr;
};

// Asks twice without echo; nullopt when no terminal, input ended or the two differ.
std::optional<std::string> AskPassword(const std::string& label);

}  // namespace vorn::setup
