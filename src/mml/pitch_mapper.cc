// Note within the octave and octave of every event, from its code.

#include "mml/pitch_mapper.h"

#include <cstdint>

#include "ray/event_table.h"
#include "ray/word16.h"

void derivePitchAndOctave() {
  eventTable.octave[0] = kStartOctave;
  for (uint16_t i = 1; i < eventCount; ++i) {
    // Unsigned, so that a negative code is a non-note and is never divided.
    uint16_t code = asUnsigned(eventTable.code[i]);
    if (code <= kLastNoteCode) {
      eventTable.octave[i] = static_cast<int16_t>(code / 12u + 1u);
      eventTable.pitchClass[i] = static_cast<int16_t>(code % 12u);
    } else {
      // Rests and commands stay in the octave of the entry before, so the
      // writer never puts octave marks in front of them.
      eventTable.octave[i] = eventTable.octave[i - 1];
      eventTable.pitchClass[i] = eventTable.code[i];
    }
  }
}
