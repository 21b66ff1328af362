// The line feeds among 64 bytes of the song's block, one bit each: bit i for
// bytes[i]. A long run of lines the reader passes costs about what this
// search costs, so where the processor has 16-byte compares (every x86-64
// one) they do it; elsewhere, as in the page, eight bytes at a time in
// plain integers. Both give the same bits for every byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr size_t kTextFeedBitsBytes = 64;

// A word's line feeds: 80h in every byte that is one, 0 in every other.
// The first byte of a word is its lowest on every system the tool is built
// for.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the words are read lowest byte first");

inline uint64_t textLineFeedsIn(uint64_t word) {
  constexpr uint64_t kEveryByte = 0x0101010101010101u;
  constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Fu;
  uint64_t zeroWhereFeed = word ^ (kEveryByte * '\n');
  return ~(((zeroWhereFeed & kLowBits) + kLowBits) | zeroWhereFeed | kLowBits);
}

// In plain integers: each word's marks are gathered into its eight bits by
// one multiplication (the marks, moved down to 1 in a byte, each land on
// their own bit of the top byte, and nothing else reaches it).
inline uint64_t textLineFeedBitsByWords(const unsigned char* bytes) {
  constexpr size_t kWordSize = sizeof(uint64_t);
  constexpr uint64_t kGather = 0x0102040810204080u;
  uint64_t bits = 0;
  for (size_t word = 0; word < kTextFeedBitsBytes / kWordSize; ++word) {
    uint64_t value;
    memcpy(&value, bytes + word * kWordSize, kWordSize);
    bits |= ((textLineFeedsIn(value) >> 7) * kGather >> 56) << (word * 8);
  }
  return bits;
}

#if defined(__SSE2__)
// Sixteen bytes compared at once, and their top bits taken as one mask.
inline uint64_t textLineFeedBits(const unsigned char* bytes) {
  constexpr size_t kLanes = 16;
  const __m128i feed = _mm_set1_epi8('\n');
  uint64_t bits = 0;
  for (size_t part = 0; part < kTextFeedBitsBytes / kLanes; ++part) {
    __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + part * kLanes));
    auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes, feed)));
    bits |= static_cast<uint64_t>(mask) << (part * kLanes);
  }
  return bits;
}
#else
inline uint64_t textLineFeedBits(const unsigned char* bytes) { return textLineFeedBitsByWords(bytes); }
#endif
