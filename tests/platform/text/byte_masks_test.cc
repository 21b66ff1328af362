// The bytes sorted at once: the 16-byte compares and the plain integers give
// what a byte-by-byte look gives, for the bytes that come close to what is
// looked for (its neighbours, it with the top bit set) and for any other.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/text/byte_masks.h"

namespace {

// A fixed generator, so that every run and every system tests the same bytes.
uint32_t randomState = 1;

unsigned char randomByte(const unsigned char* often, size_t count) {
  randomState = randomState * 1103515245u + 12345u;
  unsigned value = randomState >> 16;
  return value % 2 == 0 ? often[value / 2 % count] : static_cast<unsigned char>(value >> 3);
}

// ============================== The first low byte =========================

size_t firstLowByteOneByOne(const unsigned char* bytes) {
  size_t at = 0;
  while (at < kTextLowByteSpan && bytes[at] >= kTextFirstPlainByte) ++at;
  return at;
}

TEST(ByteMasks, EveryWayFindsTheSameFirstLowByte) {
  // The bytes on either side of the bound, and them with the top bit set.
  static const unsigned char kBorders[] = {0x1A, 0x1B, 0x9A, 0x9B, '\r', '\n', 0x00, 0xFF, '0', ' '};
  unsigned char bytes[kTextLowByteSpan];
  for (int round = 0; round < 4000; ++round) {
    for (unsigned char& byte : bytes) byte = randomByte(kBorders, sizeof kBorders);
    // Mostly plain bytes in front, so that the first low byte lies anywhere.
    size_t plain = static_cast<size_t>(round) % (kTextLowByteSpan + 1);
    for (size_t i = 0; i < plain; ++i) bytes[i] = static_cast<unsigned char>(kTextFirstPlainByte + bytes[i] % 0x60);
    size_t expected = firstLowByteOneByOne(bytes);
    EXPECT_EQ(textFirstLowByte(bytes), expected);
    EXPECT_EQ(textFirstLowByteByWords(bytes), expected);
  }
}

// ============================== Line feeds =================================

uint64_t feedsOneByOne(const unsigned char* bytes) {
  uint64_t bits = 0;
  for (size_t i = 0; i < kTextFeedBitsBytes; ++i) {
    if (bytes[i] == '\n') bits |= uint64_t{1} << i;
  }
  return bits;
}

void expectSameFeeds(const unsigned char* bytes, const char* what) {
  SCOPED_TRACE(what);
  uint64_t expected = feedsOneByOne(bytes);
  EXPECT_EQ(textLineFeedBits(bytes), expected);
  EXPECT_EQ(textLineFeedBitsByWords(bytes), expected);
}

TEST(ByteMasks, EveryWayFindsTheSameLineFeeds) {
  unsigned char bytes[kTextFeedBitsBytes];
  // One line feed at each place, among bytes that border on it.
  static const unsigned char kNeighbours[] = {'\t', '\v', '\r', 0x8A, 0x00, 0xFF, '0'};
  for (unsigned char neighbour : kNeighbours) {
    for (size_t at = 0; at < kTextFeedBitsBytes; ++at) {
      for (unsigned char& byte : bytes) byte = neighbour;
      bytes[at] = '\n';
      expectSameFeeds(bytes, "one line feed");
    }
  }
  for (unsigned char& byte : bytes) byte = '\n';
  expectSameFeeds(bytes, "only line feeds");
  for (int round = 0; round < 2000; ++round) {
    for (unsigned char& byte : bytes) byte = randomByte(kNeighbours, sizeof kNeighbours);
    if (round % 2 == 0) bytes[static_cast<size_t>(round / 2) % kTextFeedBitsBytes] = '\n';
    expectSameFeeds(bytes, "any bytes");
  }
}

// ============================== Digits and blanks ==========================

TextDigitBytes digitBytesOneByOne(const unsigned char* bytes) {
  TextDigitBytes sorted = {0, 0, 0, 0};
  for (size_t i = 0; i < kTextDigitBytes; ++i) {
    bool digit = bytes[i] >= '0' && bytes[i] <= '9';
    uint64_t value = digit ? static_cast<uint64_t>(bytes[i] - '0') << (i % 8 * 8) : 0;
    (i < 8 ? sorted.low : sorted.high) |= value;
    if (digit) sorted.digits |= 1u << i;
    if (bytes[i] == ' ') sorted.blanks |= 1u << i;
  }
  return sorted;
}

void expectSameDigits(const unsigned char* bytes, TextDigitBytes (*way)(const unsigned char*), const char* what) {
  SCOPED_TRACE(what);
  TextDigitBytes expected = digitBytesOneByOne(bytes);
  TextDigitBytes sorted = way(bytes);
  EXPECT_EQ(sorted.low, expected.low);
  EXPECT_EQ(sorted.high, expected.high);
  EXPECT_EQ(sorted.digits, expected.digits);
  EXPECT_EQ(sorted.blanks, expected.blanks);
}

TEST(ByteMasks, EveryWayFindsTheSameDigitsAndBlanks) {
  // The bytes on either side of the digits and of the blank, and them with
  // the top bit set.
  static const unsigned char kBorders[] = {'/', '0', '9', ':', ' ', 0x1F, '!', 0xA0, 0xB0, 0xB9, '\r', '\n', 0x00, 0xFF};
  unsigned char bytes[kTextDigitBytes];
  for (int round = 0; round < 4000; ++round) {
    for (unsigned char& byte : bytes) byte = randomByte(kBorders, sizeof kBorders);
    expectSameDigits(bytes, textDigitBytes, "the chosen way");
    expectSameDigits(bytes, textDigitBytesByWords, "in plain integers");
  }
  for (int byte = 0; byte < 256; ++byte) {
    for (unsigned char& each : bytes) each = static_cast<unsigned char>(byte);
    expectSameDigits(bytes, textDigitBytes, "one byte everywhere, the chosen way");
    expectSameDigits(bytes, textDigitBytesByWords, "one byte everywhere, in plain integers");
  }
}

}  // namespace
