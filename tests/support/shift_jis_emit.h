// Small helpers for the tests of the console's Shift_JIS conversion, on
// either platform.
#pragma once

#include <cstdint>
#include <string>

#include "platform/shift_jis_iconv.h"

// What emitShiftJis hands its sink for a text, in one string.
inline std::string emittedShiftJis(const std::string& utf8) {
  static std::string emitted;
  emitted.clear();
  emitShiftJis(utf8.data(), utf8.size(), [](const char* bytes, size_t length) { emitted.append(bytes, length); });
  return emitted;
}

// The UTF-8 form of a character that takes three bytes in it.
inline std::string utf8Of(uint16_t codePoint) {
  std::string text;
  text += static_cast<char>(0xE0 | codePoint >> 12);
  text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
  text += static_cast<char>(0x80 | (codePoint & 0x3F));
  return text;
}
