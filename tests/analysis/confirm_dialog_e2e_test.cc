// The dialogue of the built tool, from outside: keys through a pipe, and
// keys typed on a pseudo-terminal, whose settings the tool must change for
// the choice and the entry only and always give back.

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/run_tool.h"
#include "support/sjis_text.h"
#include "support/terminal_session.h"

namespace {

const char kSong[] = "Ray\n100 5 \n060 048\n062 048\n064 024\n065 072\n";

// The report and question for q = 48 and q = 96 on this song, in UTF-8.
const std::string kReport48 =
    "４分音符の長さを  48としますと\nテンポはt= 125となります\n"
    "　　　全　音符は   0個です\n符点　２分音符は   0個です\n　　　２分音符は   0個です\n"
    "符点　４分音符は   1個です\n　　　４分音符は   2個です\n符点　８分音符は   0個です\n"
    "　　　８分音符は   1個です\n符点１６分音符は   0個です\n　　１６分音符は   0個です\n"
    "それ以下の音符は   0個です\n"
    "\nってことでよろしいですか？\nスペースとリターンできめてね？\n";
const std::string kReport96 =
    "４分音符の長さを  96としますと\nテンポはt=  62となります\n"
    "　　　全　音符は   0個です\n符点　２分音符は   0個です\n　　　２分音符は   0個です\n"
    "符点　４分音符は   0個です\n　　　４分音符は   0個です\n符点　８分音符は   1個です\n"
    "　　　８分音符は   2個です\n符点１６分音符は   0個です\n　　１６分音符は   1個です\n"
    "それ以下の音符は   0個です\n"
    "\nってことでよろしいですか？\nスペースとリターンできめてね？\n";
const std::string kPrompts =
    "では、適正な４分音符の長さはいくらか入力して下さい\n"
    "「３桁以下の数字」以外を入れたときの動作は保証できません\n";
const std::string kStopped = "\n入力が終わったみたいなので処理を中断しますね\n";
const std::string kYes = "は　い\r";
const std::string kNo = "いいえ\r";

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
  };
  for (const Case& c : cases) {
    std::string directory = makeTemporaryDirectory();
    writeFile(directory + "/SONG.ASC", kSong);
    ToolRun run = runTool({"ray2mml", "SONG.ASC"}, c.keys, directory);
    EXPECT_EQ(run.status, 2) << c.what;
    std::string expected = shiftJis(c.dialogue);
    size_t start = run.output.find(shiftJis("４分音符の長さを"));
    ASSERT_NE(start, std::string::npos) << c.what << "\n" << run.output;
    EXPECT_EQ(run.output.substr(start), expected) << c.what;
    EXPECT_FALSE(pathExists(directory + "/SONG.mml")) << c.what;
  }
}

// ============================================================ On a terminal

class DialogueOnATerminal : public testing::Test {
 protected:
  void SetUp() override {
    if (toolIsWindows()) GTEST_SKIP() << "terminals and signals are POSIX's";
    directory = makeTemporaryDirectory();
    writeFile(directory + "/SONG.ASC", kSong);
  }
  void TearDown() override { closeTerminal(&session); }

  void start(const char* locale, const TerminalStart& how = TerminalStart()) {
    ASSERT_TRUE(startOnTerminal(&session, {"ray2mml", "SONG.ASC"}, directory, locale, how));
  }

  // Waits for text; fails the test with the screen so far when it does not come.
  size_t expectScreen(const std::string& text, size_t from = 0) {
    size_t found = waitForScreen(&session, text, from);
    EXPECT_NE(found, std::string::npos) << "waiting for:\n" << text << "\nscreen:\n" << session.screen;
    return found;
  }

  std::string directory;
  TerminalSession session;
};

// The converter's text as a UTF-8 terminal shows it: CR LF from the tool,
// and the terminal's own output processing adds a CR before each LF.
std::string onUtf8Terminal(const std::string& text) { return crlf(crlf(text)); }
std::string onShiftJisTerminal(const std::string& text) { return crlf(shiftJis(text)); }

void expectRawForKeys(const struct termios& settings) {
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(settings.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | IXON), 0u);
  EXPECT_EQ(settings.c_cc[VMIN], 1);
  EXPECT_EQ(settings.c_cc[VTIME], 0);
  EXPECT_EQ(settings.c_oflag & (OPOST | ONLCR), static_cast<tcflag_t>(OPOST | ONLCR));
}

// The entry, which the tool reads and edits itself: bytes as typed and
// unechoed, signals from the terminal's keys.
void expectEntryMode(const struct termios& settings) {
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), static_cast<tcflag_t>(ISIG));
  EXPECT_EQ(settings.c_iflag & (ICRNL | INLCR | IGNCR), 0u);
  EXPECT_EQ(settings.c_cc[VMIN], 1);
}

void expectLineMode(const struct termios& settings) {
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN),
            static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_EQ(settings.c_iflag & (ICRNL | IXON), static_cast<tcflag_t>(ICRNL | IXON));
}

TEST_F(DialogueOnATerminal, KeysAreRawAndUnechoedTheEntryIsAnEchoedLine) {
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

TEST_F(DialogueOnATerminal, TheCLocaleGetsShiftJis) {
  start("C");
  ASSERT_NE(expectScreen(onShiftJisTerminal(kReport48 + kYes)), std::string::npos);
  typeKeys(&session, "\r");
  EXPECT_EQ(waitForEnd(&session).signal, 0);
  expectLineMode(terminalSettings(session));
}

TEST_F(DialogueOnATerminal, AnEndedTerminalInputStopsAndGivesTheTerminalBack) {
  start("C");
  ASSERT_NE(expectScreen(onShiftJisTerminal(kReport48 + kYes)), std::string::npos);
  typeKeys(&session, " \r");
  ASSERT_NE(expectScreen(onShiftJisTerminal(kPrompts)), std::string::npos);
  typeKeys(&session, "\x04");  // end of input, in line mode
  const ToolRun& run = waitForEnd(&session);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find(onShiftJisTerminal(kPrompts + kStopped)), std::string::npos);
  EXPECT_FALSE(pathExists(directory + "/SONG.mml"));
  expectLineMode(terminalSettings(session));
}

// Waits a few seconds at most for a condition; false when it never held.
template <typename Condition>
bool eventually(Condition holds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The state letter of a process as the system shows it: 'T' when stopped.
char processState(pid_t process) {
  std::string stat = readFile("/proc/" + std::to_string(process) + "/stat");
  size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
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
    closeTerminal(&session);
    session = TerminalSession();
    TerminalStart how;
    how.prepare = c.prepare;
    start("C.UTF-8", how);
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

TEST_F(DialogueOnATerminal, AStopGivesTheTerminalBackUntilTheToolGoesOn) {
  TerminalStart asJob;
  asJob.asJob = true;
  start("C.UTF-8", asJob);
  ASSERT_NE(expectScreen(onUtf8Terminal(kReport48 + kYes)), std::string::npos);
  expectRawForKeys(terminalSettings(session));
  pid_t tool = toolProcess(&session);
  ASSERT_GT(tool, 0);

  kill(tool, SIGTSTP);
  ASSERT_TRUE(eventually([&] { return processState(tool) == 'T'; })) << processState(tool);
  // Stopped: the shell's line, echoed and edited, is back.
  struct termios stopped = terminalSettings(session);
  EXPECT_EQ(stopped.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));

  kill(tool, SIGCONT);
  EXPECT_TRUE(eventually([&] { return (terminalSettings(session).c_lflag & ICANON) == 0; }));
  expectRawForKeys(terminalSettings(session));

  typeKeys(&session, "\r");
  const ToolRun& run = waitForEnd(&session);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(pathExists(directory + "/SONG.mml"));
  expectLineMode(terminalSettings(session));
}

class SignalDuringTheChoice : public DialogueOnATerminal, public testing::WithParamInterface<int> {};

TEST_P(SignalDuringTheChoice, GivesTheTerminalBackThenEndsTheToolBySameSignal) {
  // An MML file of an earlier run must come through untouched.
  const std::string earlier = "P:T120 V100 @1;\r\nP:C D E ;";
  writeFile(directory + "/SONG.mml", earlier);
  start("C");
  ASSERT_NE(expectScreen(onShiftJisTerminal(kReport48 + kYes)), std::string::npos);
  expectRawForKeys(terminalSettings(session));
  kill(session.child, GetParam());
  const ToolRun& run = waitForEnd(&session);
  EXPECT_EQ(run.signal, GetParam());
  expectLineMode(terminalSettings(session));
  EXPECT_EQ(readFile(directory + "/SONG.mml"), earlier);
}

std::string signalName(const testing::TestParamInfo<int>& signal) {
  return signal.param == SIGTERM ? "Term" : signal.param == SIGHUP ? "Hangup" : "Interrupt";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringTheChoice, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         signalName);

}  // namespace
