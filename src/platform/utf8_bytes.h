// UTF-8 as every side reads it: the one rule for where a character begins
// and how many bytes it takes.
#pragma once

#include <cstddef>

// The bytes of a UTF-8 sequence that begins with lead, or 1 for a byte that
// begins none (a continuation byte, C0h, C1h, F5h and up); whether the
// continuation bytes are there is for the caller to see.
inline size_t utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  return lead >= 0xC2 ? 2 : 1;
}

inline bool isUtf8Continuation(unsigned char trail) { return (trail & 0xC0) == 0x80; }
