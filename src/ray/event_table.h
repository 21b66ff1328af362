// The song in memory: one fixed table of 16-bit columns.
//
// Entry 0 holds the header values (initial volume in code, initial tone in
// duration) and the starting octave; entries 1 to eventCount - 1 are the
// event lines in file order.
#pragma once

#include <cstdint>

constexpr uint16_t kMaxEvents = 1000;  // entry 0 included: 999 events at most

// Event codes, compared as unsigned 16-bit numbers.
constexpr uint16_t kLastNoteCode = 127;
constexpr uint16_t kRestCode = 128;
constexpr uint16_t kFirstRawCode = 130;  // from here on, durations stay raw
constexpr uint16_t kToneCode = 133;
constexpr uint16_t kVolumeCode = 135;
constexpr int16_t kSkippedCode = 255;    // this and above (signed): not stored

constexpr int16_t kStartOctave = 4;
constexpr int16_t kUnsetQuarterLength = 40;  // replaced by the estimate

struct EventTable {
  int16_t duration[kMaxEvents];
  int16_t code[kMaxEvents];
  int16_t pitchClass[kMaxEvents];
  int16_t lengthClass[kMaxEvents];
  int16_t octave[kMaxEvents];
};

extern EventTable eventTable;
extern uint16_t eventCount;
extern int16_t quarterLength;

// Back to the state of a new process: every column zero, eventCount 1.
void resetEventTable();
