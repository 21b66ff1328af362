// The line feeds of 64 bytes: the 16-byte compares and the plain integers
// give the bits a byte-by-byte search gives, for the bytes that come close
// to a line feed (its neighbours, it with the top bit set) and for any other.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/text/byte_masks.h"

namespace {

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

TEST(LineFeedBits, EveryWayFindsTheSameLineFeeds) {
  unsigned char bytes[kTextFeedBitsBytes];
  // One line feed at each place, among bytes that border on it.
  static const unsigned char kNeighbours[] = {'\t', '\v', '\r', 0x8A, 0x0A ^ 0x80, 0xFF, 0x00, '0'};
  for (unsigned char neighbour : kNeighbours) {
    for (size_t at = 0; at < kTextFeedBitsBytes; ++at) {
      for (unsigned char& byte : bytes) byte = neighbour;
      bytes[at] = '\n';
      expectSameFeeds(bytes, "one line feed");
    }
  }
  for (unsigned char& byte : bytes) byte = '\n';
  expectSameFeeds(bytes, "only line feeds");
  // Bytes of a fixed generator, a third of them line feeds.
  uint32_t state = 1;
  for (int round = 0; round < 2000; ++round) {
    for (unsigned char& byte : bytes) {
      state = state * 1103515245u + 12345u;
      unsigned value = state >> 16;
      byte = value % 3 == 0 ? '\n' : static_cast<unsigned char>(value >> 2);
    }
    expectSameFeeds(bytes, "any bytes");
  }
}

}  // namespace
