// A typed line on a terminal, read and edited by the tool itself while the
// terminal is taken for the entry (posix_terminal.cc). Each byte is read
// as it came, so keys typed ahead of the prompt or pasted all at once are
// read as if typed after it, and the line ends at its own Return.
//
// The echo and the editing are those of the terminal's own line: its erase
// key (VERASE) takes back a whole character, multi-byte ones included, in
// the character set that the terminal speaks; its kill key (VKILL) takes
// back the line; its end-of-file key (VEOF) on an empty line ends the
// input. Its interrupt, quit and suspend keys stay signals. The echo goes
// where the terminal's own would go, to the terminal on standard input,
// whatever standard output is; with the terminal's echo off there is none.
//
// Parts: the characters, the echo, the line.

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/posix_internal.h"
#include "platform/shift_jis_bytes.h"

namespace {

constexpr unsigned char kReturn = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kTab = 9;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr int kTabColumns = 8;

// ============================== The characters =============================

bool isControl(unsigned char byte) { return byte < kFirstPrintable || byte == kDelete; }

bool isUtf8Trail(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes of the character that begins at text[0], of at most left.
int characterLength(const unsigned char* text, int left, bool utf8) {
  int length = 1;
  if (utf8) {
    int wanted = text[0] >= 0xF0 ? 4 : text[0] >= 0xE0 ? 3 : text[0] >= 0xC0 ? 2 : 1;
    while (length < wanted && length < left && isUtf8Trail(text[length])) ++length;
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

int echoDescriptor = -1;  // -1 while nothing is echoed
bool echoOpenedHere = false;

// Standard input is mostly the terminal opened for reading and writing; one
// opened for reading only is opened again by its name for the echo.
void startEcho(const struct termios& own) {
  echoDescriptor = -1;
  echoOpenedHere = false;
  if ((own.c_lflag & ECHO) == 0) return;
  int flags = fcntl(0, F_GETFL);
  if (flags != -1 && (flags & O_ACCMODE) != O_RDONLY) {
    echoDescriptor = 0;
    return;
  }
  const char* name = ttyname(0);
  if (name == nullptr) return;
  echoDescriptor = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  echoOpenedHere = echoDescriptor >= 0;
}

void endEcho() {
  if (echoOpenedHere) close(echoDescriptor);
  echoDescriptor = -1;
  echoOpenedHere = false;
}

void echo(const char* bytes, unsigned long length) {
  if (echoDescriptor >= 0) posixWriteAll(echoDescriptor, bytes, length);
}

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
    echo(run, static_cast<unsigned long>(piece));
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

bool isKey(unsigned char byte, const struct termios& own, int which) {
  return own.c_cc[which] != _POSIX_VDISABLE && byte == own.c_cc[which];
}

// A key that the terminal would have made a signal, had it been typed
// while the entry waited: typed during the choice, it waited as a byte.
int signalOfKey(unsigned char byte, const struct termios& own) {
  if ((own.c_lflag & ISIG) == 0) return 0;
  if (isKey(byte, own, VINTR)) return SIGINT;
  if (isKey(byte, own, VQUIT)) return SIGQUIT;
  if (isKey(byte, own, VSUSP)) return SIGTSTP;
  return 0;
}

// Edits until the line ends; false when the input ended on an empty line.
bool editLine(const struct termios& own, bool utf8) {
  for (;;) {
    int got = posixReadInputByte();
    if (got < 0) return lineLength > 0;
    unsigned char byte = static_cast<unsigned char>(got);
    if (byte == kReturn || byte == kLineFeed) {
      echo("\n", 1);
      return true;
    }
    if (isKey(byte, own, VERASE)) {
      eraseCharacter(utf8);
    } else if (isKey(byte, own, VKILL)) {
      killLine(utf8);
    } else if (isKey(byte, own, VEOF)) {
      if (lineLength == 0) return false;
    } else if (int signalNumber = signalOfKey(byte, own)) {
      raise(signalNumber);
    } else if (lineLength < kLineCapacity) {
      line[lineLength++] = byte;
      echoCharacter(byte);
    }
  }
}

}  // namespace

int posixReadEditedLine(char* buffer, int size, bool utf8) {
  const struct termios& own = posixOwnTerminalSettings();
  lineLength = 0;
  startEcho(own);
  bool ended = !editLine(own, utf8);
  endEcho();
  if (ended) return -1;
  int stored = lineLength < size - 1 ? lineLength : size - 1;
  for (int i = 0; i < stored; ++i) buffer[i] = static_cast<char>(line[i]);
  buffer[stored] = '\0';
  return stored;
}
