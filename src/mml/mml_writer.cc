// The MML file: its name, its header line and the song line.
//
// Sections: the name tables, the output file, one event's text, the whole
// text.

#include "mml/mml_writer.h"

#include <cstddef>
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

namespace {

// A name of at most four bytes, kept in a word so that it is put with one
// store, however long it is; the bytes behind it are written over later
// or lie outside the file.
struct ShortText {
  char bytes[4];
  size_t length;
};

constexpr ShortText shortText(const char* text) {
  ShortText made = {{0, 0, 0, 0}, 0};
  while (text[made.length] != '\0') {
    made.bytes[made.length] = text[made.length];
    ++made.length;
  }
  return made;
}

constexpr int kNameTableSize = 12;

// Indexed by pitchClass: C is 0, B is 11; sharps only, never flats.
constexpr ShortText kNoteNames[kNameTableSize] = {
    shortText("C"),  shortText("C+"), shortText("D"),  shortText("D+"), shortText("E"),  shortText("F"),
    shortText("F+"), shortText("G"),  shortText("G+"), shortText("A"),  shortText("A+"), shortText("B"),
};

// Indexed by lengthClass, with the space that ends the event: Whole is 0,
// a quarter (4) is written with no number at all, Shorter is 9 and goes
// out as a dotted thirty-second; 10 and 11 belong to no class.
constexpr ShortText kLengthNames[kNameTableSize] = {
    shortText("1 "),   shortText("2. "), shortText("2 "),   shortText("4. "), shortText(" "),   shortText("8. "),
    shortText("8 "),   shortText("16. "), shortText("16 "), shortText("32. "), shortText("32 "), shortText("64 "),
};

}  // namespace

namespace {

// The longest file: the header with the widest numbers ("P:T6000 V-32768
// @-32768;" and CR LF "P:"), then per event at most ten octave marks (notes
// lie in octaves 1 to 11), a name, a length and a space, or a command and
// its widest parameter, and ";". The system's side holds it whole.
constexpr size_t kLongestHeader = sizeof "P:T6000 V-32768 @-32768;\r\nP:" - 1;
constexpr size_t kLongestEvent = 10 + sizeof "C+32. " - 1;
static_assert(kLongestEvent >= sizeof "@-32768 " - 1, "a note is the longest event");
static_assert(kLongestHeader + (kMaxEvents - 1) * kLongestEvent + 1 <= kMaxOutputBytes,
              "the whole MML file fits where it is held");

// What one event stores at once (a little more than it writes): as many as
// kMarksAtOnce octave marks, then its name and length (two stores of four
// bytes) or its command and parameter ("@-32768 " and a zero).
constexpr size_t kMarksAtOnce = 16;
constexpr size_t kEventRoom = kMarksAtOnce + 1 + kDecimalTextSize + 1;
static_assert(kEventRoom >= kMarksAtOnce + 2 + sizeof(ShortText::bytes), "a note's text is stored whole");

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

namespace {

// Each part is put straight into the output's buffer: it holds no line feed.
char* putShortText(char* at, const ShortText& text) {
  memcpy(at, text.bytes, sizeof text.bytes);
  return at + text.length;
}

// Relative marks only, never capped: the part starts in octave 4. As many
// as kMarksAtOnce are stored whole and as many counted in as there are;
// more (which no song's octaves give) go in pieces.
char* putOctaveMarks(char* at, uint16_t entry) {
  uint16_t octave = asUnsigned(eventTable.octave[entry]);
  uint16_t before = asUnsigned(eventTable.octave[entry - 1]);
  char mark = octave < before ? '<' : '>';
  size_t count = octave < before ? before - octave : octave - before;
  for (;;) {
    size_t now = count < kMarksAtOnce ? count : kMarksAtOnce;
    memset(at, mark, kMarksAtOnce);
    at += now;
    count -= now;
    if (count == 0) return at;
    textOutputTaken(at);
    at = textOutputRoom(kEventRoom);
  }
}

// The octave marks, then the name and the length, or the command and its
// parameter: one event's text, put at `at` with room for kEventRoom bytes.
// The entry's columns are read before the first byte is stored: a store
// of a byte could change them, as far as the compiler knows.
char* putEvent(char* at, uint16_t entry) {
  uint16_t pitchClass = asUnsigned(eventTable.pitchClass[entry]);
  int16_t lengthClass = eventTable.lengthClass[entry];
  at = putOctaveMarks(at, entry);
  if (isCommand(pitchClass)) {
    // A command keeps its raw parameter in lengthClass.
    *at++ = pitchClass == kToneCode ? '@' : 'V';
    at += decimalText(lengthClass, 0, at, kDecimalTextSize);
    *at++ = ' ';
    return at;
  }
  if (pitchClass == kRestCode) {
    *at++ = 'R';
  } else if (pitchClass < kNameTableSize) {
    at = putShortText(at, kNoteNames[pitchClass]);
  }
  if (inNameTable(lengthClass)) at = putShortText(at, kLengthNames[asUnsigned(lengthClass)]);
  return at;
}

}  // namespace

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
  // The song line goes straight into the buffer; it is handed over
  // whenever an event might not fit.
  char* at = textOutputRoom(kEventRoom);
  const uint16_t count = eventCount;
  for (uint16_t i = 1; i < count; ++i) {
    if (!hasWrittenForm(i)) continue;
    if (textOutputEnd() - at < static_cast<ptrdiff_t>(kEventRoom)) {
      textOutputTaken(at);
      at = textOutputRoom(kEventRoom);
    }
    at = putEvent(at, i);
  }
  textOutputTaken(at);
  textOutputPut(";");
}
