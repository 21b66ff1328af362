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

int textReadLine(char* buffer, int size) {
  int length = 0;
  while (length < size - 1) {
    int c = textGetChar();
    if (c < 0) break;
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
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
