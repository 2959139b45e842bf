#pragma once
// Passwords as a site keeps them: salted one-way hashes (yescrypt, through crypt(3)), so
// that nobody who can read a shared configuration recovers a password from it. The
// hashed text is the 8-character password as the shell compares it (capitals, padded
// with blanks).
#include <optional>
#include <string>

namespace vorn::services {

// "$y$...": a stored password that is a hash, not a scramble.
bool IsPasswordHash(const std::string& stored);
// The hash of an 8-character password with a fresh salt; nullopt when the host's crypt
// cannot make one.
std::optional<std::string> HashPassword(const std::string& password8);
bool PasswordMatchesHash(const std::string& password8, const std::string& hash);

}  // namespace vorn::services
