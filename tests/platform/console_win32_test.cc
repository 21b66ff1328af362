// The Windows console as the converter meets it: the texts as characters
// on the screen whatever the code page, a value's control characters as
// "?", the keys of a choice raw and unechoed, the typed line with the
// console's own editing, full-width digits in it.
//
// These need a real console. Under ctest there is none and they skip; the
// Windows tool tests run them again on a pseudo-terminal, where wine gives
// the program a console.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "analysis/confirm_dialog.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"
#include "ray/event_table.h"

namespace {

HANDLE output() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE input() { return GetStdHandle(STD_INPUT_HANDLE); }

bool haveConsole() {
  DWORD mode;
  return GetConsoleMode(output(), &mode) && GetConsoleMode(input(), &mode);
}

COORD cursor() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(output(), &info);
  return info.dwCursorPosition;
}

// The characters on the screen from a position on, as many as asked for.
std::wstring screenAt(COORD at, DWORD count) {
  std::wstring text(count, L'\0');
  DWORD got = 0;
  ReadConsoleOutputCharacterW(output(), &text[0], count, at, &got);
  text.resize(got);
  return text;
}

INPUT_RECORD keyDown(wchar_t character, WORD virtualKey, WORD scanCode, WORD repeats = 1) {
  INPUT_RECORD record = {};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = repeats;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.wVirtualScanCode = scanCode;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  return record;
}

INPUT_RECORD keyUp(wchar_t character, WORD virtualKey, WORD scanCode) {
  INPUT_RECORD record = keyDown(character, virtualKey, scanCode);
  record.Event.KeyEvent.bKeyDown = FALSE;
  return record;
}

void typeRecords(const std::vector<INPUT_RECORD>& records) {
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputW(input(), records.data(), static_cast<DWORD>(records.size()), &written));
  ASSERT_EQ(written, records.size());
}

void typeLine(const std::wstring& line) {
  std::vector<INPUT_RECORD> records;
  for (wchar_t c : line) {
    WORD key = c == L'\r' ? VK_RETURN : static_cast<WORD>(c);
    records.push_back(keyDown(c, key, 0));
    records.push_back(keyUp(c, key, 0));
  }
  typeRecords(records);
}

class Win32Console : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveConsole()) GTEST_SKIP() << "no console: run on a terminal under wine";
    platformStart();  // looks at what the standard handles are
    FlushConsoleInputBuffer(input());
    // An empty screen with the cursor at the top, so that nothing scrolls
    // away while a test reads it back.
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(output(), &info));
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(output(), L' ', cells, {0, 0}, &done);
    SetConsoleCursorPosition(output(), {0, 0});
  }
};

TEST_F(Win32Console, TextsShowAsTheirCharactersWhateverTheCodePage) {
  UINT original = GetConsoleOutputCP();
  for (UINT codePage : {437u, 932u, 65001u}) {
    SCOPED_TRACE(codePage);
    if (!SetConsoleOutputCP(codePage)) continue;  // not every console has them all
    COORD start = cursor();
    const char* own = "は　い\n";
    const char* value = "\x83\x5c\x95\x5c.RAY";  // ソ表.RAY in Shift_JIS
    consoleWrite(own, strlen(own), true);
    consoleWrite(value, strlen(value), false);
    consoleWrite("\n", 1, true);
    ASSERT_TRUE(consoleFlush());
    EXPECT_EQ(screenAt(start, 3), L"は　い");
    EXPECT_EQ(screenAt({0, static_cast<SHORT>(start.Y + 1)}, 6), L"ソ表.RAY");
    EXPECT_EQ(cursor().X, 0);  // every line feed began a new line
  }
  SetConsoleOutputCP(original);
}

TEST_F(Win32Console, AValuesControlCharactersShowAsQuestionMarks) {
  COORD start = cursor();
  const char* value = "a\x1b[2J\x07\x83\x5c";  // ESC, BEL, and ソ with its 5Ch trail byte
  consoleWrite(value, strlen(value), false);
  consoleWrite("\n", 1, true);
  ASSERT_TRUE(consoleFlush());
  EXPECT_EQ(screenAt(start, 7), L"a?[2J?ソ");
}

// Names come in UTF-8, with whatever characters Windows holds; a console
// shows them as typed, whatever its code page.
TEST_F(Win32Console, ANameShowsAsTyped) {
  UINT original = GetConsoleOutputCP();
  for (UINT codePage : {437u, 932u, 65001u}) {
    SCOPED_TRACE(codePage);
    if (!SetConsoleOutputCP(codePage)) continue;
    COORD start = cursor();
    const char* name = "\xf0\x9f\x8e\xb5\xf0\xa0\xae\xb7\xed\x95\x9c caf\xc3\xa9\x1b.RAY";  // 🎵𠮷한 café, ESC
    consoleWrite(name, strlen(name), false);
    consoleWrite("\n", 1, true);
    ASSERT_TRUE(consoleFlush());
    EXPECT_EQ(screenAt(start, 15), L"\U0001F3B5\U00020BB7\uD55C caf\u00E9?.RAY");
  }
  SetConsoleOutputCP(original);
}

TEST_F(Win32Console, KeysOfAChoiceArriveRawAsTheHomeSystemGaveThem) {
  DWORD before = 0;
  ASSERT_TRUE(GetConsoleMode(input(), &before));
  consoleBeginKeys();
  DWORD during = 0;
  ASSERT_TRUE(GetConsoleMode(input(), &during));
  EXPECT_EQ(during & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);

  COORD start = cursor();
  typeRecords({
      keyDown(L'a', 'A', 0x1E), keyUp(L'a', 'A', 0x1E),
      keyDown(0, VK_SHIFT, 0x2A),                        // gives nothing
      keyDown(3, 'C', 0x2E),                             // Ctrl+C: a key like any other
      keyDown(0, VK_UP, 0x48),                           // no character: 0, then the scan code
      keyDown(L'あ', VK_PACKET, 0),                      // a double-byte character: two bytes
      keyDown(L' ', VK_SPACE, 0x39, 2),                  // held: once per repeat
      keyDown(L'\r', VK_RETURN, 0x1C),
  });
  std::vector<int> keys;
  for (int i = 0; i < 9; ++i) keys.push_back(consoleReadKey());
  EXPECT_EQ(keys, (std::vector<int>{'a', 3, 0, 0x48, 0x82, 0xA0, ' ', ' ', 13}));
  EXPECT_EQ(cursor().X, start.X);  // nothing was echoed
  EXPECT_EQ(cursor().Y, start.Y);

  consoleEndKeys();
  DWORD after = 0;
  ASSERT_TRUE(GetConsoleMode(input(), &after));
  EXPECT_EQ(after, before);
}

TEST_F(Win32Console, TheTypedLineIsEchoedAndEditedByTheConsole) {
  struct Case {
    const char* what;
    std::wstring typed;
    int result;
    std::string stored;
    std::wstring shown;  // what the console echoed, where it matters
  } cases[] = {
      {"a number", L"96\r", 2, "96", L"96"},
      {"an edited number", L"97\b6\r", 2, "96", L"96"},  // the console took the backspace
      {"an empty line", L"\r", 0, "", L""},
      {"a long line, cut to the buffer", std::wstring(45, L'7') + L"\r", 39, std::string(39, '7'), L""},
      {"a double-byte character", L"４８\r", 4, "\x82\x53\x82\x57", L""},
      {"Ctrl+Z first: the input has ended", L"\x1a\r", -1, "", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    COORD start = cursor();
    typeLine(c.typed);
    char buffer[40];
    memset(buffer, '#', sizeof buffer);
    int result = consoleReadLine(buffer, sizeof buffer);
    EXPECT_EQ(result, c.result);
    if (result >= 0) {
      EXPECT_EQ(std::string(buffer), c.stored);
    }
    if (!c.shown.empty()) {
      EXPECT_EQ(screenAt(start, static_cast<DWORD>(c.shown.size())), c.shown);
    }
  }
}

// The console hands the line over as UTF-16, stored in Shift_JIS: ４８ comes
// to the entry as 82 53 82 57.
TEST_F(Win32Console, FullWidthDigitsTypedAtTheEntryGiveTheirNumber) {
  typeLine(L"４８\r");
  askQuarterLength();
  EXPECT_EQ(quarterLength, 48);
}

// On a console of the tool's own its last line says that a key closes it,
// and only a key pressed after that line ends the wait: not one typed ahead,
// nor Shift alone.
TEST_F(Win32Console, TheWaitOnAConsoleOfItsOwnEndsAtTheFirstKeyAfterItsLine) {
  COORD start = cursor();
  typeRecords({keyDown(L'x', 'X', 0x2D)});
  std::thread typist([] {
    Sleep(300);
    INPUT_RECORD keys[] = {keyDown(0, VK_SHIFT, 0x2A), keyUp(0, VK_SHIFT, 0x2A), keyDown(L'q', 'Q', 0x10),
                           keyUp(L'q', 'Q', 0x10)};
    DWORD written = 0;
    WriteConsoleInputW(input(), keys, 4, &written);
  });
  win32SayAndWaitForAKey();
  typist.join();
  const std::wstring line = L"何かキーを押すと閉じます / Press any key to close";
  EXPECT_EQ(screenAt(start, static_cast<DWORD>(line.size())), line);
  EXPECT_EQ(cursor().X, 0);  // a line of its own
  DWORD left = 0;
  GetNumberOfConsoleInputEvents(input(), &left);
  EXPECT_EQ(left, 1u);  // the release of q: the wait ended at its press
  FlushConsoleInputBuffer(input());
}

}  // namespace
