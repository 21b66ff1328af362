#include "platform/text_input.h"

#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr unsigned char kEndOfFileByte = 0x1A;

// As much as cat reads at once: a large song takes few reads, and a small
// one touches only the pages its bytes fill.
constexpr size_t kRawSize = 128 * 1024;

unsigned char rawBytes[kRawSize];
size_t rawLength = 0;
size_t rawPosition = 0;
bool inputEnded = false;
bool readFailed = false;

// The next block of the file into rawBytes; false once the input has ended
// (its end, a 1Ah byte before, or a read error).
bool refill() {
  if (inputEnded) return false;
  long got = inputRead(rawBytes, sizeof rawBytes);
  rawPosition = 0;
  if (got > 0) {
    rawLength = static_cast<size_t>(got);
    return true;
  }
  readFailed = got < 0;
  rawLength = 0;
  inputEnded = true;
  return false;
}

// Nothing behind a 1Ah byte is read: what is left of the block goes too.
void endAtEndOfFileByte() {
  inputEnded = true;
  rawPosition = 0;
  rawLength = 0;
}

// Eight bytes at a time pass whole unless one of them is below 1Bh, which
// every byte that ends a line, is dropped or ends the input is (LF, CR,
// 1Ah). The test is exact for any bound up to 80h: a borrow can mark a byte
// at or above the bound only behind a byte of the word that is below it.
constexpr uint64_t kEveryByte = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;
constexpr size_t kWordSize = sizeof(uint64_t);
constexpr unsigned char kFirstPlainByte = 0x1B;
static_assert(kFirstPlainByte <= 0x80, "the word test needs a bound of at most 80h");

bool holdsByteBelow1B(uint64_t word) { return ((word - kEveryByte * kFirstPlainByte) & ~word & kHighBits) != 0; }

}  // namespace

int textGetChar() {
  for (;;) {
    if (rawPosition == rawLength && !refill()) return -1;
    unsigned char c = rawBytes[rawPosition++];
    if (c == '\r') continue;
    if (c == kEndOfFileByte) {
      endAtEndOfFileByte();
      return -1;
    }
    return c;
  }
}

// The same rules as textGetChar, a word at a time where the words are
// plain. Position, end and length stay in locals, so that the compiler need
// not store and reload them at every byte for fear that the line buffer
// overlaps them.
int textReadLine(char* buffer, int size) {
  size_t room = size > 1 ? static_cast<size_t>(size - 1) : 0;
  size_t length = 0;
  while (length < room) {
    if (rawPosition == rawLength && !refill()) break;
    size_t position = rawPosition;
    size_t end = rawLength;
    for (;;) {
      // Bytes that may still be taken from this block into this line.
      size_t span = end - position < room - length ? end - position : room - length;
      if (span == 0) break;
      // Each word is stored before it is looked at: bytes that are not kept
      // are written over later, or lie behind the terminating zero.
      bool lowByteAhead = false;
      for (; span >= kWordSize; span -= kWordSize) {
        uint64_t word;
        memcpy(&word, rawBytes + position, kWordSize);
        memcpy(buffer + length, &word, kWordSize);
        if (holdsByteBelow1B(word)) {
          lowByteAhead = true;
          break;
        }
        position += kWordSize;
        length += kWordSize;
      }
      if (!lowByteAhead && span == 0) continue;
      if (lowByteAhead) {
        // The plain bytes in front of it, kept as they were stored.
        while (rawBytes[position] >= kFirstPlainByte) {
          ++position;
          ++length;
        }
      }
      // One byte, which may end the line, be dropped or end the input.
      unsigned char c = rawBytes[position++];
      if (c == '\r') {
        // Mostly the line feed follows: it is taken at once.
        if (position == end || rawBytes[position] != '\n') continue;
        c = rawBytes[position++];
      }
      if (c == kEndOfFileByte) {
        endAtEndOfFileByte();
        buffer[length] = '\0';
        return static_cast<int>(length);
      }
      buffer[length++] = static_cast<char>(c);
      if (c == '\n') {
        rawPosition = position;
        buffer[length] = '\0';
        return static_cast<int>(length);
      }
    }
    rawPosition = position;
  }
  if (size > 0) buffer[length] = '\0';
  return static_cast<int>(length);
}

bool textInputFailed() { return readFailed; }

void resetTextInput() {
  readFailed = false;
  rawLength = 0;
  rawPosition = 0;
  inputEnded = false;
}
