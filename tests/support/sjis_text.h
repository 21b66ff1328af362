// The converter's own texts as they reach a pipe or the memory console:
// Shift_JIS, every line feed as CR LF.
#pragma once

#include <string>

std::string shiftJis(const std::string& utf8);

// Line feeds as CR LF, bytes otherwise unchanged.
std::string crlf(const std::string& text);
