// The rule by which every side shows a name on a terminal: control bytes
// as "?", C1 controls too on a UTF-8 terminal, every character else as it
// is.

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal_safe_name.h"

namespace {

std::string shown;
int callsBeforeFailing = -1;  // -1: the sink never fails

bool collect(const char* bytes, size_t length) {
  if (callsBeforeFailing == 0) return false;
  if (callsBeforeFailing > 0) --callsBeforeFailing;
  shown.append(bytes, length);
  return true;
}

std::string safe(const std::string& name, bool utf8) {
  shown.clear();
  callsBeforeFailing = -1;
  EXPECT_TRUE(putTerminalSafeName(name.data(), name.size(), utf8, collect));
  return shown;
}

TEST(TerminalSafeName, ControlCharactersShowAsQuestionMarks) {
  struct Case {
    const char* what;
    std::string name;
    std::string onUtf8;
    std::string onShiftJis;
  } cases[] = {
      {"a plain name", "SONG.RAY", "SONG.RAY", "SONG.RAY"},
      {"ESC and BEL that would set the title", "song\x1b]2;owned\x07.ray", "song?]2;owned?.ray",
       "song?]2;owned?.ray"},
      {"every byte below 20h, and DEL", std::string("\x00\x01\t\n\r\x1f\x7f", 7), "???????", "???????"},
      {"the blank and the tilde are printable", " ~", " ~", " ~"},
      // CSI as one C1 character; Shift_JIS has C2 as a katakana and 9B as a lead byte.
      {"a C1 control", "a\xc2\x9b" "2J", "a?2J", "a\xc2\x9b" "2J"},
      {"the first and last C1", "\xc2\x80\xc2\x9f", "??", "\xc2\x80\xc2\x9f"},
      {"C2 before a byte beyond C1", "\xc2\xa0\xc2\x7f", "\xc2\xa0\xc2?", "\xc2\xa0\xc2?"},
      {"C2 at the very end", "a\xc2", "a\xc2", "a\xc2"},
      {"UTF-8 with trail bytes in 80h to 9Fh", "ソング", "ソング", "ソング"},
      // ソ in Shift_JIS is 83 5C: its trail byte is a backslash, not a control.
      {"Shift_JIS", "\x83\x5c\x83\x93\x83\x4f", "\x83\x5c\x83\x93\x83\x4f", "\x83\x5c\x83\x93\x83\x4f"},
      {"nothing", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(safe(c.name, true), c.onUtf8) << c.what;
    EXPECT_EQ(safe(c.name, false), c.onShiftJis) << c.what;
  }
}

TEST(TerminalSafeName, AFailingSinkIsTold) {
  const std::string name = "a\x1b" "b";
  for (int calls = 0; calls < 3; ++calls) {
    shown.clear();
    callsBeforeFailing = calls;
    EXPECT_FALSE(putTerminalSafeName(name.data(), name.size(), true, collect)) << calls;
  }
}

}  // namespace
