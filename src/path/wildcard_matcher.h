// Compares a file name with a pattern holding "*" and "?", in one forward
// pass: a "*" takes name characters up to and including the first one equal
// to the pattern character after it. Letters compare without regard to case,
// except within Shift_JIS double-byte characters.
#pragma once

#include <cstdint>

// 0 for a match, 1 for none, -1 when either text is longer than a file
// name may be in bytes (kMaxNameCharacters). The converter matches only a
// name's extension, which is shorter wherever the pattern can match.
int16_t matchWildcard(const char* pattern, const char* name);
