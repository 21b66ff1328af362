/*
 * Holds the one block that textGetChar and the header's inline readers share. Each asks for a
 * refill only once position has reached length, because a refill drops what the block held.
 */
#include "platform/text/text_input.h"

#include <cstring>

#include "platform/platform.h"

TextBlock textBlock;

bool textBlockRefill() {
  textBlock.position = 0;
  textBlock.length = 0;
  if (textBlock.ended) return false;
  long got = inputRead(textBlock.bytes, sizeof textBlock.bytes);
  if (got <= 0) {
    textBlock.failed = got < 0;
    textBlock.ended = true;
    return false;
  }
  // The block ends at a 1Ah byte, and the input with it: nothing behind it
  // is looked at or read.
  size_t length = static_cast<size_t>(got);
  // With 10 bytes read and a 1Ah at index 4, length becomes 4 and the next refill returns false
  // without reading.
  const void* end = memchr(textBlock.bytes, kTextEndOfFileByte, length);
  if (end != nullptr) {
    length = static_cast<size_t>(static_cast<const unsigned char*>(end) - textBlock.bytes);
    textBlock.ended = true;
  }
  textBlock.length = length;
  // A 1Ah as the very first byte leaves nothing to take, so this already counts as the end.
  return length > 0;
}

int textGetChar() {
  for (;;) {
    if (textBlock.position == textBlock.length && !textBlockRefill()) return -1;
    unsigned char c = textBlock.bytes[textBlock.position++];
    if (c != '\r') return c;
  }
}

bool textInputFailed() { return textBlock.failed; }

void resetTextInput() {
  textBlock.failed = false;
  textBlock.length = 0;
  textBlock.position = 0;
  textBlock.ended = false;
}
