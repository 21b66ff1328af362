/*
 * Splits a format into literal runs and conversions and hands each to consoleWrite as a separate
 * piece, so that only the literal runs and the sign from "%%" are flagged as the converter's own
 * text.
 */
#include "platform/console_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

void say(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const char* literal = format;
  const char* p = format;
  while (*p != '\0') {
    if (*p != '%') {
      ++p;
      continue;
    }
    if (p > literal) consoleWrite(literal, static_cast<size_t>(p - literal), true);
    ++p;
    // "%5d" gives 5; "%d" gives 0, which pads nothing.
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    if (*p == 'd') {
      char number[24];
      int length = snprintf(number, sizeof number, "%*d", width, va_arg(arguments, int));
      if (length > 0) consoleWrite(number, static_cast<size_t>(length), false);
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
