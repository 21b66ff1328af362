/*
 * Mixes three numbers into one seed and spells its six lowest base-36 digits behind a fixed
 * prefix, without looking whether the name exists.
 */
#include "platform/temporary_name.h"

#include <cstring>

namespace {

constexpr char kPrefix[] = ".ray2mml-";
// Nine, without the closing zero.
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned long kLetterCount = sizeof kLetters - 1;

static_assert(kPrefixLength + 6 == kTemporaryNameLength, "six letters follow the prefix");

}  // namespace

void makeTemporaryName(char* name, unsigned long process, unsigned long clock, unsigned long count) {
  // Spread so that neighbouring processes and counts give unlike names.
  unsigned long seed = (process * 2654435761ul ^ clock) + count * 40503ul;
  memcpy(name, kPrefix, kPrefixLength);
  for (size_t at = kPrefixLength; at < kTemporaryNameLength; ++at) {
    // Lowest digit first: one more count adds 40503, 3 modulo 36, so barring overflow the first
    // letter moves three places.
    name[at] = kLetters[seed % kLetterCount];
    seed /= kLetterCount;
  }
  name[kTemporaryNameLength] = '\0';
}
