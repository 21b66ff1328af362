/*
 * Gathers bytes between hand-overs to the sink; a failed hand-over sticks until crlfReset.
 */
#include "platform/line_ending.h"

void crlfReset(CrLfBuffer* buffer, ByteSink sink) {
  buffer->used = 0;
  buffer->sink = sink;
  buffer->failed = false;
}

void crlfHandOver(CrLfBuffer* buffer) {
  if (buffer->used != 0 && !buffer->failed &&
      !buffer->sink(buffer->bytes, buffer->used)) {
    buffer->failed = true;
  }
  // Emptied after a failure too, so that crlfPutByte has room again and stays within bytes.
  buffer->used = 0;
}

void crlfPut(CrLfBuffer* buffer, const char* bytes, size_t length) {
  size_t used = buffer->used;
  for (size_t i = 0; i < length; ++i) used = crlfPutByte(buffer, used, bytes[i]);
  buffer->used = used;
}

bool crlfFlush(CrLfBuffer* buffer) {
  crlfHandOver(buffer);
  return !buffer->failed;
}
