// A write buffer that turns every line feed into CR LF, as a text stream does
// on the converter's home system, and hands full buffers to a sink.
#pragma once

#include <cstddef>

#include "platform/byte_sink.h"

struct CrLfBuffer {
  char bytes[4096];
  size_t used;
  ByteSink sink;
  bool failed;  // a sink call failed; later bytes are dropped
};

void crlfReset(CrLfBuffer* buffer, ByteSink sink);
void crlfPut(CrLfBuffer* buffer, const char* bytes, size_t length);
// Hands what is buffered to the sink; false when this or any earlier hand-over
// failed.
bool crlfFlush(CrLfBuffer* buffer);

// Hands what is buffered to the sink and empties the buffer.
void crlfHandOver(CrLfBuffer* buffer);

// Puts one byte at the fill level used and gives the new level. The level
// is kept in the callers' locals: through buffer->used the compiler would
// store and reload it at every byte, for fear that the bytes overlap it.
inline size_t crlfPutByte(CrLfBuffer* buffer, size_t used, char character) {
  // Room for two bytes, so that a CR LF pair is never split.
  if (used + 2 > sizeof buffer->bytes) {
    buffer->used = used;
    crlfHandOver(buffer);
    used = 0;
  }
  if (character == '\n') buffer->bytes[used++] = '\r';
  buffer->bytes[used++] = character;
  return used;
}

// The same as crlfPut for a zero-terminated text, read once. Inline: the MML
// writer puts every element of the song through it, most of them one or two
// characters long.
inline void crlfPutText(CrLfBuffer* buffer, const char* text) {
  size_t used = buffer->used;
  for (; *text != '\0'; ++text) used = crlfPutByte(buffer, used, *text);
  buffer->used = used;
}
