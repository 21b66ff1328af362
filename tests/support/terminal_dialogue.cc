/*
 * Holds the expected texts, termios checks and fixture steps for testing a dialogue on a
 * pseudo-terminal. SetUp writes the song, start launches the tool on it, and TearDown closes
 * whatever was opened. The waits in between work on the fixture's one session, whose screen text
 * keeps growing, so start must come before them.
 */
#include "support/terminal_dialogue.h"

#include <unistd.h>

#include <cstring>

#include "support/sjis_text.h"

const char kDialogueSong[] = "Ray\n100 5 \n060 048\n062 048\n064 024\n065 072\n";

const std::string kReport48 =
    "４分音符の長さを  48としますと\nテンポはt= 125となります\n"
    "　　　全　音符は   0個です\n符点　２分音符は   0個です\n　　　２分音符は   0個です\n"
    "符点　４分音符は   1個です\n　　　４分音符は   2個です\n符点　８分音符は   0個です\n"
    "　　　８分音符は   1個です\n符点１６分音符は   0個です\n　　１６分音符は   0個です\n"
    "それ以下の音符は   0個です\n"
    "\nってことでよろしいですか？\nスペースとリターンできめてね？\n";
// The same four lengths read against a quarter of 96: both 48s count as eighths, 24 as a sixteenth
// and 72 as a dotted eighth. The tempo halves with it, 125 to 62, the fraction dropped.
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

std::string onUtf8Terminal(const std::string& text) { return crlf(crlf(text)); }
std::string onShiftJisTerminal(const std::string& text) { return crlf(shiftJis(text)); }

void expectRawForKeys(const struct termios& settings) {
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(settings.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | IXON), 0u);
  // A read blocks until one byte is there and then returns, with no timeout.
  EXPECT_EQ(settings.c_cc[VMIN], 1);
  EXPECT_EQ(settings.c_cc[VTIME], 0);
  EXPECT_EQ(settings.c_oflag & (OPOST | ONLCR), static_cast<tcflag_t>(OPOST | ONLCR));
}

void expectEntryMode(const struct termios& settings) {
  // Of the four flags only ISIG stays, so Ctrl-C still raises a signal although lines are neither
  // assembled nor echoed.
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), static_cast<tcflag_t>(ISIG));
  EXPECT_EQ(settings.c_iflag & (ICRNL | INLCR | IGNCR), 0u);
  EXPECT_EQ(settings.c_cc[VMIN], 1);
  EXPECT_EQ(settings.c_cc[VTIME], 0);
  EXPECT_EQ(settings.c_oflag & (OPOST | ONLCR), static_cast<tcflag_t>(OPOST | ONLCR));
}

void expectLineMode(const struct termios& settings) {
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN),
            static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_EQ(settings.c_iflag & (ICRNL | IXON), static_cast<tcflag_t>(ICRNL | IXON));
}

void expectSameSettings(const struct termios& expected, const struct termios& actual) {
  EXPECT_EQ(actual.c_iflag, expected.c_iflag);
  EXPECT_EQ(actual.c_oflag, expected.c_oflag);
  EXPECT_EQ(actual.c_cflag, expected.c_cflag);
  EXPECT_EQ(actual.c_lflag, expected.c_lflag);
  EXPECT_EQ(memcmp(actual.c_cc, expected.c_cc, sizeof actual.c_cc), 0);
}

char processState(pid_t process) {
  std::string stat = readFile("/proc/" + std::to_string(process) + "/stat");
  // The command name stands in parentheses and may itself hold spaces or ")", so the last ")" is
  // taken: in "7 (a) b) T 1" the state T is two characters behind it.
  size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

void DialogueOnATerminal::SetUp() {
  if (toolIsWindows()) GTEST_SKIP() << "terminals and signals are POSIX's";
  directory = temporary.path;
  writeFile(directory + "/SONG.ASC", kDialogueSong);
}

// Runs after a skipped SetUp too; child, job and descriptors are then still -1 and nothing is
// killed or closed.
void DialogueOnATerminal::TearDown() { closeTerminal(&session); }

void DialogueOnATerminal::start(const char* locale, const TerminalStart& how) {
  ASSERT_TRUE(startOnTerminal(&session, {"ray2mml", "SONG.ASC"}, directory, locale, how));
}

void DialogueOnATerminal::restart(const char* locale, const TerminalStart& how) {
  // Must come before the new session is assigned, which would lose the old process ids and
  // descriptors.
  closeTerminal(&session);
  session = TerminalSession();
  unlink((directory + "/SONG.mml").c_str());
  start(locale, how);
}

// Gives where the text begins, not where it ends; to wait for a later repeat, pass a from beyond
// that position.
size_t DialogueOnATerminal::expectScreen(const std::string& text, size_t from) {
  size_t found = waitForScreen(&session, text, from);
  EXPECT_NE(found, std::string::npos) << "waiting for:\n" << text << "\nscreen:\n" << session.screen;
  return found;
}

void DialogueOnATerminal::expectToolReads() {
  EXPECT_TRUE(waitUntilToolReads(&session)) << "screen:\n" << session.screen;
}
