// Notes within the octave and octaves, from the event codes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mml/pitch_mapper.h"
#include "support/memory_platform/memory_platform.h"
#include "support/converter_process.h"
#include "ray/event_table.h"
#include "support/test_support.h"

namespace {

// The tests put event codes into the table, run derivePitchAndOctave and compare the octave and
// pitchClass it sets. A note, 0 to 127, gets octave code / 12 + 1 and pitchClass code % 12, so 127
// gives 11 and 7. Other codes keep their own value as pitchClass and take the octave of the entry
// before, beginning with the 4 in entry 0. derive serves the listed cases; the last two tests fill
// the table by hand to check where the walk ends.
struct Expected {
  int16_t octave;
  int16_t pitchClass;
};

// Fills entries 1 and up with the codes, derives, and gives every event's
// octave and pitchClass.
std::vector<Expected> derive(const std::vector<int16_t>& codes) {
  freshProcess();
  std::vector<TableEntry> entries;
  for (int16_t code : codes) entries.push_back({code, 0});
  appendEntries(entries, eventTable.duration);  // the mapper reads no duration
  derivePitchAndOctave();
  std::vector<Expected> events;
  // Entry 0 is no event, and eventCount includes it, so the last event is at eventCount - 1.
  for (uint16_t i = 1; i < eventCount; ++i) {
    events.push_back({eventTable.octave[i], eventTable.pitchClass[i]});
  }
  return events;
}

bool operator==(const Expected& a, const Expected& b) {
  return a.octave == b.octave && a.pitchClass == b.pitchClass;
}

// GoogleTest finds this through the argument's namespace, so it must stay beside Expected; without
// it a failed comparison prints raw bytes.
void PrintTo(const Expected& e, std::ostream* out) {
  *out << "{octave " << e.octave << ", pitchClass " << e.pitchClass << "}";
}

}  // namespace

TEST(PitchAndOctave, NotesAndTheEntriesThatFollowThem) {
  struct Case {
    const char* what;
    std::vector<int16_t> codes;
    std::vector<Expected> events;
  } cases[] = {
      {"lowest note", {0}, {{1, 0}}},
      {"top of octave 1", {11}, {{1, 11}}},
      {"bottom of octave 2", {12}, {{2, 0}}},
      {"middle", {60}, {{6, 0}}},
      {"highest note", {127}, {{11, 7}}},
      {"first a rest: the starting octave", {128, 60}, {{4, 128}, {6, 0}}},
      {"first a tone change", {133}, {{4, 133}}},
      {"non-notes carry the last note's octave",
       {60, 128, 133, 128},
       {{6, 0}, {6, 128}, {6, 133}, {6, 128}}},
      {"a run carries across codes without a written form",
       {0, 129, 254, 135, 24},
       {{1, 0}, {1, 129}, {1, 254}, {1, 135}, {3, 0}}},
      {"a negative code is a non-note and keeps its value",
       {60, -5, -32768, -1},
       {{6, 0}, {6, -5}, {6, -32768}, {6, -1}}},
      {"a negative code first", {-5}, {{4, -5}}},
  };
  for (const Case& c : cases) EXPECT_EQ(derive(c.codes), c.events) << c.what;
}

TEST(PitchAndOctave, WithoutEventsOnlyTheStartingOctaveIsSet) {
  freshProcess();
  // No derivation gives 99, so a walk that goes one entry too far is seen.
  eventTable.octave[1] = 99;
  eventTable.pitchClass[1] = 99;
  derivePitchAndOctave();
  EXPECT_EQ(eventTable.octave[0], 4);
  EXPECT_EQ(eventTable.octave[1], 99);
  EXPECT_EQ(eventTable.pitchClass[1], 99);
}

TEST(PitchAndOctave, AFullTableIsWalkedToItsLastEntry) {
  freshProcess();
  for (uint16_t i = 1; i < kMaxEvents; ++i) eventTable.code[i] = 128;
  // The only note is next to last: the entry before it keeps octave 4, and the very last one shows
  // 11 only if the walk reaches it.
  eventTable.code[kMaxEvents - 2] = 127;
  eventCount = kMaxEvents;
  derivePitchAndOctave();
  EXPECT_EQ(eventTable.octave[kMaxEvents - 3], 4);
  EXPECT_EQ(eventTable.octave[kMaxEvents - 1], 11);
  EXPECT_EQ(eventTable.pitchClass[kMaxEvents - 1], 128);
}
