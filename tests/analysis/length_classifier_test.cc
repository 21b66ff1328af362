// Length classes, class counts and tempo of one classification pass.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "analysis/length_classifier.h"
#include "ray/event_table.h"
#include "support/test_support.h"

namespace {

// Events by code and duration.
void loadEvents(const std::vector<TableEntry>& events) {
  resetEventTable();
  appendEntries(events, eventTable.duration);
}

int16_t classOf(int16_t q, int16_t duration) {
  loadEvents({{60, duration}});
  classifyLengths(eventTable.duration, q);
  return eventTable.lengthClass[1];
}

std::vector<int16_t> counts() { return std::vector<int16_t>(classCounts, classCounts + kLengthClassCount); }

}  // namespace

TEST(LengthClasses, EveryBoundBelongsToTheLongerClass) {
  struct Case {
    int16_t q;
    int16_t duration;
    int16_t lengthClass;
  } cases[] = {
      {48, 32767, Whole},        {48, 168, Whole},          {48, 167, DottedHalf},
      {48, 120, DottedHalf},     {48, 119, Half},           {48, 84, Half},
      {48, 83, DottedQuarter},   {48, 60, DottedQuarter},   {48, 59, Quarter},
      {48, 42, Quarter},         {48, 41, DottedEighth},    {48, 30, DottedEighth},
      {48, 29, Eighth},          {48, 21, Eighth},          {48, 20, DottedSixteenth},
      {48, 15, DottedSixteenth}, {48, 14, Sixteenth},       {48, 10, Sixteenth},
      {48, 9, Shorter},          {48, 0, Shorter},          {48, -1, Shorter},
      {48, -32768, Shorter},
      // q = 50: every bound that is not whole is rounded down (87.5 to 87).
      {50, 175, Whole},          {50, 174, DottedHalf},     {50, 125, DottedHalf},
      {50, 124, Half},           {50, 87, Half},            {50, 86, DottedQuarter},
      {50, 62, DottedQuarter},   {50, 61, Quarter},         {50, 43, Quarter},
      {50, 42, DottedEighth},    {50, 31, DottedEighth},    {50, 30, Eighth},
      {50, 21, Eighth},          {50, 20, DottedSixteenth}, {50, 15, DottedSixteenth},
      {50, 14, Sixteenth},       {50, 10, Sixteenth},       {50, 9, Shorter},
      // q = 1: bounds 3, 2, 1, 1, 0, 0, 0, 0, 0.
      {1, 3, Whole},             {1, 2, DottedHalf},        {1, 1, Half},
      {1, 0, Quarter},           {1, -1, Shorter},
      // A negative q turns the bounds around: the Whole bound is the lowest.
      {-48, 0, Whole},           {-48, -168, Whole},        {-48, -169, Shorter},
      {-1, -1, Whole},           {-1, -4, Shorter},
      // q = 0: every bound is 0.
      {0, 0, Whole},             {0, -1, Shorter},
      // The widest q whose products still fit in 16 bits, and the first
      // beyond it, where a wrapped product would put every bound far off.
      {4681, 16383, Whole},      {4681, 16382, DottedHalf},
      {4682, 16387, Whole},      {4682, 16386, DottedHalf},
      {-4681, -16383, Whole},    {-4681, -16384, Shorter},
      {-4682, -16387, Whole},    {-4682, -16388, Shorter},
      {6554, 22939, Whole},      {6554, 22938, DottedHalf},
      // Bounds above 32767 hold no duration at all.
      {32767, 32767, Quarter},   {32767, 28671, Quarter},   {32767, 28670, DottedEighth},
      {-32768, -32768, Whole},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classOf(c.q, c.duration), c.lengthClass) << "q " << c.q << ", duration " << c.duration;
  }
}

TEST(LengthClasses, TempoIsSixThousandOverQTruncated) {
  struct Case {
    int16_t q;
    int16_t tempo;
  } cases[] = {
      {48, 125},  {50, 120},     {96, 62},    {7, 857},   {1, 6000},    {-1, -6000},
      {-48, -125}, {3000, 2},    {6000, 1},   {6001, 0},  {32767, 0},   {-32768, 0},
      {-7, -857}, {0, 0},  // no tempo for 0: shown as 0
  };
  loadEvents({});
  for (const Case& c : cases) EXPECT_EQ(classifyLengths(eventTable.duration, c.q), c.tempo) << c.q;
  for (int q = 3001; q <= 4681; ++q) {
    ASSERT_EQ(classifyLengths(eventTable.duration, static_cast<int16_t>(q)), 1) << q;
  }
}

TEST(LengthClasses, NotesRestsAndCode129AreCountedOtherCodesKeepTheirDuration) {
  loadEvents({
      {60, 48},     // note
      {128, 48},    // rest
      {129, 48},
      {0, 168},     // lowest note
      {127, 9},     // highest note
      {130, 5},     // first raw code
      {133, 5},     // tone change
      {135, 100},   // volume change
      {134, -300},
      {254, 7},
      {-5, 10},     // a negative code reads as 65531
      {-1, 32767},
  });
  eventTable.lengthClass[0] = 1234;  // the header entry is not touched
  EXPECT_EQ(classifyLengths(eventTable.duration, 48), 125);
  EXPECT_EQ(std::vector<int16_t>(eventTable.lengthClass + 1, eventTable.lengthClass + eventCount),
            (std::vector<int16_t>{Quarter, Quarter, Quarter, Whole, Shorter, 5, 5, 100, -300, 7,
                                  10, 32767}));
  EXPECT_EQ(counts(), (std::vector<int16_t>{1, 0, 0, 0, 3, 0, 0, 0, 0, 1}));
  EXPECT_EQ(eventTable.lengthClass[0], 1234);
}

TEST(LengthClasses, EachPassStartsAfresh) {
  loadEvents({{60, 48}, {62, 48}, {64, 24}, {65, 72}, {133, 5}});
  classifyLengths(eventTable.duration, 48);
  EXPECT_EQ(counts(), (std::vector<int16_t>{0, 0, 0, 1, 2, 0, 1, 0, 0, 0}));
  EXPECT_EQ(classifyLengths(eventTable.duration, 96), 62);
  EXPECT_EQ(counts(), (std::vector<int16_t>{0, 0, 0, 0, 0, 1, 2, 0, 1, 0}));
  EXPECT_EQ(std::vector<int16_t>(eventTable.lengthClass + 1, eventTable.lengthClass + eventCount),
            (std::vector<int16_t>{Eighth, Eighth, Sixteenth, DottedEighth, 5}));
  // A pass with nothing to count leaves every counter at 0.
  loadEvents({{133, 5}});
  classifyLengths(eventTable.duration, 48);
  EXPECT_EQ(counts(), std::vector<int16_t>(kLengthClassCount, 0));
}
