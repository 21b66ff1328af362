#include "platform/shift_jis_iconv.h"

#include <iconv.h>

namespace {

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
