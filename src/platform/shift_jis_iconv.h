// The converter's own texts are kept in UTF-8 in the source and shown in
// Shift_JIS (code page 932). On POSIX a built-in table (shift_jis_table.h)
// converts the characters of the converter's own texts, and the C library's
// iconv any other text; iconv is opened only when such a text first comes,
// since loading it costs a run more than the conversion. Windows converts
// with its own code page 932 (win32_shift_jis.cc).
#pragma once

#include <cstddef>

using TextSink = void (*)(const char* bytes, size_t length);

// Converts the UTF-8 text and hands the Shift_JIS bytes to the sink, in one
// or more pieces. Should the conversion be unavailable, the text is handed on
// unchanged rather than lost.
void emitShiftJis(const char* utf8, size_t length, TextSink sink);
