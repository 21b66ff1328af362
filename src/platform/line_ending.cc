#include "platform/line_ending.h"

void crlfReset(CrLfBuffer* buffer, ByteSink sink) {
  buffer->used = 0;
  buffer->sink = sink;
  buffer->failed = false;
}

static void handOver(CrLfBuffer* buffer) {
  if (buffer->used != 0 && !buffer->failed &&
      !buffer->sink(buffer->bytes, buffer->used)) {
    buffer->failed = true;
  }
  buffer->used = 0;
}

// Puts one byte at the fill level used and gives the new level. The level
// is kept in the callers' locals: through buffer->used the compiler would
// store and reload it at every byte, for fear that the bytes overlap it.
static inline size_t putByte(CrLfBuffer* buffer, size_t used, char byte) {
  // Room for two bytes, so that a CR LF pair is never split.
  if (used + 2 > sizeof buffer->bytes) {
    buffer->used = used;
    handOver(buffer);
    used = 0;
  }
  if (byte == '\n') buffer->bytes[used++] = '\r';
  buffer->bytes[used++] = byte;
  return used;
}

void crlfPut(CrLfBuffer* buffer, const char* bytes, size_t length) {
  size_t used = buffer->used;
  for (size_t i = 0; i < length; ++i) used = putByte(buffer, used, bytes[i]);
  buffer->used = used;
}

void crlfPutText(CrLfBuffer* buffer, const char* text) {
  size_t used = buffer->used;
  for (; *text != '\0'; ++text) used = putByte(buffer, used, *text);
  buffer->used = used;
}

bool crlfFlush(CrLfBuffer* buffer) {
  handOver(buffer);
  return !buffer->failed;
}
