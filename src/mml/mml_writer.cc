// The MML file: its name, its header line and the song line.
//
// Sections: the name tables, the output file, one event's text, the whole
// text.

#include "mml/mml_writer.h"

#include <cstring>

#include "mml/output_file.h"
#include "path/file_name.h"
#include "path/path_resolver.h"
#include "platform/text/say.h"
#include "platform/text/decimal_text.h"
#include "platform/platform.h"
#include "mml/text_output.h"
#include "ray/event_table.h"
#include "ray/word16.h"

// ============================== The name tables ============================

const char* const kNoteNames[kNameTableSize] = {
    "C", "C+", "D", "D+", "E", "F", "F+", "G", "G+", "A", "A+", "B",
};

const char* const kLengthNames[kNameTableSize] = {
    "1", "2.", "2", "4.", "4", "8.", "8", "16.", "16", "32.", "32", "64",
};

namespace {

constexpr int16_t kQuarterClass = 4;  // written with no number at all

// The longest file: the header with the widest numbers ("P:T6000 V-32768
// @-32768;" and CR LF "P:"), then per event at most ten octave marks (notes
// lie in octaves 1 to 11), a name, a length and a space, or a command and
// its widest parameter, and ";". The system's side holds it whole.
constexpr size_t kLongestHeader = sizeof "P:T6000 V-32768 @-32768;\r\nP:" - 1;
constexpr size_t kLongestEvent = 10 + sizeof "C+32. " - 1;
static_assert(kLongestEvent >= sizeof "@-32768 " - 1, "a note is the longest event");
static_assert(kLongestHeader + (kMaxEvents - 1) * kLongestEvent + 1 <= kMaxOutputBytes,
              "the whole MML file fits where it is held");

bool inNameTable(int16_t index) { return asUnsigned(index) < kNameTableSize; }

bool isCommand(uint16_t pitchClass) { return pitchClass == kToneCode || pitchClass == kVolumeCode; }

// Notes, rests and the two commands have a written form; every other code
// (and a length the table does not hold) is left out of the song line, so
// that no table is read outside its entries.
bool hasWrittenForm(uint16_t entry) {
  uint16_t pitchClass = asUnsigned(eventTable.pitchClass[entry]);
  if (isCommand(pitchClass)) return true;
  bool named = pitchClass == kRestCode || inNameTable(eventTable.pitchClass[entry]);
  return named && inNameTable(eventTable.lengthClass[entry]);
}

void putNumber(const char* before, int value, const char* after) {
  char digits[kDecimalTextSize];
  decimalText(value, 0, digits, sizeof digits);
  textOutputPut(before);
  textOutputPut(digits);
  textOutputPut(after);
}

[[noreturn]] void reportUnwritten() {
  say(kMmlNotWritten);
  platformExitAfterFailure(2);
}

}  // namespace

char outputName[kMaxNameLength + sizeof ".mml"];

// ============================== The output file ============================

void createOutputFile() {
  size_t length = baseNameLength(inputName);
  memcpy(outputName, inputName, length);
  memcpy(outputName + length, ".mml", sizeof ".mml");
  bool created = outputCreate(outputName);
  say(kOutputName, outputName);
  if (!created) reportUnwritten();
}

void finishMml() {
  if (!textOutputFinish()) reportUnwritten();
}

// ============================== One event's text ===========================

void writeOctaveMarks(uint16_t entry) {
  uint16_t octave = asUnsigned(eventTable.octave[entry]);
  uint16_t before = asUnsigned(eventTable.octave[entry - 1]);
  // Relative marks only, never capped: the part starts in octave 4.
  for (; octave < before; --before) textOutputPut("<");
  for (; octave > before; ++before) textOutputPut(">");
}

void writeEventName(uint16_t entry) {
  uint16_t pitchClass = asUnsigned(eventTable.pitchClass[entry]);
  if (pitchClass == kRestCode) {
    textOutputPut("R");
  } else if (pitchClass == kToneCode) {
    textOutputPut("@");
  } else if (pitchClass == kVolumeCode) {
    textOutputPut("V");
  } else if (pitchClass < kNameTableSize) {
    textOutputPut(kNoteNames[pitchClass]);
  }
}

void writeLength(uint16_t entry) {
  int16_t lengthClass = eventTable.lengthClass[entry];
  if (isCommand(asUnsigned(eventTable.pitchClass[entry]))) {
    // A command keeps its raw parameter in lengthClass.
    putNumber("", lengthClass, " ");
  } else if (lengthClass == kQuarterClass) {
    textOutputPut(" ");
  } else if (inNameTable(lengthClass)) {
    textOutputPut(kLengthNames[asUnsigned(lengthClass)]);
    textOutputPut(" ");
  }
}

// ============================== The whole text =============================

void writeMml() {
  // Unsigned division: above 6000, and for a negative quarter length, the
  // tempo is 0. A quarter length of 0 never gets this far; it gives 0 too
  // rather than a division by zero.
  uint16_t divisor = asUnsigned(quarterLength);
  uint16_t tempo = 0;
  if (divisor != 0) tempo = static_cast<uint16_t>(6000u / divisor);
  putNumber("P:T", tempo, "");
  putNumber(" V", eventTable.code[0], "");
  putNumber(" @", eventTable.duration[0], ";\nP:");
  for (uint16_t i = 1; i < eventCount; ++i) {
    if (!hasWrittenForm(i)) continue;
    writeOctaveMarks(i);
    writeEventName(i);
    writeLength(i);
  }
  textOutputPut(";");
}
