// The converter's own texts are kept in UTF-8 in the source and shown in
// Shift_JIS (code page 932). On POSIX the C library's iconv converts them;
// it is opened on the first text, not at start-up, since a run that ends
// before it says anything should not pay for loading it. Windows converts
// with its own code page 932 (win32_shift_jis.cc).
#pragma once

#include <cstddef>

using TextSink = void (*)(const char* bytes, size_t length);

// Converts the UTF-8 text and hands the Shift_JIS bytes to the sink, in one
// or more pieces. Should the conversion be unavailable, the text is handed on
// unchanged rather than lost.
void emitShiftJis(const char* utf8, size_t length, TextSink sink);
