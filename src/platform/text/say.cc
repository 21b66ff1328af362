#include "platform/text/say.h"

#include <cstdarg>
#include <cstring>

#include "platform/text/decimal_text.h"
#include "platform/platform.h"

// Either form is walked the same way: "%" and the digits and letters of a
// directive are ASCII, and no Shift_JIS character has 25h among its bytes.
void sayOwnText(const OwnText* text, ...) {
  va_list arguments;
  va_start(arguments, text);
  const char* literal = consoleTakesUtf8() ? text->utf8 : text->shiftJis;
  const char* p = literal;
  while (*p != '\0') {
    if (*p != '%') {
      ++p;
      continue;
    }
    if (p > literal) consoleWrite(literal, static_cast<size_t>(p - literal), true);
    ++p;
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    if (*p == 'd') {
      char number[24];
      size_t length = decimalText(va_arg(arguments, int), width, number, sizeof number);
      consoleWrite(number, length, false);
    } else if (*p == 's') {
      const char* value = va_arg(arguments, const char*);
      consoleWrite(value, strlen(value), false);
    } else if (*p == '%') {
      consoleWrite("%", 1, true);
    }
    if (*p != '\0') ++p;
    literal = p;
  }
  if (p > literal) consoleWrite(literal, static_cast<size_t>(p - literal), true);
  va_end(arguments);
}
