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

// Eight characters of a line at once, for the two fields of three that lie
// in them (bytes 0 to 2 and 4 to 6): the value of every digit in its byte
// (0 in every other byte), and 80h in every byte that is neither a digit
// nor a blank, and in every blank behind a digit of its field. A field with
// no such mark is blanks and then digits, and its number is that of its
// three bytes with the blanks as 0 (plainFieldValue); one with a mark is
// left to convertDigitField. The first byte of a word is its lowest on
// every system the tool is built for.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the words are read lowest byte first");

struct DigitWord {
  uint64_t digits;
  uint64_t marks;
};

inline DigitWord digitWord(uint64_t word) {
  constexpr uint64_t kEveryByte = 0x0101010101010101u;
  constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Fu;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  // No sum carries into the next byte: each low half is at most 7Fh.
  uint64_t offDigit = word ^ (kEveryByte * '0');
  uint64_t notDigit = (((offDigit & kLowBits) + kEveryByte * (0x80 - 10)) | offDigit) & kHighBits;
  uint64_t offBlank = word ^ (kEveryByte * ' ');
  uint64_t blank = ~(((offBlank & kLowBits) + kLowBits) | offBlank) & kHighBits;
  uint64_t digit = ~notDigit & kHighBits;
  DigitWord result;
  result.digits = offDigit & ((digit >> 7) * 0xFFu);
  // A blank behind a digit counts only within a field: in its second or
  // third byte.
  constexpr uint64_t kInnerBytes = 0x00FFFF0000FFFF00u;
  result.marks = (notDigit & ~blank) | (blank & digit << 8 & kInnerBytes);
  return result;
}

// The field of three bytes from byte `first` of the word, unmarked.
inline int plainFieldValue(uint64_t digits, int first) {
  unsigned hundreds = static_cast<unsigned>(digits >> (8 * first)) & 0xFFu;
  unsigned tens = static_cast<unsigned>(digits >> (8 * first + 8)) & 0xFFu;
  unsigned ones = static_cast<unsigned>(digits >> (8 * first + 16)) & 0xFFu;
  return static_cast<int>(hundreds * 100u + tens * 10u + ones);
}
