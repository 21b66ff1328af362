#include "analysis/quarter_estimate.h"

#include <cstdint>

#include "ray/event_table.h"
#include "ray/word16.h"

void estimateQuarterLength() {
  // The sum is kept in 32 bits: a 16-bit one wraps for a long song (700
  // quarters of 48 already) and gives a nonsense, even negative, length.
  // 999 entries of at most 32768 each cannot leave 32 bits.
  int32_t sum = 0;
  int32_t counted = 0;
  for (uint16_t entry = 1; entry < eventCount; ++entry) {
    if (asUnsigned(eventTable.code[entry]) >= kFirstRawCode) continue;
    sum += eventTable.duration[entry];
    ++counted;
  }
  // Nothing to average: 0, which the dialogue never lets the user accept.
  if (counted == 0) {
    quarterLength = 0;
    return;
  }
  // Truncates toward zero. An average of 16-bit values lies between the
  // smallest and the largest of them, so the quotient always fits.
  quarterLength = static_cast<int16_t>(sum / counted);
}
