// The converter's own texts from UTF-8 to Shift_JIS with the system's code
// page 932, one character at a time, so that a character without a Shift_JIS
// form passes as its own bytes, as on POSIX.

#include <windows.h>

#include "platform/shift_jis_iconv.h"

namespace {

constexpr UINT kShiftJisCodePage = 932;

// The length of the UTF-8 sequence that begins with this byte; 1 for a byte
// that begins none.
size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

// The Shift_JIS bytes of one UTF-8 sequence; 0 when it has none.
int shiftJisOf(const char* utf8, size_t length, char* out, int outSize) {
  wchar_t wide[2];
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, static_cast<int>(length), wide, 2);
  if (units <= 0) return 0;
  BOOL usedDefault = FALSE;
  int bytes = WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, wide, units, out, outSize, nullptr,
                                  &usedDefault);
  return usedDefault ? 0 : bytes;
}

}  // namespace

void emitShiftJis(const char* utf8, size_t length, TextSink sink) {
  size_t runStart = 0;  // a run of ASCII bytes is handed on whole
  size_t at = 0;
  while (at < length) {
    unsigned char lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    if (at > runStart) sink(utf8 + runStart, at - runStart);
    size_t sequence = sequenceLength(lead);
    if (sequence > length - at) sequence = 1;
    char converted[4];
    int bytes = shiftJisOf(utf8 + at, sequence, converted, sizeof converted);
    if (bytes > 0) {
      sink(converted, static_cast<size_t>(bytes));
      at += sequence;
    } else {
      // No Shift_JIS form (never in the converter's own texts): pass the
      // byte on as it is and go on behind it.
      sink(utf8 + at, 1);
      ++at;
    }
    runStart = at;
  }
  if (at > runStart) sink(utf8 + runStart, at - runStart);
}
