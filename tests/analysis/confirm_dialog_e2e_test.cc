// The dialogue of the built tool, from outside: keys through a pipe, and
// keys typed on a pseudo-terminal, whose settings the tool must change for
// the choice and the entry only and always give back. Signals and stops
// meanwhile: terminal_signals_e2e_test.cc.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/run_tool.h"
#include "support/sjis_text.h"
#include "support/temporary_directory.h"
#include "support/terminal_dialogue.h"
#include "support/terminal_session.h"

namespace {

// ============================================================ Through a pipe

TEST(DialogueThroughAPipe, EndedInputStopsWithoutAnMmlFile) {
  struct Case {
    const char* what;
    std::string keys;
    std::string dialogue;
  } cases[] = {
      {"no key at all", "", kReport48 + kYes + kStopped},
      {"input ends during the entry", " \r", kReport48 + kYes + kNo + kPrompts + kStopped},
      // Each byte is read as it is needed: the keys behind the line are
      // still there for the next choice.
      {"CR LF line, then keys", " \r96\r\n \r",
       kReport48 + kYes + kNo + kPrompts + kReport96 + kYes + kNo + kPrompts + kStopped},
      // Only a terminal turns a Return into a line feed.
      {"a line feed in the choice is a key like Space", "\n\r", kReport48 + kYes + kNo + kPrompts + kStopped},
  };
  for (const Case& c : cases) {
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/SONG.ASC", kDialogueSong);
    ToolRun run = runTool({"ray2mml", "SONG.ASC"}, c.keys, directory);
    EXPECT_EQ(run.status, 2) << c.what;
    std::string expected = shiftJis(c.dialogue);
    size_t start = run.output.find(shiftJis("４分音符の長さを"));
    ASSERT_NE(start, std::string::npos) << c.what << "\n" << run.output;
    EXPECT_EQ(run.output.substr(start), expected) << c.what;
    EXPECT_FALSE(pathExists(directory + "/SONG.mml")) << c.what;
  }
}

TEST(DialogueThroughAPipe, FullWidthDigitsAreDigits) {
  struct Case {
    const char* what;
    std::string digits;  // ９６
  } cases[] = {
      {"Shift_JIS", "\x82\x58\x82\x55"},
      {"UTF-8", "\xEF\xBC\x99\xEF\xBC\x96"},
  };
  for (const Case& c : cases) {
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/SONG.ASC", kDialogueSong);
    ToolRun run = runTool({"ray2mml", "SONG.ASC"}, " \r" + c.digits + "\n\r", directory);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_NE(run.output.find(shiftJis(kReport96 + kYes)), std::string::npos) << c.what;
    EXPECT_EQ(readFile(directory + "/SONG.mml").substr(0, 6), "P:T62 ") << c.what;
  }
}

// ============================================================ On a terminal

TEST_F(DialogueOnATerminal, KeysAreRawAndUnechoedTheEntryIsEchoedByTheTool) {
  start("C.UTF-8");
  // Keys are typed only once the choice is shown: one typed earlier would
  // be echoed by the terminal's own line.
  size_t choice = expectScreen(onUtf8Terminal(kReport48 + kYes));
  ASSERT_NE(choice, std::string::npos);
  choice += onUtf8Terminal(kReport48).size();
  expectRawForKeys(terminalSettings(session));

  typeKeys(&session, "\x03");  // Ctrl+C toggles and ends nothing
  ASSERT_NE(expectScreen(kNo, choice), std::string::npos);
  EXPECT_TRUE(stillRunning(&session));

  // A burst: Ctrl+C, Ctrl+S and Ctrl+Q are keys like Space, then Return on
  // "いいえ".
  typeKeys(&session, "\x03\x13\x11 \r");
  size_t prompts = expectScreen(onUtf8Terminal(kPrompts), choice);
  ASSERT_NE(prompts, std::string::npos);
  EXPECT_EQ(session.screen.substr(choice, prompts - choice), kYes + kNo + kYes + kNo + kYes + kNo);
  EXPECT_TRUE(stillRunning(&session));
  expectEntryMode(terminalSettings(session));

  // The tool echoes the typed line, then the report comes again.
  size_t entry = prompts + onUtf8Terminal(kPrompts).size();
  typeKeys(&session, "96\r");
  ASSERT_NE(expectScreen(onUtf8Terminal(kReport96 + kYes), entry), std::string::npos);
  EXPECT_EQ(session.screen.substr(entry, 4), "96\r\n");
  expectRawForKeys(terminalSettings(session));

  typeKeys(&session, "\r");
  const ToolRun& run = waitForEnd(&session);
  EXPECT_EQ(run.signal, 0);
  EXPECT_FALSE(stillRunning(&session));
  expectLineMode(terminalSettings(session));
}

TEST_F(DialogueOnATerminal, AnEndedTerminalInputStopsAndGivesTheTerminalBack) {
  start("C");
  ASSERT_NE(expectScreen(onShiftJisTerminal(kReport48 + kYes)), std::string::npos);
  typeKeys(&session, " \r");
  ASSERT_NE(expectScreen(onShiftJisTerminal(kPrompts)), std::string::npos);
  typeKeys(&session, "\x04");  // the terminal's end-of-file key on an empty line
  const ToolRun& run = waitForEnd(&session);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find(onShiftJisTerminal(kPrompts + kStopped)), std::string::npos);
  EXPECT_FALSE(pathExists(directory + "/SONG.mml"));
  expectLineMode(terminalSettings(session));
}

TEST_F(DialogueOnATerminal, ANonBlockingStandardInputIsWaitedOn) {
  // Left so by another program; the terminal's output shares the setting.
  TerminalStart nonBlocking;
  nonBlocking.prepare = [] { fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK); };
  start("C.UTF-8", nonBlocking);
  size_t choice = expectScreen(onUtf8Terminal(kReport48 + kYes));
  ASSERT_NE(choice, std::string::npos);
  EXPECT_TRUE(stillRunning(&session));
  typeKeys(&session, " \r");
  size_t prompts = expectScreen(onUtf8Terminal(kPrompts), choice);
  ASSERT_NE(prompts, std::string::npos);
  typeKeys(&session, "96\r");
  ASSERT_NE(expectScreen(onUtf8Terminal(kReport96 + kYes), prompts), std::string::npos);
  typeKeys(&session, "\r");
  const ToolRun& run = waitForEnd(&session);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(pathExists(directory + "/SONG.mml"));
}

// Sets an input flag on the terminal, as "stty" would.
void setInputFlag(tcflag_t flag) {
  struct termios settings;
  tcgetattr(0, &settings);
  settings.c_iflag |= flag;
  tcsetattr(0, TCSANOW, &settings);
}

TEST_F(DialogueOnATerminal, KeysArriveAsTypedWhateverTheTerminalWouldMakeOfThem) {
  struct Case {
    const char* what;
    void (*prepare)();
    tcflag_t flag;  // set on the terminal before, and again after the choice
    std::string keys;
    bool acceptsYes;
  } cases[] = {
      // Return would be dropped: the choice could never end.
      {"IGNCR", [] { setInputFlag(IGNCR); }, IGNCR, "\r", true},
      // A line feed would turn into Return and accept; it is a key like Space.
      {"INLCR", [] { setInputFlag(INLCR); }, INLCR, "\n\r", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalStart how;
    how.prepare = c.prepare;
    restart("C.UTF-8", how);
    size_t choice = expectScreen(onUtf8Terminal(kReport48 + kYes));
    ASSERT_NE(choice, std::string::npos);
    expectRawForKeys(terminalSettings(session));
    typeKeys(&session, c.keys);
    if (!c.acceptsYes) {
      ASSERT_NE(expectScreen(kNo + onUtf8Terminal(kPrompts), choice), std::string::npos);
      typeKeys(&session, "48\r");
      ASSERT_NE(expectScreen(onUtf8Terminal(kReport48 + kYes), choice + 1), std::string::npos);
      typeKeys(&session, "\r");
    }
    const ToolRun& run = waitForEnd(&session);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(terminalSettings(session).c_iflag & c.flag, 0u);
  }
}

// ------------------------------------------------------------ Keys typed ahead

// Holds the tool back until a whole line waits on the terminal: the keys
// are then typed ahead of it for certain, into the terminal's own line.
void waitForATypedLine() {
  struct pollfd typed = {0, POLLIN, 0};
  poll(&typed, 1, 10000);
}

TEST_F(DialogueOnATerminal, KeysTypedBeforeTheChoiceAreReadAsIfTypedAfterIt) {
  struct Case {
    const char* what;
    std::string keys;
    std::string shown;  // on the screen once the choice is first shown
    const char* header;
  } cases[] = {
      // The terminal has made the Return a line feed; it still accepts.
      {"Return", "\r", onUtf8Terminal("書き出しファイルはSONG.mml \n\nmmlファイルに書き込みました\n"), "P:T125 "},
      // The typed-ahead line is echoed again after the prompts.
      {"a whole dialogue", " \r96\r\r",
       onUtf8Terminal(kNo + kPrompts) + "96\r\n" + onUtf8Terminal(kReport96 + kYes + "書き出しファイルは"),
       "P:T62 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalStart ahead;
    ahead.prepare = waitForATypedLine;
    restart("C.UTF-8", ahead);
    typeKeys(&session, c.keys);
    const ToolRun& run = waitForEnd(&session);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(onUtf8Terminal(kReport48 + kYes) + c.shown), std::string::npos) << run.output;
    EXPECT_EQ(readFile(directory + "/SONG.mml").substr(0, strlen(c.header)), c.header);
    expectSameSettings(settingsFound(&session), terminalSettings(session));
  }
}

TEST_F(DialogueOnATerminal, KeysPastedAtOnceGiveWhatTheSameKeysTypedOneByOneGive) {
  // Each key, and what the screen shows once the tool has read it.
  const struct {
    std::string key;
    std::string shows;
  } steps[] = {
      {" ", kNo}, {"\r", onUtf8Terminal(kPrompts)}, {"9", "9"}, {"6", "6"},
      {"\r", onUtf8Terminal(kReport96 + kYes)}, {"\r", ""},
  };
  std::string screens[2];
  for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
    SCOPED_TRACE(oneByOne ? "one by one" : "at once");
    restart("C.UTF-8");
    ASSERT_NE(expectScreen(onUtf8Terminal(kReport48 + kYes)), std::string::npos);
    expectToolReads();
    std::string keys;
    for (const auto& step : steps) {
      keys += step.key;
      if (!oneByOne) continue;
      size_t before = session.screen.size();
      typeKeys(&session, step.key);
      ASSERT_NE(expectScreen(step.shows, before), std::string::npos);
    }
    if (!oneByOne) typeKeys(&session, keys);
    const ToolRun& run = waitForEnd(&session);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFile(directory + "/SONG.mml").substr(0, 6), "P:T62 ");
    expectSameSettings(settingsFound(&session), terminalSettings(session));
    screens[oneByOne] = run.output;
  }
  EXPECT_EQ(screens[0], screens[1]);
  EXPECT_NE(screens[0].find(onUtf8Terminal(kPrompts) + "96\r\n" + onUtf8Terminal(kReport96 + kYes)),
            std::string::npos);
}

// ------------------------------------------------------------ The entry

TEST_F(DialogueOnATerminal, TheEntryIsEchoedOnTheTerminalWhenStandardOutputIsAPipe) {
  TerminalStart piped;
  piped.outputToPipe = true;
  start("C.UTF-8", piped);
  expectToolReads();  // at the choice, which went to the pipe
  typeKeys(&session, " \r96\r\r");
  const ToolRun& run = waitForEnd(&session);
  EXPECT_EQ(run.status, 0);
  // The echo alone, where the terminal's own echo would have been.
  EXPECT_EQ(session.screen, "96\r\n");
  EXPECT_NE(run.output.find(shiftJis(kYes + kNo + kPrompts + kReport96 + kYes)), std::string::npos)
      << run.output;
  expectSameSettings(settingsFound(&session), terminalSettings(session));
}

// Sets one of the terminal's keys, as "stty" would.
template <int kWhich, unsigned char kKey>
void setTerminalKey() {
  struct termios settings;
  tcgetattr(0, &settings);
  settings.c_cc[kWhich] = kKey;
  tcsetattr(0, TCSANOW, &settings);
}

TEST_F(DialogueOnATerminal, TheEntryIsEditedWithTheTerminalsOwnKeys) {
  // A new terminal erases with DEL (7Fh), kills with Ctrl+U and ends the
  // input with Ctrl+D.
  struct Case {
    const char* what;
    const char* locale;
    void (*prepare)();
    std::string keys;
    std::string echo;  // what the screen shows after the prompts
    bool ends;         // the keys end the input: status 2
  } cases[] = {
      {"a full-width digit erased, UTF-8", "C.UTF-8", nullptr, "９\x7f" "96\r", "９\b\b  \b\b96\r\n", false},
      {"a double-byte character erased, Shift_JIS", "C", nullptr, "\x82\x58\x7f" "96\r",
       "\x82\x58\b\b  \b\b96\r\n", false},
      {"one character a time", "C.UTF-8", nullptr, "９x\x7f\x7f" "96\r", "９x\b \b\b\b  \b\b96\r\n", false},
      {"the line killed", "C.UTF-8", nullptr, "1２3\x15" "96\r", "1２3\b\b\b\b    \b\b\b\b96\r\n", false},
      {"the terminal's own erase key", "C.UTF-8", setTerminalKey<VERASE, 0x08>, "97\x08" "6\r", "97\b \b6\r\n",
       false},
      {"full-width digits, UTF-8", "C.UTF-8", nullptr, "９６\r", "９６\r\n", false},
      {"full-width digits, Shift_JIS", "C", nullptr, "\x82\x58\x82\x55\r", "\x82\x58\x82\x55\r\n", false},
      {"end of input on a line erased to nothing", "C.UTF-8", nullptr, "4\x7f\x04", "4\b \b", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalStart how;
    how.prepare = c.prepare;
    restart(c.locale, how);
    auto shown = [&](const std::string& text) {
      return std::string(c.locale) == "C" ? onShiftJisTerminal(text) : onUtf8Terminal(text);
    };
    ASSERT_NE(expectScreen(shown(kReport48 + kYes)), std::string::npos);
    expectToolReads();
    typeKeys(&session, " \r");
    size_t entry = expectScreen(shown(kPrompts));
    ASSERT_NE(entry, std::string::npos);
    entry += shown(kPrompts).size();
    expectToolReads();
    typeKeys(&session, c.keys);
    if (c.ends) {
      const ToolRun& run = waitForEnd(&session);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.output.substr(entry), c.echo + shown(kStopped));
    } else {
      size_t report = expectScreen(shown(kReport96 + kYes), entry);
      ASSERT_NE(report, std::string::npos);
      EXPECT_EQ(session.screen.substr(entry, report - entry), c.echo);
      typeKeys(&session, "\r");
      EXPECT_EQ(waitForEnd(&session).status, 0);
    }
    expectSameSettings(settingsFound(&session), terminalSettings(session));
  }
}

// ------------------------------------------------------------ The encoding

TEST_F(DialogueOnATerminal, TheLocaleNamesTheEncodingEvenWhereTheSystemLacksIt) {
  struct Case {
    const char* what;
    const char* lang;
    void (*prepare)();
    bool utf8;
  } cases[] = {
      {"the C locale", "C", nullptr, false},
      {"a UTF-8 locale that is not there", "xx_YY.UTF-8", nullptr, true},
      {"utf8 in small letters", "xx_YY.utf8", nullptr, true},
      {"LC_ALL before LANG", "xx_YY.UTF-8", [] { setenv("LC_ALL", "xx_YY.ISO-8859-1", 1); }, false},
      {"an empty LC_ALL passed over", "C",
       [] {
         setenv("LC_ALL", "", 1);
         setenv("LC_CTYPE", "xx_YY.UTF-8", 1);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalStart how;
    how.prepare = c.prepare;
    restart(c.lang, how);
    std::string report = c.utf8 ? onUtf8Terminal(kReport48 + kYes) : onShiftJisTerminal(kReport48 + kYes);
    ASSERT_NE(expectScreen(report), std::string::npos);
    typeKeys(&session, "\r");
    EXPECT_EQ(waitForEnd(&session).status, 0);
  }
}

}  // namespace
