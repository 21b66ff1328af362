// The MML file, written as a text stream the way the converter's home system
// writes one: every line feed reaches the file as CR LF, nothing else is
// changed, and nothing is added at the end.
#pragma once

#include <cstddef>

#include "platform/line_ending.h"

// The file's buffer, reached through the procedures here only. In the
// header so that textOutputPut is inline: it takes every element of the
// song.
extern CrLfBuffer textOutputBuffer;

inline void textOutputPut(const char* text) { crlfPutText(&textOutputBuffer, text); }

// Room in the buffer for at most `most` bytes that hold no line feed, so
// that they need no turning into CR LF and are put there straight: where
// they go. textOutputTaken(end) counts in those written up to end. For the
// song line, which is written a few bytes at a time with no line feed.
inline char* textOutputRoom(size_t most) {
  if (textOutputBuffer.used + most > sizeof textOutputBuffer.bytes) crlfHandOver(&textOutputBuffer);
  return textOutputBuffer.bytes + textOutputBuffer.used;
}

// The end of the buffer, for a writer that keeps its place in a local.
inline const char* textOutputEnd() { return textOutputBuffer.bytes + sizeof textOutputBuffer.bytes; }

inline void textOutputTaken(const char* end) {
  textOutputBuffer.used = static_cast<size_t>(end - textOutputBuffer.bytes);
}

// Writes what is buffered and puts the file in place; false when any
// write, the close or the rename failed, and then no file is put in place.
bool textOutputFinish();

void resetTextOutput();
