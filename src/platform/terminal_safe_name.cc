#include "platform/terminal_safe_name.h"

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kC1Lead = 0xC2;  // U+0080 to U+009F in UTF-8: C2 80 to C2 9F
constexpr unsigned char kC1FirstTrail = 0x80;
constexpr unsigned char kC1LastTrail = 0x9F;

// The number of bytes of a control character at the start of bytes, or 0
// when the first byte may be shown as it is.
size_t controlLength(const unsigned char* bytes, size_t left, bool utf8Terminal) {
  if (bytes[0] < kFirstPrintable || bytes[0] == kDelete) return 1;
  if (utf8Terminal && bytes[0] == kC1Lead && left >= 2 && bytes[1] >= kC1FirstTrail &&
      bytes[1] <= kC1LastTrail) {
    return 2;
  }
  return 0;
}

}  // namespace

bool putTerminalSafeName(const char* bytes, size_t length, bool utf8Terminal, ByteSink sink) {
  const unsigned char* name = reinterpret_cast<const unsigned char*>(bytes);
  size_t shown = 0;  // bytes before this one went to the sink already
  size_t at = 0;
  while (at < length) {
    size_t control = controlLength(name + at, length - at, utf8Terminal);
    if (control == 0) {
      ++at;
      continue;
    }
    if (at > shown && !sink(bytes + shown, at - shown)) return false;
    if (!sink("?", 1)) return false;
    at += control;
    shown = at;
  }
  return at == shown || sink(bytes + shown, at - shown);
}
