/*
 * Turns the text of a number into 16 bits in one pass, wrapping on overflow.
 */
#include "ray/number_conversion.h"

#include "ray/word16.h"

int16_t convertNumber(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  uint16_t value = 0;
  while (*p >= '0' && *p <= '9') {
    // Modulo 65536, as the 16-bit accumulator of the original did.
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
    ++p;
  }
  // Negated modulo 65536: "-1" gives 65535, which reads back as -1.
  if (negative) value = static_cast<uint16_t>(0u - value);
  return asSigned(value);
}
