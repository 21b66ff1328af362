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

void crlfPut(CrLfBuffer* buffer, const char* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    // Room for two bytes, so that a CR LF pair is never split.
    if (buffer->used + 2 > sizeof buffer->bytes) handOver(buffer);
    if (bytes[i] == '\n') buffer->bytes[buffer->used++] = '\r';
    buffer->bytes[buffer->used++] = bytes[i];
  }
}

bool crlfFlush(CrLfBuffer* buffer) {
  handOver(buffer);
  return !buffer->failed;
}
