/*
 * Makes and checks salted password hashes through crypt. A check hashes the offered password again
 * with the stored hash as its setting, because that text carries its own method and salt, and then
 * compares the two results.
 */
#include "services/password_hash.h"

#include <crypt.h>

#include <cstring>

namespace vorn::services {

bool IsPasswordHash(const std::string& stored) { return stored.starts_with("$y$") || stored.starts_with("$7$"); }

std::optional<std::string> HashPassword(const std::string& password8) {
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // The null random bytes make the library draw its own from the system; the count 0 takes the
  // method's default cost.
  if (!::crypt_gensalt_rn("$y$", 0, nullptr, 0, salt, sizeof salt)) return std::nullopt;
  struct crypt_data data {};
  const char* hash = ::crypt_rn(password8.c_str(), salt, &data, sizeof data);
  if (!hash || hash[0] == '*') return std::nullopt;
  return std::string(hash);
}

bool PasswordMatchesHash(const std::string& password8, const std::string& hash) {
  struct crypt_data data {};
  const char* computed = ::crypt_rn(password8.c_str(), hash.c_str(), &data, sizeof data);
  if (!computed || computed[0] == '*') return false;
  const size_t length = std::strlen(computed);
  if (length != hash.size()) return false;
  // Compared in full whatever differs first, so that the time says nothing.
  unsigned char difference = 0;
  for (size_t i = 0; i < length; ++i) difference |= static_cast<unsigned char>(computed[i] ^ hash[i]);
  return difference == 0;
}

}  // namespace vorn::services
