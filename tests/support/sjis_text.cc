/*
 * Converts UTF-8 to CP932 in a single iconv call, aborting the process if iconv fails, and leaves
 * the line ends to crlf().
 */
#include "support/sjis_text.h"

#include <iconv.h>

#include <cstdlib>

std::string shiftJis(const std::string& utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) abort();
  // Ample, since CP932 takes at most two bytes a character.
  std::string converted(utf8.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* out = &converted[0];
  size_t outLeft = converted.size();
  if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) abort();
  iconv_close(converter);
  converted.resize(converted.size() - outLeft);
  return crlf(converted);
}
