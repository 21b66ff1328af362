// Which bytes begin a Shift_JIS double-byte character, for the path code
// and for the terminal's line editor alike. The byte after such a lead
// byte is its second half, whatever its value, even 5Ch ("\").
#pragma once

inline bool isShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
