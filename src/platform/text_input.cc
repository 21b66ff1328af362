#include "platform/text_input.h"

#include "platform/platform.h"

namespace {

constexpr unsigned char kEndOfFileByte = 0x1A;

unsigned char rawBytes[4096];
long rawLength = 0;
long rawPosition = 0;
bool inputEnded = false;
bool readFailed = false;

}  // namespace

int textGetChar() {
  for (;;) {
    if (inputEnded) return -1;
    if (rawPosition == rawLength) {
      rawLength = inputRead(rawBytes, sizeof rawBytes);
      rawPosition = 0;
      if (rawLength <= 0) {
        readFailed = rawLength < 0;
        inputEnded = true;
        continue;
      }
    }
    unsigned char c = rawBytes[rawPosition++];
    if (c == '\r') continue;
    if (c == kEndOfFileByte) {
      inputEnded = true;
      continue;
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
  while (!lineEnded && length < size - 1 && !inputEnded) {
    if (rawPosition == rawLength) {
      rawLength = inputRead(rawBytes, sizeof rawBytes);
      rawPosition = 0;
      if (rawLength <= 0) {
        readFailed = rawLength < 0;
        inputEnded = true;
      }
      continue;
    }
    long position = rawPosition;
    long end = rawLength;
    while (position < end && length < size - 1) {
      unsigned char c = rawBytes[position++];
      if (c == '\r') continue;
      if (c == kEndOfFileByte) {
        inputEnded = true;
        break;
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
