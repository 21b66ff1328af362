// The line as a terminal's own line discipline edits it, for the sides
// whose terminals the tool edits lines on itself: the POSIX terminal taken
// for the entry, and the page's terminal.
//
// Parts: the characters, the echo, the line.

#include "platform/line_editor.h"

#include <cstring>

#include "platform/shift_jis_bytes.h"
#include "platform/utf8_bytes.h"

namespace {

constexpr unsigned char kReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kTab = 9;
constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr int kTabColumns = 8;

// ============================== The characters =============================

bool isControl(unsigned char byte) { return byte < kFirstPrintable || byte == kDelete; }

// The bytes of the character that begins at text[0], of at most left.
int characterLength(const unsigned char* text, int left, bool utf8) {
  int length = 1;
  if (utf8) {
    int wanted = static_cast<int>(utf8SequenceLength(text[0]));
    while (length < wanted && length < left && isUtf8Continuation(text[length])) ++length;
  } else if (isShiftJisLeadByte(text[0]) && left >= 2) {
    length = 2;
  }
  return length;
}

// Characters that a terminal shows two columns wide: the East Asian wide
// and full-width ranges.
bool isWide(unsigned codePoint) {
  return (codePoint >= 0x1100 && codePoint <= 0x115F) || (codePoint >= 0x2E80 && codePoint <= 0x303E) ||
         (codePoint >= 0x3041 && codePoint <= 0x33FF) || (codePoint >= 0x3400 && codePoint <= 0x4DBF) ||
         (codePoint >= 0x4E00 && codePoint <= 0x9FFF) || (codePoint >= 0xA000 && codePoint <= 0xA4CF) ||
         (codePoint >= 0xAC00 && codePoint <= 0xD7A3) || (codePoint >= 0xF900 && codePoint <= 0xFAFF) ||
         (codePoint >= 0xFE30 && codePoint <= 0xFE4F) || (codePoint >= 0xFF00 && codePoint <= 0xFF60) ||
         (codePoint >= 0xFFE0 && codePoint <= 0xFFE6) || (codePoint >= 0x1F300 && codePoint <= 0x1F64F) ||
         (codePoint >= 0x1F900 && codePoint <= 0x1F9FF) || (codePoint >= 0x20000 && codePoint <= 0x3FFFD);
}

// A lead byte of n > 1 bytes keeps its low 7 - n bits.
unsigned utf8CodePoint(const unsigned char* text, int length) {
  unsigned codePoint = text[0] & (0x7Fu >> (length == 1 ? 0 : length));
  for (int i = 1; i < length; ++i) codePoint = codePoint << 6 | (text[i] & 0x3Fu);
  return codePoint;
}

// The columns that the echo of a character takes, starting at column: a
// control byte shows as ^X, a tab reaches the next tab stop.
int characterColumns(const unsigned char* text, int length, int column, bool utf8) {
  if (text[0] == kTab) return kTabColumns - column % kTabColumns;
  if (isControl(text[0])) return 2;
  if (length == 1) return 1;
  if (!utf8) return 2;  // every double-byte Shift_JIS character is full-width
  return isWide(utf8CodePoint(text, length)) ? 2 : 1;
}

// ============================== The echo ===================================

ByteSink echoSink = nullptr;

void echo(const char* bytes, size_t length) { echoSink(bytes, length); }

void echoCharacter(unsigned char byte) {
  if (byte == kTab || !isControl(byte)) {
    char plain = static_cast<char>(byte);
    echo(&plain, 1);
    return;
  }
  char shown[2] = {'^', static_cast<char>(byte ^ 0x40)};  // 7Fh shows as ^?
  echo(shown, 2);
}

void echoRepeated(char character, int count) {
  char run[64];
  for (char& c : run) c = character;
  while (count > 0) {
    int piece = count < static_cast<int>(sizeof run) ? count : static_cast<int>(sizeof run);
    echo(run, static_cast<size_t>(piece));
    count -= piece;
  }
}

// Takes back so many columns of echo: the cursor back over them, blanks
// over them, the cursor back again.
void echoErase(int columns) {
  echoRepeated('\b', columns);
  echoRepeated(' ', columns);
  echoRepeated('\b', columns);
}

// ============================== The line ===================================

// As much as a terminal's own line holds; the caller keeps the start of it.
constexpr int kLineCapacity = 4096;
unsigned char line[kLineCapacity];
int lineLength = 0;

// Where the last character begins, and the columns of what comes before it
// and of itself. The line begins at the first column: the prompt ends in a
// line feed.
void findLastCharacter(bool utf8, int* start, int* columnsBefore, int* columns) {
  int at = 0;
  int column = 0;
  *start = 0;
  *columnsBefore = 0;
  *columns = 0;
  while (at < lineLength) {
    int length = characterLength(line + at, lineLength - at, utf8);
    *start = at;
    *columnsBefore = column;
    *columns = characterColumns(line + at, length, column, utf8);
    column += *columns;
    at += length;
  }
}

void eraseCharacter(bool utf8) {
  int start = 0;
  int columnsBefore = 0;
  int columns = 0;
  findLastCharacter(utf8, &start, &columnsBefore, &columns);
  echoErase(columns);
  lineLength = start;
}

void killLine(bool utf8) {
  int start = 0;
  int columnsBefore = 0;
  int columns = 0;
  findLastCharacter(utf8, &start, &columnsBefore, &columns);
  echoErase(columnsBefore + columns);
  lineLength = 0;
}

bool isKey(unsigned char byte, int key) { return key >= 0 && byte == key; }

// A byte read ahead, to tell an escape sequence from a lone escape.
int heldByte = -1;

int nextByte(int (*next)()) {
  int byte = heldByte;
  heldByte = -1;
  return byte >= 0 ? byte : next();
}

// After an escape: "[" or "O" and what follows up to the sequence's final
// byte (40h to 7Eh) are the key's too.
void dropEscapeSequence(int (*next)()) {
  int byte = next();
  if (byte != '[' && byte != 'O') {
    heldByte = byte;
    return;
  }
  do {
    byte = next();
  } while (byte >= 0 && !(byte >= 0x40 && byte <= 0x7E));
}

// Edits until the line ends; false when the input ended on an empty line.
bool editUntilTheEnd(const LineKeys& keys, bool utf8, int (*next)()) {
  for (;;) {
    int got = nextByte(next);
    if (got < 0) return lineLength > 0;
    unsigned char byte = static_cast<unsigned char>(got);
    if (byte == kReturn || byte == kLineFeed) {
      echo(keys.lineEndEcho, strlen(keys.lineEndEcho));
      return true;
    }
    if (isKey(byte, keys.erase) || isKey(byte, keys.eraseToo)) {
      eraseCharacter(utf8);
    } else if (isKey(byte, keys.kill)) {
      killLine(utf8);
    } else if (isKey(byte, keys.endOfInput)) {
      if (lineLength == 0) return false;
    } else if (!keys.keepsControls && byte == kEscape) {
      dropEscapeSequence(next);
    } else if (!keys.keepsControls && isControl(byte)) {
      // no place in a line
    } else if (lineLength < kLineCapacity) {
      line[lineLength++] = byte;
      echoCharacter(byte);
    }
  }
}

}  // namespace

int editLine(const LineKeys& keys, bool utf8, int (*next)(), ByteSink echo, char* buffer, int size) {
  lineLength = 0;
  heldByte = -1;
  echoSink = echo;
  bool ended = !editUntilTheEnd(keys, utf8, next);
  if (ended) return -1;
  int stored = lineLength < size - 1 ? lineLength : size - 1;
  for (int i = 0; i < stored; ++i) buffer[i] = static_cast<char>(line[i]);
  buffer[stored] = '\0';
  return stored;
}
