#include "analysis/length_classifier.h"

#include <cstdint>

#include "ray/event_table.h"
#include "ray/word16.h"

int16_t classCounts[kLengthClassCount];

namespace {

constexpr int16_t kTempoDividend = 6000;

// The lower bound of each class from Whole down to Sixteenth is
// (q * multiplier) / divisor, halfway between the class's length and the
// next shorter one.
struct BoundFactor {
  int32_t multiplier;
  int32_t divisor;
};
constexpr BoundFactor kBoundFactors[Shorter] = {
    {7, 2}, {5, 2}, {7, 4}, {5, 4}, {7, 8}, {5, 8}, {7, 16}, {5, 16}, {7, 32},
};

// Truncates toward zero, so a bound is rounded down for a positive q (87
// for 7 * 50 / 4). For q within -4681..4681 the product fits in 16 bits
// and this is the 16-bit result; beyond that range the exact quotient is
// taken instead of a wrapped product, which may leave 16 bits, so bounds
// stay 32-bit and are compared with the signed duration.
int32_t lowerBound(int16_t q, BoundFactor factor) {
  return int32_t{q} * factor.multiplier / factor.divisor;
}

int16_t lengthClassOf(int16_t duration, const int32_t* bounds) {
  for (int16_t c = Whole; c < Shorter; ++c) {
    if (duration >= bounds[c]) return c;  // a tie takes the longer class
  }
  return Shorter;
}

}  // namespace

int16_t classifyLengths(const int16_t* duration, int16_t q) {
  int32_t bounds[Shorter];
  for (int c = Whole; c < Shorter; ++c) bounds[c] = lowerBound(q, kBoundFactors[c]);
  for (int16_t& count : classCounts) count = 0;

  for (uint16_t entry = 1; entry < eventCount; ++entry) {
    if (asUnsigned(eventTable.code[entry]) >= kFirstRawCode) {
      // Tone and volume changes carry their parameter here for the writer.
      eventTable.lengthClass[entry] = duration[entry];
      continue;
    }
    int16_t c = lengthClassOf(duration[entry], bounds);
    eventTable.lengthClass[entry] = c;
    ++classCounts[c];  // at most 999 entries: no overflow
  }

  // 6000 / q truncates toward zero and always fits in 16 bits; q = 0 has
  // no tempo and shows 0.
  if (q == 0) return 0;
  return static_cast<int16_t>(kTempoDividend / q);
}
