// The shared line editor over both tables of keys that ship: a terminal's
// (erase 7Fh, kill Ctrl+U, end Ctrl+D, control bytes kept and shown as ^X)
// and the page's (Backspace as 7Fh or 08h, Ctrl+U, Ctrl+D, control keys
// and escape sequences dropped).

#include "platform/line_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The -1 leaves the second erase key unused, so 08h is an ordinary control byte here; the page's
// table fills that slot and takes both codes as Backspace.
const LineKeys kTerminal = {0x7F, -1, 0x15, 0x04, true, "\n"};
const LineKeys kPage = {0x7F, 0x08, 0x15, 0x04, false, "\r\n"};

// The three variables are shared by the two callbacks below, so each test must set typed, rewind
// at and clear echoed before it calls editLine.
std::string typed;
size_t at = 0;
std::string echoed;

// The cast keeps bytes from 80h up positive: a signed E3h would come out negative, and FFh would
// equal the -1 that means the input has ended.
int nextTyped() { return at < typed.size() ? static_cast<unsigned char>(typed[at++]) : -1; }

bool keepEcho(const char* bytes, size_t length) {
  echoed.append(bytes, length);
  return true;
}

}  // namespace

TEST(LineEditor, EditsAsEachTableSays) {
  // Erasing goes back over the columns, blanks them with spaces and goes back again, here for the
  // three columns of "123".
  const std::string erase3 = "\b\b\b   \b\b\b";
  struct Case {
    const char* what;
    const LineKeys* keys;
    bool utf8;
    // Literals are split after a hex escape, as in "\x7f" "8", because the escape would otherwise
    // take the 8 as another digit.
    std::string typed;
    int stored;  // -1: the input ended
    std::string line;
    // Erasing counts columns, not bytes: the three UTF-8 bytes or the Shift_JIS pair of a wide
    // character take two \b, and a tab typed after "ab" takes six, from column 2 to the stop at 8.
    std::string echo;
  } cases[] = {
      {"a line", &kTerminal, true, "48\r", 2, "48", "48\n"},
      {"a wide character erased whole", &kTerminal, true, "4\xe3\x81\x82\x7f" "8\n", 2, "48",
       "4\xe3\x81\x82\b\b  \b\b8\n"},
      {"a Shift_JIS pair erased whole", &kTerminal, false, "4\x82\xa0\x7f" "8\r", 2, "48", "4\x82\xa0\b\b  \b\b8\n"},
      {"the line killed", &kTerminal, true, "49\x15" "48\r", 2, "48", "49\b\b  \b\b48\n"},
      {"a control byte kept and shown", &kTerminal, true, "4\x01\r", 2, "4\x01", "4^A\n"},
      {"a tab to its stop, erased", &kTerminal, true, "ab\t\x7f\r", 2, "ab", "ab\t\b\b\b\b\b\b      \b\b\b\b\b\b\n"},
      {"the end on an empty line", &kTerminal, true, "\x04", -1, "", ""},
      {"the end ignored in a line", &kTerminal, true, "4\x04" "8\r", 2, "48", "48\n"},
      {"the input gone after a line begun", &kTerminal, true, "48", 2, "48", "48"},
      {"Backspace as 08h", &kPage, true, "49\x08" "8\r", 2, "48", "49\b \b8\r\n"},
      {"Backspace as 7Fh", &kPage, true, "49\x7f" "8\r", 2, "48", "49\b \b8\r\n"},
      {"Ctrl+U", &kPage, true, "123\x15" "48\r", 2, "48", "123" + erase3 + "48\r\n"},
      {"control keys dropped", &kPage, true, "4\t\x01" "8\r", 2, "48", "48\r\n"},
      {"cursor keys dropped whole", &kPage, true, "4\x1b[D\x1bOP" "8\r", 2, "48", "48\r\n"},
      {"a lone escape dropped", &kPage, true, "4\x1b" "8\r", 2, "48", "48\r\n"},
      {"Ctrl+D on an empty line", &kPage, true, "\x04", -1, "", ""},
  };
  for (const Case& c : cases) {
    typed = c.typed;
    at = 0;
    echoed.clear();
    char buffer[16] = "";
    EXPECT_EQ(editLine(*c.keys, c.utf8, nextTyped, keepEcho, buffer, sizeof buffer), c.stored) << c.what;
    // When the input ended there is no line, so the buffer is left unchecked.
    if (c.stored >= 0) {
      EXPECT_EQ(std::string(buffer), c.line) << c.what;
    }
    EXPECT_EQ(echoed, c.echo) << c.what;
  }
}

// Of forty digits seven fit beside the terminating NUL. The other 33 and the CR are still
// consumed, so "next" is what a following call would read.
TEST(LineEditor, ALongLineIsCutToTheBufferAndReadToItsEnd) {
  typed = std::string(40, '7') + "\rnext";
  at = 0;
  echoed.clear();
  char buffer[8] = "";
  EXPECT_EQ(editLine(kTerminal, true, nextTyped, keepEcho, buffer, sizeof buffer), 7);
  EXPECT_EQ(std::string(buffer), "7777777");
  EXPECT_EQ(typed.substr(at), "next");
}
