#include "analysis/full_width_digits.h"

namespace {

// ０ in the two forms a line may come in; ９ is nine above.
constexpr unsigned char kUtf8Lead = 0xEF;
constexpr unsigned char kUtf8Second = 0xBC;
constexpr unsigned char kUtf8ZeroLast = 0x90;
constexpr unsigned char kShiftJisLead = 0x82;
constexpr unsigned char kShiftJisZeroTrail = 0x4F;
constexpr unsigned char kDigitsAboveZero = 9;

bool inDigitRange(unsigned char byte, unsigned char zero) {
  return byte >= zero && byte <= zero + kDigitsAboveZero;
}

}  // namespace

// The two forms never overlap, so both are looked for in every line. A
// pair that is found inside another character (82 as a trail byte, say)
// follows that character's lead byte, which is no digit and ends the
// number before it: the value never changes by it.
void narrowFullWidthDigits(char* line) {
  const unsigned char* from = reinterpret_cast<const unsigned char*>(line);
  char* to = line;
  while (*from != '\0') {
    if (from[0] == kUtf8Lead && from[1] == kUtf8Second && inDigitRange(from[2], kUtf8ZeroLast)) {
      *to++ = static_cast<char>('0' + (from[2] - kUtf8ZeroLast));
      from += 3;
    } else if (from[0] == kShiftJisLead && inDigitRange(from[1], kShiftJisZeroTrail)) {
      *to++ = static_cast<char>('0' + (from[1] - kShiftJisZeroTrail));
      from += 2;
    } else {
      *to++ = static_cast<char>(*from++);
    }
  }
  *to = '\0';
}
