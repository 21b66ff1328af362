// Decimal numbers as text: byte for byte what snprintf's "%*d" gives, which
// the console's numbers and the MML file's numbers used to come from.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "platform/text/decimal_text.h"

namespace {

TEST(DecimalText, WritesWhatPrintfWrites) {
  const int values[] = {0, 7, -7, 10, 99, 100, -100, 125, 999, 1000, 6000, 32767, -32768, 65535,
                        INT_MAX, INT_MIN};
  const int widths[] = {0, 1, 3, 4, 12};
  for (int value : values) {
    for (int width : widths) {
      SCOPED_TRACE("value " + std::to_string(value) + ", width " + std::to_string(width));
      char expected[32];
      int expectedLength = snprintf(expected, sizeof expected, "%*d", width, value);
      char text[32];
      size_t length = decimalText(value, width, text, sizeof text);
      EXPECT_EQ(std::string(text, length), std::string(expected));
      EXPECT_EQ(static_cast<int>(length), expectedLength);
      EXPECT_EQ(text[length], '\0');
    }
  }
}

TEST(DecimalText, WhatDoesNotFitIsCutFromTheEnd) {
  struct Case {
    int value;
    int width;
    size_t size;
  } cases[] = {
      {-32768, 0, 4},  // the sign and the first digits
      {12345, 0, 1},   // room for the zero only
      {7, 6, 4},       // blanks only
      {125, 4, 4},     // a blank and two digits
      {-5, 30, 24},    // wider than the buffer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value) + ", size " + std::to_string(c.size));
    char expected[64];
    snprintf(expected, c.size, "%*d", c.width, c.value);
    char text[64];
    size_t length = decimalText(c.value, c.width, text, c.size);
    EXPECT_EQ(std::string(text, length), std::string(expected));
  }
}

}  // namespace
