// A write buffer that turns every line feed into CR LF, as a text stream does
// on the converter's home system, and hands full buffers to a sink.
#pragma once

#include <cstddef>

using ByteSink = bool (*)(const char* bytes, size_t length);

struct CrLfBuffer {
  char bytes[4096];
  size_t used;
  ByteSink sink;
  bool failed;  // a sink call failed; later bytes are dropped
};

void crlfReset(CrLfBuffer* buffer, ByteSink sink);
void crlfPut(CrLfBuffer* buffer, const char* bytes, size_t length);
// The same for a zero-terminated text, read once.
void crlfPutText(CrLfBuffer* buffer, const char* text);
// Hands what is buffered to the sink; false when this or any earlier hand-over
// failed.
bool crlfFlush(CrLfBuffer* buffer);
