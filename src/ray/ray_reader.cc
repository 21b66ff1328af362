#include "ray/ray_reader.h"

#include <cstdint>
#include <cstring>

#include "platform/text/say.h"
#include "platform/platform.h"
#include "platform/text/byte_masks.h"
#include "platform/text/text_input.h"
#include "ray/event_table.h"
#include "ray/number_conversion.h"
#include "ray/word16.h"

namespace {

// The buffers set the format's limits: a line of at most 255 characters with
// its line feed (a longer one arrives in pieces), a field of at most four.
constexpr int kLineBufferSize = 256;
constexpr int kTokenBufferSize = 5;
constexpr int kSignatureLength = 3;
constexpr int kCodeFieldLength = 3;
constexpr int kTimeFieldLength = 3;
constexpr int kFirstTimeColumn = 4;
constexpr int kTimeFieldStep = 4;  // three characters and a separator

char line[kLineBufferSize];
int lineLength = 0;
char token[kTokenBufferSize];

bool readLine() {
  lineLength = textReadLine(line, kLineBufferSize);
  return lineLength > 0;
}

// A header token runs from start up to the next blank or the end of its
// line; only its first four characters are kept. Gives the position behind
// the one blank that ends it.
int takeHeaderToken(int start) {
  int position = start;
  int kept = 0;
  while (position < lineLength && line[position] != ' ' && line[position] != '\n') {
    if (kept < kTokenBufferSize - 1) token[kept++] = line[position];
    ++position;
  }
  token[kept] = '\0';
  if (position < lineLength && line[position] == ' ') ++position;
  return position;
}

// The characters of a fixed field, as far as they lie within the line.
void takeField(const char* text, int length, int column, int width) {
  int kept = 0;
  while (kept < width && column + kept < length) {
    token[kept] = text[column + kept];
    ++kept;
  }
  token[kept] = '\0';
}

// A song cut short by a read error must not pass for the whole song.
void stopOnReadError() {
  if (!textInputFailed()) return;
  say(kReadFailed);
  platformExitAfterFailure(2);
}

void storeEvent(int16_t code, int16_t duration) {
  if (eventCount >= kMaxEvents) {
    // Losing the end of a song without a word would be worse than stopping.
    say(kTooManyEvents);
    platformExit(2);
  }
  eventTable.code[eventCount] = code;
  eventTable.duration[eventCount] = duration;
  ++eventCount;
}

void readHeader() {
  if (!readLine()) lineLength = 0;  // the input ended before the header line
  int next = takeHeaderToken(0);
  eventTable.code[0] = convertNumber(token);
  say(kInitialVolume, eventTable.code[0]);
  takeHeaderToken(next);
  eventTable.duration[0] = convertNumber(token);
  say(kInitialTone, eventTable.duration[0]);
}

// The number in the code field: digits and blanks by their lookup, any
// other field through the token buffer and convertNumber.
int16_t codeOfLine(const char* text, int length) {
  if (length >= kCodeFieldLength) {
    int digits = convertDigitField(text);
    if (digits >= 0) return static_cast<int16_t>(digits);  // at most 999
  }
  takeField(text, length, 0, kCodeFieldLength);
  return convertNumber(token);
}

// Lines of at most this many characters, line feed included, are read at
// once (textDigitBytes) when all their fields are blanks and then digits, as
// almost every line of a song is: the fields at columns 0, 4, 8 and 12. For
// such a line, and for one taken where it lies in the block, the bytes up to
// there can be loaded.
constexpr int kWordLineLength = 16;
static_assert(kWordLineLength <= kLineBufferSize && kWordLineLength <= static_cast<int>(kTextShortLineBytes) &&
                  kWordLineLength == static_cast<int>(kTextDigitBytes),
              "the bytes of a short line can be loaded");
static_assert(kFirstTimeColumn == 4 && kTimeFieldStep == 4 && kTimeFieldLength == 3, "two fields to a word");

struct PlainLine {
  bool plain;  // every field that counts is blanks and then digits
  int16_t code;
  int16_t duration;
};

// The code and the duration of a short line, and whether they are right:
// when any field that counts is not blanks and then digits, the line is
// read field by field instead.
PlainLine plainLine(const char* text, int length) {
  constexpr uint32_t kFieldBytes = 0x7777u;  // columns 0 to 2, 4 to 6, 8 to 10, 12 to 14
  constexpr uint32_t kInnerBytes = 0x6666u;  // the second and third of each field
  constexpr uint64_t kTwoFields = 0x00FFFFFF00FFFFFFu;
  TextDigitBytes bytes = textDigitBytes(reinterpret_cast<const unsigned char*>(text));
  // What is neither a digit nor a blank, and a blank behind a digit of its
  // field.
  uint32_t marks = ~(bytes.digits | bytes.blanks) | (bytes.blanks & bytes.digits << 1 & kInnerBytes);
  // The fields the line holds whole: the code field, and the time fields
  // from columns 4, 8 and 12 as far as they end within the line; with the
  // blank behind each, they fill the first wholeBytes bytes.
  int wholeBytes = (length + 1) / kTimeFieldStep * kTimeFieldStep;  // 4 to 16
  PlainLine plain = {(marks & kFieldBytes & ((1u << wholeBytes) - 1)) == 0, 0, 0};
  plain.code = static_cast<int16_t>(plainFieldValue(bytes.low, 0));  // at most 999
  // The time fields added digit by digit: at most 3 * 9 in a byte, and the
  // sum at most 2997, so that no 16-bit sum would have wrapped.
  constexpr int kWordBytes = 8;
  uint64_t inFirst = wholeBytes > kFirstTimeColumn ? bytes.low >> (8 * kFirstTimeColumn) & kTwoFields : 0;
  uint64_t inSecond = wholeBytes > kWordBytes ? bytes.high & kTwoFields >> (8 * (kWordLineLength - wholeBytes)) : 0;
  uint64_t timeDigits = inFirst + inSecond + (inSecond >> 32);
  plain.duration = static_cast<int16_t>(plainFieldValue(timeDigits, 0));
  return plain;
}

// One line of length characters, its line feed the last; the byte there
// may also be the CR in front of it (a short line taken where it lies):
// neither is a digit, a blank, a tab or a sign, so both read alike.
// False for a line that is skipped.
bool readEventLine(const char* text, int length) {
  if (length >= kCodeFieldLength && length <= kWordLineLength) {
    PlainLine plain = plainLine(text, length);
    if (plain.plain) {
      if (plain.code >= kSkippedCode) return false;
      storeEvent(plain.code, plain.duration);
      return true;
    }
  }
  int16_t code = codeOfLine(text, length);
  if (code >= kSkippedCode) return false;  // signed: a negative code is stored
  int16_t duration = 0;
  // The first field that reaches past the line or holds anything but digits
  // and blanks ends the fields.
  for (int column = kFirstTimeColumn; column + kTimeFieldLength <= length; column += kTimeFieldStep) {
    int value = convertDigitField(text + column);
    if (value < 0) break;
    duration = wrappingAdd(duration, static_cast<int16_t>(value));  // at most 999
  }
  storeEvent(code, duration);
  return true;
}

// A line whose code field is worth 255 or more is not stored: as a number
// of three digits, since blanks in it (convertDigitField) give at most 99,
// and a sign or any other character sends it through convertNumber, which
// the line is then left to. Digits compare as their number does.
constexpr uint32_t threeCharacters(uint32_t first, uint32_t second, uint32_t third) {
  return first << 16 | second << 8 | third;
}

static_assert(kSkippedCode >= 100 && kSkippedCode <= 999, "the skipped codes begin with three digits");
constexpr uint32_t kSkippedCodeDigits = threeCharacters('0' + kSkippedCode / 100, '0' + kSkippedCode / 10 % 10,
                                                        '0' + kSkippedCode % 10);

// The three characters, and the byte behind them that the block holds too,
// in one load; the first character highest.
bool codeFieldIsSkipped(const unsigned char* field) {
  uint32_t fourBytes;
  memcpy(&fourBytes, field, sizeof fourBytes);
  uint32_t characters = __builtin_bswap32(fourBytes) >> 8;
  // 3xh in each, and a low half of at most 9 (adding 6 carries otherwise).
  bool digits = (characters & 0xF0F0F0u) == 0x303030u && (((characters & 0x0F0F0Fu) + 0x060606u) & 0xF0F0F0u) == 0;
  return digits && characters >= kSkippedCodeDigits;
}

}  // namespace

void checkSignature() {
  char signature[kSignatureLength + 1];
  int length = 0;
  while (length < kSignatureLength) {
    int c = textGetChar();
    if (c < 0) break;
    signature[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  signature[length] = '\0';
  stopOnReadError();
  if (strcmp(signature, "Ray") == 0) return;
  say(kNotAsciiRay);
  platformExit(2);
}

void readRay() {
  say(kReadingData);
  readLine();  // the rest of line 1, behind the signature
  readHeader();
  for (;;) {
    int length = 0;
    const char* text = textTakeShortLine(&length);
    if (text == nullptr) {
      if (!readLine()) break;
      text = line;
      length = lineLength;
    }
    if (readEventLine(text, length)) continue;
    // Skipped lines come in runs: the rest of this one passes where it lies,
    // and a long song of them is read at about the speed of a search for
    // its line feeds.
    textPassLines(kLineBufferSize, kCodeFieldLength, codeFieldIsSkipped);
  }
  stopOnReadError();
  say(kDataRead);
}
