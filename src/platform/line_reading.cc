/*
 * Pulls bytes from the source until a line feed or the input's end.
 */
#include "platform/line_reading.h"

int readLineBytes(ByteSource nextByte, char* buffer, int size) {
  int c = nextByte();
  if (c < 0) return -1;
  int stored = 0;
  for (; c >= 0 && c != '\n'; c = nextByte()) {
    // With size 4, "abcdef" leaves "abc" and its zero.
    if (c != '\r' && stored < size - 1) buffer[stored++] = static_cast<char>(c);
  }
  buffer[stored] = '\0';
  return stored;
}
