// The password scrambling of VN5-S002. Scrambling shifts each character up by its
// position's entry of the permutation plus a constant, then shuffles the positions by the
// permutation; unscrambling undoes both. Codes wrap within the 8-bit character set, so
// every CP437 character survives the round trip.
#include "services/password_scrambler.h"

#include <array>

namespace vorn::services {
namespace {

constexpr int kLength = 8;
// P(1..8), stored from index 0: position i of the shuffled text comes from position P(i).
constexpr std::array<int, kLength> kPermutation{3, 6, 1, 8, 5, 2, 7, 4};
constexpr int kShift = 3;

std::string PadOrCut(const std::string& text) {
  std::string fixed = text.substr(0, kLength);
  fixed.resize(kLength, ' ');
  return fixed;
}

char Shifted(char c, int by) { return static_cast<char>((static_cast<unsigned char>(c) + by) & 0xFF); }

}  // namespace

std::string ScramblePassword(const std::string& plain8) {
  const std::string plain = PadOrCut(plain8);
  std::string shifted(kLength, ' ');
  for (int i = 0; i < kLength; ++i) shifted[i] = Shifted(plain[i], kPermutation[i] + kShift);
  std::string scrambled(kLength, ' ');
  for (int i = 0; i < kLength; ++i) scrambled[i] = shifted[kPermutation[i] - 1];
  return scrambled;
}

std::string UnscramblePassword(const std::string& scrambled8) {
  const std::string scrambled = PadOrCut(scrambled8);
  std::string shuffled(kLength, ' ');
  for (int i = 0; i < kLength; ++i) shuffled[kPermutation[i] - 1] = scrambled[i];
  std::string plain(kLength, ' ');
  for (int i = 0; i < kLength; ++i) plain[i] = Shifted(shuffled[i], -(kPermutation[i] + kShift));
  return plain;
}

}  // namespace vorn::services
