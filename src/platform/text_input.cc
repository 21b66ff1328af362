#include "platform/text_input.h"

#include "platform/platform.h"

namespace {

constexpr unsigned char kEndOfFileByte = 0x1A;

unsigned char rawBytes[4096];
long rawLength = 0;
long rawPosition = 0;
bool inputEnded = false;
bool readFailed = false;

// The next block of the file into rawBytes; false once the input has ended
// (its end, a 1Ah byte before, or a read error).
bool refill() {
  if (inputEnded) return false;
  rawLength = inputRead(rawBytes, sizeof rawBytes);
  rawPosition = 0;
  if (rawLength > 0) return true;
  readFailed = rawLength < 0;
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

// The same rules as textGetChar, a buffer's worth at a time: with position
// and end in locals, the compiler need not store and reload them at every
// byte for fear that the line buffer overlaps them.
int textReadLine(char* buffer, int size) {
  int length = 0;
  bool lineEnded = false;
  while (!lineEnded && length < size - 1) {
    if (rawPosition == rawLength && !refill()) break;
    long position = rawPosition;
    long end = rawLength;
    while (position < end && length < size - 1) {
      unsigned char c = rawBytes[position++];
      if (c == '\r') continue;
      if (c == kEndOfFileByte) {
        endAtEndOfFileByte();
        buffer[length] = '\0';
        return length;
      }
      buffer[length++] = static_cast<char>(c);
      if (c == '\n') {
        lineEnded = true;
        break;
      }
    }
    rawPosition = position;
  }
  buffer[length] = '\0';
  return length;
}

bool textInputFailed() { return readFailed; }

void resetTextInput() {
  readFailed = false;
  rawLength = 0;
  rawPosition = 0;
  inputEnded = false;
}
