#include "platform/text/text_input.h"

#include "platform/platform.h"

TextBlock textBlock;

namespace {

bool inputEnded = false;
bool readFailed = false;

}  // namespace

bool textBlockRefill() {
  if (inputEnded) return false;
  long got = inputRead(textBlock.bytes, sizeof textBlock.bytes);
  textBlock.position = 0;
  if (got > 0) {
    textBlock.length = static_cast<size_t>(got);
    return true;
  }
  readFailed = got < 0;
  textBlock.length = 0;
  inputEnded = true;
  return false;
}

void textBlockEndAt1Ah() {
  inputEnded = true;
  textBlock.position = 0;
  textBlock.length = 0;
}

int textGetChar() {
  for (;;) {
    if (textBlock.position == textBlock.length && !textBlockRefill()) return -1;
    unsigned char c = textBlock.bytes[textBlock.position++];
    if (c == '\r') continue;
    if (c == kTextEndOfFileByte) {
      textBlockEndAt1Ah();
      return -1;
    }
    return c;
  }
}

bool textInputFailed() { return readFailed; }

void resetTextInput() {
  readFailed = false;
  textBlock.length = 0;
  textBlock.position = 0;
  inputEnded = false;
}
