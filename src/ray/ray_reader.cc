#include "ray/ray_reader.h"

#include <cstdint>
#include <cstring>

#include "platform/text/say.h"
#include "platform/platform.h"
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
void takeField(int column, int width) {
  int kept = 0;
  while (kept < width && column + kept < lineLength) {
    token[kept] = line[column + kept];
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
int16_t codeOfLine() {
  if (lineLength >= kCodeFieldLength) {
    int digits = convertDigitField(line);
    if (digits >= 0) return static_cast<int16_t>(digits);  // at most 999
  }
  takeField(0, kCodeFieldLength);
  return convertNumber(token);
}

// False for a line that is skipped.
bool readEventLine() {
  int16_t code = codeOfLine();
  if (code >= kSkippedCode) return false;  // signed: a negative code is stored
  int16_t duration = 0;
  // The first field that reaches past the line or holds anything but digits
  // and blanks ends the fields.
  for (int column = kFirstTimeColumn; column + kTimeFieldLength <= lineLength; column += kTimeFieldStep) {
    int value = convertDigitField(line + column);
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

// The field and the byte behind it are read in one load (the block holds
// them), the first character highest.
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
  while (readLine()) {
    if (readEventLine()) continue;
    // Skipped lines come in runs: the rest of this one passes where it lies,
    // and a long song of them is read at about the speed of a search for
    // its line feeds.
    textPassLines(kLineBufferSize, kCodeFieldLength, codeFieldIsSkipped);
  }
  stopOnReadError();
  say(kDataRead);
}
