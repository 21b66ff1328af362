// The converter computes on 16-bit words, as it did on its home system.
// These helpers spell out each wrap and each change of sign so that no
// arithmetic ever overflows in int.
#pragma once

#include <cstdint>

// The same 16 bits read as unsigned (a negative code counts as 32768 or more).
inline uint16_t asUnsigned(int16_t value) { return static_cast<uint16_t>(value); }

// The same 16 bits read as signed (two's complement).
inline int16_t asSigned(uint16_t value) {
  return value < 0x8000u ? static_cast<int16_t>(value)
                         : static_cast<int16_t>(static_cast<int32_t>(value) - 0x10000);
}

// 16-bit addition, wrapping modulo 65536.
inline int16_t wrappingAdd(int16_t a, int16_t b) {
  return asSigned(static_cast<uint16_t>(asUnsigned(a) + asUnsigned(b)));
}

// The low 16 bits of a wider value, read as signed.
inline int16_t low16(int32_t value) { return asSigned(static_cast<uint16_t>(value & 0xFFFF)); }
