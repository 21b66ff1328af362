// Decimal numbers as text, the way printf's "%*d" writes them, without the
// C library's printf: its machinery makes a run fault in more of the library
// than the whole conversion needs.
#pragma once

#include <cstddef>

// Room for any int with its sign and the zero.
constexpr size_t kDecimalTextSize = 12;

// Writes value, right-aligned with blanks in width (0 or more) columns and
// zero-terminated, into out; as with snprintf, what does not fit in size - 1
// characters is cut from the end. Gives the number of characters written.
inline size_t decimalText(int value, int width, char* out, size_t size) {
  if (size == 0) return 0;
  // Unsigned, so that the most negative int has its digits too.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  char reversed[kDecimalTextSize];
  size_t digits = 0;
  do {
    reversed[digits++] = static_cast<char>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  if (value < 0) reversed[digits++] = '-';
  size_t length = 0;
  for (size_t blank = digits; static_cast<long>(blank) < width && length + 1 < size; ++blank) {
    out[length++] = ' ';
  }
  while (digits > 0 && length + 1 < size) out[length++] = reversed[--digits];
  out[length] = '\0';
  return length;
}
