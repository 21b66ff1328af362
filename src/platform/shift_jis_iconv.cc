#include "platform/shift_jis_iconv.h"

#include <iconv.h>

#include <cstdint>

#include "platform/shift_jis_table.h"

namespace {

// ------------------------------------------------------ The converter's own
// texts: ASCII and the characters of the table.

constexpr size_t kTableSize = sizeof kOwnTextCharacters / sizeof kOwnTextCharacters[0];

// The table's entry for a code point, or nullptr.
const ShiftJisEntry* tableEntry(uint32_t codePoint) {
  size_t low = 0;
  size_t high = kTableSize;
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    if (kOwnTextCharacters[middle].codePoint < codePoint) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < kTableSize && kOwnTextCharacters[low].codePoint == codePoint) return &kOwnTextCharacters[low];
  return nullptr;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// The entry of the three-byte sequence at text[at], or nullptr. Every
// character of the table takes three bytes in UTF-8.
const ShiftJisEntry* entryAt(const char* text, size_t length, size_t at) {
  if (length - at < 3) return nullptr;
  unsigned char lead = static_cast<unsigned char>(text[at]);
  unsigned char second = static_cast<unsigned char>(text[at + 1]);
  unsigned char third = static_cast<unsigned char>(text[at + 2]);
  if ((lead & 0xF0u) != 0xE0u || !isContinuation(second) || !isContinuation(third)) return nullptr;
  uint32_t codePoint = (lead & 0x0Fu) << 12 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
  return tableEntry(codePoint);
}

bool coveredByTable(const char* text, size_t length) {
  for (size_t at = 0; at < length;) {
    if (static_cast<unsigned char>(text[at]) < 0x80u) {
      ++at;
    } else if (entryAt(text, length, at) != nullptr) {
      at += 3;
    } else {
      return false;
    }
  }
  return true;
}

void emitFromTable(const char* text, size_t length, TextSink sink) {
  char piece[256];
  size_t used = 0;
  for (size_t at = 0; at < length;) {
    if (used + 2 > sizeof piece) {
      sink(piece, used);
      used = 0;
    }
    const ShiftJisEntry* entry = entryAt(text, length, at);
    if (entry == nullptr) {
      piece[used++] = text[at++];
      continue;
    }
    piece[used++] = static_cast<char>(entry->shiftJis >> 8);
    piece[used++] = static_cast<char>(entry->shiftJis & 0xFFu);
    at += 3;
  }
  if (used > 0) sink(piece, used);
}

// ------------------------------------------------------ Everything else:
// the C library's converter, opened on the first text that needs it.

iconv_t converter = reinterpret_cast<iconv_t>(-1);
bool converterTried = false;

bool openConverter() {
  if (!converterTried) {
    converterTried = true;
    converter = iconv_open("CP932", "UTF-8");
  }
  return converter != reinterpret_cast<iconv_t>(-1);
}

}  // namespace

void emitShiftJis(const char* utf8, size_t length, TextSink sink) {
  if (coveredByTable(utf8, length)) {
    emitFromTable(utf8, length, sink);
    return;
  }
  if (!openConverter()) {
    sink(utf8, length);
    return;
  }
  char* in = const_cast<char*>(utf8);
  size_t inLeft = length;
  while (inLeft > 0) {
    char piece[256];
    char* out = piece;
    size_t outLeft = sizeof piece;
    size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    sink(piece, sizeof piece - outLeft);
    if (done == static_cast<size_t>(-1) && out == piece) {
      // A byte that has no Shift_JIS form (never in the converter's own
      // texts): pass it on as it is and go on behind it.
      sink(in, 1);
      ++in;
      --inLeft;
    }
  }
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
}
