// The one number conversion of the converter, for every number of the song
// file and for the typed quarter length: leading blanks and tabs skipped, an
// optional sign, then decimal digits up to the first other character. Digits
// accumulate modulo 65536 and the result is read as signed; no digits give 0.
//
// Inline: the reader calls it for every field of every line, and most
// fields are three characters long.
#pragma once

#include <cstdint>

#include "ray/word16.h"

inline int16_t convertNumber(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  uint16_t value = 0;
  while (*p >= '0' && *p <= '9') {
    // Modulo 65536, as the 16-bit accumulator of the original did.
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
    ++p;
  }
  if (negative) value = static_cast<uint16_t>(0u - value);
  return asSigned(value);
}

// What a character is to a field of digits: a digit (1), a blank (0), or
// neither (8).
struct DigitFieldCharacters {
  uint8_t kind[256];
};

constexpr DigitFieldCharacters digitFieldCharacters() {
  DigitFieldCharacters characters = {};
  for (int c = 0; c < 256; ++c) characters.kind[c] = c == ' ' ? 0 : c >= '0' && c <= '9' ? 1 : 8;
  return characters;
}

inline constexpr DigitFieldCharacters kDigitFieldCharacters = digitFieldCharacters();

// A field of three characters that are digits or blanks, as every time
// field is and almost every code field. Gives its number as convertNumber
// reads it (the blanks in front skipped, the number ended by the first
// blank behind a digit), or -1 when one of the three is neither a digit nor
// a blank: a time field that is none, a code field that convertNumber must
// read. Which of the three are digits says how much each one weighs, so
// there is no loop and no branch on the text: every field of every event
// line comes here.
inline int convertDigitField(const char* field) {
  static constexpr uint8_t kWeights[8][3] = {
      // by digits: first (4), second (2), third (1)
      {0, 0, 0},     // "   "
      {0, 0, 1},     // "  5"
      {0, 1, 0},     // " 5 "
      {0, 10, 1},    // " 56"
      {1, 0, 0},     // "5  "
      {1, 0, 0},     // "5 6": the number ends at the blank
      {10, 1, 0},    // "56 "
      {100, 10, 1},  // "567"
  };
  unsigned first = kDigitFieldCharacters.kind[static_cast<unsigned char>(field[0])];
  unsigned second = kDigitFieldCharacters.kind[static_cast<unsigned char>(field[1])];
  unsigned third = kDigitFieldCharacters.kind[static_cast<unsigned char>(field[2])];
  if (((first | second | third) & 8u) != 0) return -1;
  const uint8_t* weight = kWeights[first << 2 | second << 1 | third];
  // A blank weighs nothing, so what it gives less '0' does not count.
  return weight[0] * (field[0] - '0') + weight[1] * (field[1] - '0') + weight[2] * (field[2] - '0');
}

// The number of a field of three digit values (textDigitBytes) from byte
// `first` of a word, its blanks 0: blanks and then digits read so.
inline int plainFieldValue(uint64_t digits, int first) {
  unsigned hundreds = static_cast<unsigned>(digits >> (8 * first)) & 0xFFu;
  unsigned tens = static_cast<unsigned>(digits >> (8 * first + 8)) & 0xFFu;
  unsigned ones = static_cast<unsigned>(digits >> (8 * first + 16)) & 0xFFu;
  return static_cast<int>(hundreds * 100u + tens * 10u + ones);
}
