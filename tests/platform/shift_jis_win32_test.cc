// The converter's own texts in Shift_JIS on Windows, from the system's code
// page 932: every character of the table that POSIX uses (checked there
// against the C library) must come out the same, so that both systems give
// a pipe the same bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/shift_jis_iconv.h"
#include "support/own_text_characters.h"
#include "support/shift_jis_emit.h"

namespace {

TEST(Win32ShiftJis, EveryCharacterOfTheOwnTextsIsThePosixOne) {
  for (const ShiftJisEntry& entry : kOwnTextCharacters) {
    SCOPED_TRACE(utf8Of(entry.codePoint));
    std::string bytes = {static_cast<char>(entry.shiftJis >> 8), static_cast<char>(entry.shiftJis & 0xFF)};
    EXPECT_EQ(emittedShiftJis(utf8Of(entry.codePoint)), bytes);
  }
}

TEST(Win32ShiftJis, TextsConvertWhole) {
  struct Case {
    std::string utf8;
    std::string shiftJis;
  } cases[] = {
      {"", ""},
      {"P:T125 ~\\ 100%\n", "P:T125 ~\\ 100%\n"},  // ASCII passes, LF too: CR LF comes later
      {"は　い\r", "\x82\xcd\x81\x40\x82\xa2\r"},
      {"漢字", "\x8a\xbf\x8e\x9a"},               // beyond the own texts
      {"ｶﾀｶﾅ", "\xb6\xc0\xb6\xc5"},               // half-width katakana, one byte each
      {"(;_;)ソ表", "(;_;)\x83\x5c\x95\x5c"},     // second bytes that read as "\"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(emittedShiftJis(c.utf8), c.shiftJis);
  }
}

TEST(Win32ShiftJis, BytesWithoutAShiftJisFormPassAsTheyAre) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string shiftJis;
  } cases[] = {
      {"a sequence cut short", "\xE3\x81", "\xE3\x81"},
      {"a character, then a sequence cut short", "あ\xE3", "\x82\xA0\xE3"},
      {"a broken sequence", "\xE3\x81\xFF", "\xE3\x81\xFF"},
      {"a character with no Shift_JIS form", "é", "\xC3\xA9"},
      {"one with none between two that have one", "あ\xF0\x9F\x98\x80い", "\x82\xA0\xF0\x9F\x98\x80\x82\xA2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(emittedShiftJis(c.utf8), c.shiftJis);
  }
}

}  // namespace
