// say() on the memory console: the form of the text that the console takes,
// the directives filled in, and the values passed as their own bytes.

#include <gtest/gtest.h>

#include <string>

#include "platform/text/say.h"
#include "support/memory_platform/memory_platform.h"
#include "platform/platform.h"
#include "support/sjis_text.h"

namespace {

void useConsole(bool utf8) {
  fake::reset();
  fake::setUtf8Console(utf8);
}

std::string written() {
  consoleFlush();
  return fake::consoleOutput();
}

TEST(Say, TheConsoleGetsTheFormItTakes) {
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8 console" : "Shift_JIS console");
    auto expected = [utf8](const std::string& text) { return utf8 ? crlf(text) : shiftJis(text); };

    useConsole(utf8);
    say(kReadingData);
    EXPECT_EQ(written(), expected("データを読んでます\n"));

    useConsole(utf8);
    say(kInitialVolume, 7);
    say(kInitialTone, -1234);  // wider than its columns
    EXPECT_EQ(written(), expected("初期音量   7\n初期音色 -1234\n"));

    useConsole(utf8);
    say(kUsage, "ray2mml");
    EXPECT_EQ(written(), expected("使い方\nray2mml 処理したいアスキーセーブのRAYファイル  \n"));
  }
}

TEST(Say, AValuePassesAsItsOwnBytesOnEitherConsole) {
  const std::string name = "\x83\x5c\x95\x5c.mml";  // ソ表.mml in Shift_JIS
  for (bool utf8 : {true, false}) {
    useConsole(utf8);
    say(kOutputName, name.c_str());
    std::string text = written();
    EXPECT_NE(text.find("\x83\x5c\x95\x5c.mml \r\n\r\n"), std::string::npos) << utf8;
  }
}

TEST(Say, DirectivesAreFoundInEitherForm) {
  // Texts that no source says, for what none of them uses.
  struct Case {
    const char* what;
    OwnText text;
    std::string output;
  } cases[] = {
      {"a percent sign", {"%d%%\n", "%d%%\n"}, "5%\r\n"},
      {"a number right behind a two-byte character", {"は%4d", "\x82\xcd%4d"}, "\x82\xcd   5"},
      {"a percent sign at the very end", {"x%", "x%"}, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useConsole(false);
    sayOwnText(&c.text, 5);
    EXPECT_EQ(written(), c.output);
  }
}

}  // namespace
