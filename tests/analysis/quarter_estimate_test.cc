// The first guess at the quarter length, from the table as the reader left it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "analysis/quarter_estimate.h"
#include "ray/event_table.h"
#include "support/test_support.h"

namespace {

// Events by code and duration.
using Events = std::vector<TableEntry>;

// The count must not be negative, as the cast would turn it into a huge size.
Events repeated(int times, TableEntry event) { return Events(static_cast<size_t>(times), event); }

// The estimate takes no argument: it works from the table filled here and leaves its answer in
// quarterLength, so these calls must keep their order.
int16_t estimateFor(const Events& events) {
  resetEventTable();
  appendEntries(events, eventTable.duration);
  estimateQuarterLength();
  return quarterLength;
}

}  // namespace

// Codes 0 to 129 enter the average; negative codes and those from 130 up do not. Durations 10 and
// 11 give 21 / 2 = 10, and -10 and -11 give -10, where rounding down would give -11. 700 times 48
// is 33600, past the 32767 a 16-bit sum can hold. With nothing counted the answer is 0, not a
// division by zero.
TEST(QuarterEstimate, IsTheTruncatedAverageOfNotesAndRests) {
  struct Case {
    const char* what;
    Events events;
    int16_t estimate;
  } cases[] = {
      {"rounded down", {{60, 10}, {62, 11}}, 10},
      {"one note", {{60, 48}}, 48},
      {"rest and code 129 count", {{128, 30}, {129, 60}}, 45},
      {"note 0 and note 127 count", {{0, 40}, {127, 60}}, 50},
      {"raw codes left out", {{60, 48}, {130, 900}, {133, 5}, {135, 127}, {254, 900}}, 48},
      {"negative code left out", {{-5, 1000}, {60, 48}, {-1, 1000}}, 48},
      {"negative average truncated toward zero", {{60, -10}, {62, -11}}, -10},
      {"700 quarters of 48 overflow a 16-bit sum", repeated(700, {60, 48}), 48},
      {"a full table of the largest durations", repeated(999, {60, 32767}), 32767},
      {"a full table of the smallest durations", repeated(999, {60, -32768}), -32768},
      {"counted but all zero", {{60, 0}, {128, 0}}, 0},
      {"no events at all", {}, 0},
      {"only raw codes", {{133, 5}, {135, 100}, {-5, 48}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(estimateFor(c.events), c.estimate) << c.what;
}
