#include "platform/text/say.h"

#include <cstdarg>
#include <cstring>

#include "platform/text/decimal_text.h"
#include "platform/platform.h"

// Either form is walked the same way: "%" and the digits and letters of a
// directive are ASCII, and no Shift_JIS character has 25h among its bytes.
void sayOwnText(const OwnText& text, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const char* literal = consoleTakesUtf8() ? text.utf8 : text.shiftJis;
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
      size_t length = strlen(value);
      // The copy command ends in a line feed of its own: that is the
      // message's line end, not a byte of a name to be shown safely.
      size_t shown = length > 0 && value[length - 1] == '\n' ? length - 1 : length;
      consoleWrite(value, shown, false);
      if (shown < length) consoleWrite("\n", 1, true);
    } else if (*p == '%') {
      consoleWrite("%", 1, true);
    }
    if (*p != '\0') ++p;
    literal = p;
  }
  if (p > literal) consoleWrite(literal, static_cast<size_t>(p - literal), true);
  va_end(arguments);
}
