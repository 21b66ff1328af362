// The song file, read as a text stream the way the converter's home system
// reads one: every carriage return is dropped wherever it stands, and a byte
// 1Ah ends the input, nothing behind it being read. A read error ends the
// input too, and is remembered so that the reader can say so.
//
// Sections: the stream, the block (what the inline procedures need),
// passing lines, short lines, the line reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/text/byte_masks.h"

// ============================== The stream =================================

// The next character, or -1 at the end of the input.
int textGetChar();

// Reads characters up to and including a line feed, at most size - 1 of
// them, and zero-terminates the buffer. A longer line is left for the next
// call. Gives the number of characters read, 0 at the end of the input.
// (Below, inline.)
int textReadLine(char* buffer, int size);

// True once a read of the file failed.
bool textInputFailed();

// Forgets everything buffered, as at process start.
void resetTextInput();

// ============================== The block ==================================

// The song is read in blocks as large as cat reads: a large song takes few
// reads, and a small one touches only the pages its bytes fill. Only this
// header's procedures and text_input.cc use it. A block never holds a 1Ah
// byte: it ends where one stood, and the input with it.
// Its counts come first and it begins a page, so that a song of n pages
// touches about n pages of it and no other.
struct alignas(4096) TextBlock {
  size_t length;    // bytes read into it, up to a 1Ah byte
  size_t position;  // the next one to take
  bool ended;       // no block follows: the end, a 1Ah byte or a read error
  bool failed;      // a read of the file failed
  unsigned char bytes[128 * 1024];
};
extern TextBlock textBlock;

// The next block of the file; false once the input has ended (its end, a
// 1Ah byte, or a read error).
bool textBlockRefill();

constexpr unsigned char kTextEndOfFileByte = 0x1A;

inline bool textWordHoldsByteBelow1B(uint64_t word) { return textBytesBelow1B(word) != 0; }

// ============================== Passing lines ==============================

// Passes the lines ahead that `passes` lets go, unread, for as long as the
// block holds each whole and within size - 1 bytes, line feed included: so
// each is one line that textReadLine into a buffer of that size would give.
// `passes` sees a line's first bytes, more than `look` of which lie in the
// block. The block is searched 64 bytes at a time for the line feeds, not
// line by line, so that a run of such lines costs about what a search of
// its bytes costs. Stops in front of the first line it does not pass.
inline void textPassLines(int size, size_t look, bool (*passes)(const unsigned char* line)) {
  if (textBlock.position == textBlock.length && !textBlockRefill()) return;
  const unsigned char* bytes = textBlock.bytes;
  const size_t end = textBlock.length;
  const size_t most = size > 1 ? static_cast<size_t>(size - 1) : 0;
  size_t start = textBlock.position;  // of the line being judged
  if (end - start <= look || !passes(bytes + start)) return;
  for (size_t at = start; at < end && at - start < most;) {
    size_t span = end - at < kTextFeedBitsBytes ? end - at : kTextFeedBitsBytes;
    uint64_t feeds = 0;
    if (span == kTextFeedBitsBytes) {
      feeds = textLineFeedBits(bytes + at);
    } else {
      for (size_t i = 0; i < span; ++i) {
        if (bytes[at + i] == '\n') feeds |= uint64_t{1} << i;
      }
    }
    // Where every line that begins behind these bytes has its first bytes
    // in the block and no line of them can be too long, as within almost
    // every span of a long song, a line costs only its judging.
    bool roomy = end - at > kTextFeedBitsBytes + look && at + kTextFeedBitsBytes - start <= most;
    for (; feeds != 0; feeds &= feeds - 1) {
      size_t feed = at + static_cast<size_t>(__builtin_ctzll(feeds));
      if (!roomy && feed - start >= most) break;  // too long: textReadLine cuts it
      start = feed + 1;
      if ((!roomy && end - start <= look) || !passes(bytes + start)) {
        textBlock.position = start;
        return;
      }
    }
    at += span;
  }
  // The block ends in the line, or the line is too long.
  textBlock.position = start;
}

// ============================== Short lines ================================

constexpr size_t kTextShortLineBytes = 16;

// The next line where it lies in the block, taken without a copy, when it
// is short and plain: all of it, its end included, within the next
// kTextShortLineBytes bytes of the block, every byte of it from 1Bh up and
// its end a line feed or CR LF. Its length is the one textReadLine gives
// (the line feed counted, the CR not), and the byte at length - 1 is the CR
// or the line feed that ends it. nullptr for any other line, which is left
// to textReadLine. Most lines of a song are such: their reading is then
// only the search for their end.
inline const char* textTakeShortLine(int* length) {
  static_assert(kTextShortLineBytes == kTextLowByteSpan, "the span searched is the short line");
  size_t position = textBlock.position;
  if (textBlock.length - position < kTextShortLineBytes) return nullptr;
  const unsigned char* bytes = textBlock.bytes + position;
  size_t end = textFirstLowByte(bytes);
  if (end == kTextLowByteSpan) return nullptr;
  size_t taken = end + 1;
  if (bytes[end] == '\r' && end + 1 < kTextShortLineBytes && bytes[end + 1] == '\n') {
    taken = end + 2;
  } else if (bytes[end] != '\n') {
    return nullptr;
  }
  textBlock.position = position + taken;
  *length = static_cast<int>(end + 1);
  return reinterpret_cast<const char*>(bytes);
}

// ============================== The line reading ===========================

// The same rules as textGetChar, a word at a time where the words are
// plain. Inline, as getc is: the reader calls it for every line of the
// song, and the call cost a third of a short line's reading. Position, end
// and length stay in locals, so that the compiler need not store and reload
// them at every byte for fear that the line buffer overlaps them.
inline int textReadLine(char* buffer, int size) {
  constexpr size_t kWordSize = sizeof(uint64_t);
  const unsigned char* bytes = textBlock.bytes;
  size_t room = size > 1 ? static_cast<size_t>(size - 1) : 0;
  size_t length = 0;
  while (length < room) {
    if (textBlock.position == textBlock.length && !textBlockRefill()) break;
    size_t position = textBlock.position;
    size_t end = textBlock.length;
    for (;;) {
      // Bytes that may still be taken from this block into this line.
      size_t span = end - position < room - length ? end - position : room - length;
      if (span == 0) break;
      // Each word is stored before it is looked at: bytes that are not kept
      // are written over later, or lie behind the terminating zero.
      bool lowByteAhead = false;
      for (; span >= kWordSize; span -= kWordSize) {
        uint64_t word;
        memcpy(&word, bytes + position, kWordSize);
        memcpy(buffer + length, &word, kWordSize);
        if (textWordHoldsByteBelow1B(word)) {
          lowByteAhead = true;
          break;
        }
        position += kWordSize;
        length += kWordSize;
      }
      if (!lowByteAhead && span == 0) continue;
      if (lowByteAhead) {
        // The plain bytes in front of it, kept as they were stored.
        while (bytes[position] >= kTextFirstPlainByte) {
          ++position;
          ++length;
        }
      }
      // One byte, which may end the line or be dropped.
      unsigned char c = bytes[position++];
      if (c == '\r') {
        // Mostly the line feed follows: it is taken at once.
        if (position == end || bytes[position] != '\n') continue;
        c = bytes[position++];
      }
      buffer[length++] = static_cast<char>(c);
      if (c == '\n') {
        textBlock.position = position;
        buffer[length] = '\0';
        return static_cast<int>(length);
      }
    }
    textBlock.position = position;
  }
  if (size > 0) buffer[length] = '\0';
  return static_cast<int>(length);
}
