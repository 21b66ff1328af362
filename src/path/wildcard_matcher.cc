// The name matcher: one forward pass over copies of the pattern and the
// name, with no backtracking. Each copy is read from its start so that a
// Shift_JIS lead byte and the byte after it stay one character, whose bytes
// are never folded.

#include "path/wildcard_matcher.h"

#include <cstddef>
#include <cstring>

#include "path/path_limits.h"
#include "platform/shift_jis_bytes.h"

namespace {

constexpr size_t kMaxLength = kMaxNameCharacters;

// Up to a file name's length, a "." that may be appended to the name, and
// the zero. Aligned no wider than the small state, so that the build, which
// sorts the state by alignment, puts them on its page and not between the
// buffers.
char patternCopy[kMaxLength + 2] __attribute__((aligned(8)));
char nameCopy[kMaxLength + 2] __attribute__((aligned(8)));

// A position in one of the copies, knowing whether its byte is the second
// half of a double-byte character.
struct Cursor {
  const char* text;
  size_t at;
  bool secondByte;
};

unsigned char byteAt(const Cursor& cursor) { return static_cast<unsigned char>(cursor.text[cursor.at]); }

// Only a to z outside double-byte characters are raised.
unsigned char folded(unsigned char byte, bool secondByte) {
  if (!secondByte && byte >= 'a' && byte <= 'z') return static_cast<unsigned char>(byte - ('a' - 'A'));
  return byte;
}

void advance(Cursor* cursor) {
  cursor->secondByte = !cursor->secondByte && isShiftJisLeadByte(byteAt(*cursor));
  ++cursor->at;
}

// Copies at most kMaxLength bytes; false when the text is longer.
bool copyShort(char* copy, const char* text) {
  size_t length = strnlen(text, kMaxLength + 1);
  if (length > kMaxLength) return false;
  memcpy(copy, text, length);
  copy[length] = '\0';
  return true;
}

}  // namespace

int16_t matchWildcard(const char* pattern, const char* name) {
  if (!copyShort(patternCopy, pattern)) return -1;
  if (!copyShort(nameCopy, name)) return -1;

  if (strcmp(patternCopy, "*.*") == 0) return 0;
  // A name without extension meets a pattern with a dot as if it ended in it.
  if (strchr(patternCopy, '.') != nullptr && strchr(nameCopy, '.') == nullptr) strcat(nameCopy, ".");

  Cursor p = {patternCopy, 0, false};
  Cursor n = {nameCopy, 0, false};
  while (byteAt(p) != '\0' && byteAt(n) != '\0') {
    unsigned char c = folded(byteAt(p), p.secondByte);
    unsigned char a = folded(byteAt(n), n.secondByte);
    if (c == '*') {
      // The character after a "*" always starts a character of its own.
      unsigned char d = folded(static_cast<unsigned char>(p.text[p.at + 1]), false);
      if (d == a) {
        advance(&p);
        advance(&p);
      }
      advance(&n);
    } else if (c == '?' || c == a) {
      advance(&p);
      advance(&n);
    } else {
      return 1;
    }
  }
  if (byteAt(p) == '\0') return byteAt(n) == '\0' ? 0 : 1;
  return strcmp(patternCopy + p.at, "*") == 0 ? 0 : 1;
}
