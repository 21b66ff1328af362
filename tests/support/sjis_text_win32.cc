// shiftJis() and crlf() for the Windows build of the tests, which has no
// iconv: the system's code page 932 converts.

#include <windows.h>

#include <cstdlib>

#include "support/sjis_text.h"

std::string shiftJis(const std::string& utf8) {
  if (utf8.empty()) return std::string();
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                  nullptr, 0);
  if (units <= 0) abort();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], units);
  BOOL usedDefault = FALSE;
  int bytes = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr, 0, nullptr, &usedDefault);
  std::string converted(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), units, &converted[0], bytes, nullptr, &usedDefault);
  if (usedDefault) abort();
  return crlf(converted);
}
