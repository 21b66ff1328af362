// Names between the converter and Windows. Windows names a file in UTF-16;
// the converter carries every name in UTF-8, which its path code reads as
// bytes. A lone surrogate, which a Windows name may hold, travels as the
// three bytes UTF-8 would give it, so that each name comes back exactly as
// Windows gave it.
//
// Sections: one character, whole texts, Shift_JIS for a pipe, paths.

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "platform/utf8_bytes.h"
#include "platform/win32/win32_internal.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// ============================== One character ==============================

// The character that begins text, and how many bytes it takes; a byte that
// begins none is one U+FFFD.
size_t decodeOne(const unsigned char* text, size_t left, uint32_t* code) {
  // The least value that needs so many bytes: fewer would be an overlong form.
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  unsigned char lead = text[0];
  size_t size = utf8SequenceLength(lead);
  if (size == 1 && lead >= 0x80) {
    *code = kReplacement;
    return 1;
  }
  // A lead byte of n > 1 bytes keeps its low 7 - n bits.
  uint32_t value = size == 1 ? lead : lead & (0x7Fu >> size);
  uint32_t least = kLeast[size];
  if (size > left) {
    *code = kReplacement;
    return 1;
  }
  for (size_t i = 1; i < size; ++i) {
    if (!isUtf8Continuation(text[i])) {
      *code = kReplacement;
      return 1;
    }
    value = (value << 6) | (text[i] & 0x3Fu);
  }
  *code = value < least || value > 0x10FFFF ? kReplacement : value;
  return size;
}

// The UTF-16 units of a character: one, or a surrogate pair.
size_t wideUnits(uint32_t code, wchar_t* units) {
  if (code < 0x10000) {
    units[0] = static_cast<wchar_t>(code);
    return 1;
  }
  code -= 0x10000;
  units[0] = static_cast<wchar_t>(0xD800 + (code >> 10));
  units[1] = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
  return 2;
}

// The character at wide[at], a pair taken as one; a lone surrogate is
// itself.
size_t nextWide(const wchar_t* wide, size_t units, size_t at, uint32_t* code) {
  uint32_t first = static_cast<uint16_t>(wide[at]);
  if (first >= 0xD800 && first <= 0xDBFF && at + 1 < units) {
    uint32_t second = static_cast<uint16_t>(wide[at + 1]);
    if (second >= 0xDC00 && second <= 0xDFFF) {
      *code = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
      return 2;
    }
  }
  *code = first;
  return 1;
}

size_t encodeOne(uint32_t code, char* bytes) {
  if (code < 0x80) {
    bytes[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<char>(0xF0 | (code >> 18));
  bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

}  // namespace

// ============================== Whole texts ================================

bool win32IsUtf8(const char* text, size_t length) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  for (size_t at = 0; at < length;) {
    uint32_t code;
    size_t size = decodeOne(bytes + at, length - at, &code);
    // U+FFFD stands for bytes that make no character, unless it is written
    // out itself (EF BF BD).
    bool written = size == 3 && bytes[at] == 0xEF && bytes[at + 1] == 0xBF && bytes[at + 2] == 0xBD;
    if (code == kReplacement && !written) return false;
    at += size;
  }
  return true;
}

bool win32TextOf(const wchar_t* wide, size_t units, char* out, size_t size) {
  size_t used = 0;
  for (size_t at = 0; at < units;) {
    uint32_t code;
    at += nextWide(wide, units, at, &code);
    char bytes[4];
    size_t length = encodeOne(code, bytes);
    if (used + length >= size) return false;
    for (size_t i = 0; i < length; ++i) out[used++] = bytes[i];
  }
  if (used >= size) return false;
  out[used] = '\0';
  return true;
}

bool win32WideOf(const char* text, size_t length, wchar_t* out, size_t size) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t used = 0;
  for (size_t at = 0; at < length;) {
    uint32_t code;
    at += decodeOne(bytes + at, length - at, &code);
    wchar_t units[2];
    size_t count = wideUnits(code, units);
    if (used + count >= size) return false;
    for (size_t i = 0; i < count; ++i) out[used++] = units[i];
  }
  if (used >= size) return false;
  out[used] = L'\0';
  return true;
}

void win32PutWideOf(const char* text, size_t length, void (*put)(const wchar_t* units, size_t count)) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  for (size_t at = 0; at < length;) {
    uint32_t code;
    at += decodeOne(bytes + at, length - at, &code);
    wchar_t units[2];
    put(units, wideUnits(code, units));
  }
}

// ============================== Shift_JIS for a pipe =======================

bool win32PutShiftJis(const char* text, size_t length, ByteSink sink) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  char piece[512];
  size_t used = 0;
  for (size_t at = 0; at < length;) {
    uint32_t code;
    at += decodeOne(bytes + at, length - at, &code);
    char converted[4];
    int count = 0;
    // A character beyond the first 65536, or a lone surrogate, has no
    // Shift_JIS form; nor has one that only a best fit would give.
    if (code < 0xD800 || (code > 0xDFFF && code < 0x10000)) {
      wchar_t unit = static_cast<wchar_t>(code);
      BOOL usedDefault = FALSE;
      count = WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, &unit, 1, converted,
                                  sizeof converted, nullptr, &usedDefault);
      if (usedDefault) count = 0;
    }
    if (count <= 0) {
      converted[0] = '?';
      count = 1;
    }
    if (used + static_cast<size_t>(count) > sizeof piece) {
      if (!sink(piece, used)) return false;
      used = 0;
    }
    for (int i = 0; i < count; ++i) piece[used++] = converted[i];
  }
  return used == 0 || sink(piece, used);
}

// ============================== Paths ======================================

bool win32FullPath(const char* path, wchar_t* out, size_t size) {
  static wchar_t wide[kWin32PathUnits];
  static const wchar_t kPrefix[] = L"\\\\?\\";
  constexpr size_t kPrefixLength = sizeof kPrefix / sizeof kPrefix[0] - 1;
  if (size < kPrefixLength + 8) return false;
  if (!win32WideOf(path, strlen(path), wide, kWin32PathUnits)) return false;
  // Already in full, as a path that the converter made itself may be.
  if (wcsncmp(wide, kPrefix, kPrefixLength) == 0) {
    if (wcslen(wide) >= size) return false;
    wcscpy(out, wide);
    return true;
  }
  DWORD room = static_cast<DWORD>(size - kPrefixLength - 4);
  DWORD length = GetFullPathNameW(wide, room, out + kPrefixLength, nullptr);
  if (length == 0 || length >= room) {
    if (length != 0) SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // A share (\\server\share) takes its own form of the prefix.
  if (out[kPrefixLength] == L'\\' && out[kPrefixLength + 1] == L'\\') {
    static const wchar_t kSharePrefix[] = L"\\\\?\\UNC\\";
    constexpr size_t kSharePrefixLength = sizeof kSharePrefix / sizeof kSharePrefix[0] - 1;
    wmemmove(out + kSharePrefixLength, out + kPrefixLength + 2, length - 1);
    wmemcpy(out, kSharePrefix, kSharePrefixLength);
    return true;
  }
  wmemcpy(out, kPrefix, kPrefixLength);
  return true;
}
