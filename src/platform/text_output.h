// The MML file, written as a text stream the way the converter's home system
// writes one: every line feed reaches the file as CR LF, nothing else is
// changed, and nothing is added at the end.
#pragma once

#include <cstddef>

void textOutputPut(const char* text);

// Writes what is buffered and closes the file; false when any write, the
// flush or the close failed.
bool textOutputFinish();

void resetTextOutput();
