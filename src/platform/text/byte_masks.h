// Bytes of the song's block sorted at once, one bit a byte (bit i for
// bytes[i]): where a short line ends, the line feeds among 64 bytes (a long
// run of passed lines costs about what their search costs), and the digits
// and blanks of a short line, which every event line is read by. Where the
// processor has 16-byte compares (every x86-64 one) they do it; elsewhere,
// as in the page, eight bytes at a time in plain integers. Both ways give
// the same bits for every byte, and both are kept here, the one place that
// chooses.
//
// Sections: words, the first low byte, line feeds, digits and blanks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ============================== Words ======================================

// The first byte of a word is its lowest on every system the tool is built
// for.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the words are read lowest byte first");

constexpr uint64_t kTextEveryByte = 0x0101010101010101u;
constexpr uint64_t kTextLowBits = 0x7F7F7F7F7F7F7F7Fu;
constexpr uint64_t kTextHighBits = 0x8080808080808080u;

// 80h in every byte of the word that is zero, 0 in every other; exact for
// every byte, since no sum carries into the next byte.
inline uint64_t textZeroBytes(uint64_t word) {
  return ~(((word & kTextLowBits) + kTextLowBits) | word | kTextLowBits);
}

// The marks of a word (80h in a byte) gathered into its eight bits by one
// multiplication: the marks, moved down to 1 in a byte, each land on their
// own bit of the top byte, and nothing else reaches it.
inline uint32_t textGatheredBits(uint64_t marks) {
  constexpr uint64_t kGather = 0x0102040810204080u;
  return static_cast<uint32_t>((marks >> 7) * kGather >> 56);
}

// Eight bytes at a time pass whole unless one of them is below 1Bh, which
// every byte that ends a line or is dropped is (LF, CR). The test is exact
// for any bound up to 80h: a borrow can mark a byte at or above the bound
// only behind a byte of the word that is below it.
constexpr unsigned char kTextFirstPlainByte = 0x1B;
static_assert(kTextFirstPlainByte <= 0x80, "the word test needs a bound of at most 80h");

// The first byte below 1Bh in a word, 80h in it and in no byte before it
// (bytes behind it may be marked too): a byte at or above 1Bh never borrows.
inline uint64_t textBytesBelow1B(uint64_t word) {
  return (word - kTextEveryByte * kTextFirstPlainByte) & ~word & kTextHighBits;
}

// ============================== The first low byte =========================

constexpr size_t kTextLowByteSpan = 16;

// The place of the first byte below 1Bh among sixteen, or 16 when there is
// none: where a short line ends.
inline size_t textFirstLowByteByWords(const unsigned char* bytes) {
  constexpr size_t kWordSize = sizeof(uint64_t);
  for (size_t word = 0; word < kTextLowByteSpan / kWordSize; ++word) {
    uint64_t value;
    memcpy(&value, bytes + word * kWordSize, kWordSize);
    uint64_t low = textBytesBelow1B(value);
    if (low != 0) return word * kWordSize + static_cast<size_t>(__builtin_ctzll(low)) / 8;
  }
  return kTextLowByteSpan;
}

#if defined(__SSE2__)
// A byte below 1Bh is its own minimum with 1Ah, unsigned.
inline size_t textFirstLowByte(const unsigned char* bytes) {
  __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(lanes, _mm_set1_epi8(kTextFirstPlainByte - 1)), lanes);
  auto mask = static_cast<uint32_t>(_mm_movemask_epi8(low)) | 1u << kTextLowByteSpan;
  return static_cast<size_t>(__builtin_ctz(mask));
}
#else
inline size_t textFirstLowByte(const unsigned char* bytes) { return textFirstLowByteByWords(bytes); }
#endif

// ============================== Line feeds =================================

constexpr size_t kTextFeedBitsBytes = 64;

inline uint64_t textLineFeedBitsByWords(const unsigned char* bytes) {
  constexpr size_t kWordSize = sizeof(uint64_t);
  uint64_t bits = 0;
  for (size_t word = 0; word < kTextFeedBitsBytes / kWordSize; ++word) {
    uint64_t value;
    memcpy(&value, bytes + word * kWordSize, kWordSize);
    bits |= static_cast<uint64_t>(textGatheredBits(textZeroBytes(value ^ (kTextEveryByte * '\n')))) << (word * 8);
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

// ============================== Digits and blanks ==========================

constexpr size_t kTextDigitBytes = 16;

// Sixteen bytes: which are digits and which are blanks, and the value of
// every digit in its byte (0 in every other byte), bytes 0 to 7 in low and
// 8 to 15 in high.
struct TextDigitBytes {
  uint64_t low;
  uint64_t high;
  uint32_t digits;
  uint32_t blanks;
};

inline TextDigitBytes textDigitBytesByWords(const unsigned char* bytes) {
  constexpr size_t kWordSize = sizeof(uint64_t);
  TextDigitBytes sorted = {0, 0, 0, 0};
  uint64_t values[2];
  for (size_t word = 0; word < kTextDigitBytes / kWordSize; ++word) {
    uint64_t value;
    memcpy(&value, bytes + word * kWordSize, kWordSize);
    // A digit less '0' is below 10: adding 80h - 10 leaves its top bit
    // clear, and a byte of 80h or more had it set already.
    uint64_t offDigit = value ^ (kTextEveryByte * '0');
    uint64_t digit = ~(((offDigit & kTextLowBits) + kTextEveryByte * (0x80 - 10)) | offDigit) & kTextHighBits;
    uint64_t blank = textZeroBytes(value ^ (kTextEveryByte * ' '));
    values[word] = offDigit & ((digit >> 7) * 0xFFu);
    sorted.digits |= textGatheredBits(digit) << (word * 8);
    sorted.blanks |= textGatheredBits(blank) << (word * 8);
  }
  sorted.low = values[0];
  sorted.high = values[1];
  return sorted;
}

#if defined(__SSE2__)
// A digit less '0' is at most 9, unsigned: its minimum with 9 is itself.
inline TextDigitBytes textDigitBytes(const unsigned char* bytes) {
  __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i offDigit = _mm_sub_epi8(lanes, _mm_set1_epi8('0'));
  __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offDigit, _mm_set1_epi8(9)), offDigit);
  __m128i blank = _mm_cmpeq_epi8(lanes, _mm_set1_epi8(' '));
  uint64_t values[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(values), _mm_and_si128(offDigit, digit));
  TextDigitBytes sorted;
  sorted.low = values[0];
  sorted.high = values[1];
  sorted.digits = static_cast<uint32_t>(_mm_movemask_epi8(digit));
  sorted.blanks = static_cast<uint32_t>(_mm_movemask_epi8(blank));
  return sorted;
}
#else
inline TextDigitBytes textDigitBytes(const unsigned char* bytes) { return textDigitBytesByWords(bytes); }
#endif
