// What the tests of the dialogue on a pseudo-terminal share: a song whose
// estimate is 48, the texts that the tool shows for it, the settings that
// a terminal is in at each step, and a fixture that runs the tool on a
// terminal of its own.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/run_tool.h"
#include "support/temporary_directory.h"
#include "support/terminal_session.h"

// Quarters, an eighth and a dotted quarter of a 48-tick quarter.
extern const char kDialogueSong[];

// The report and question for q = 48 and q = 96 on that song, the prompts
// of the entry, the words at an ended input, the two choice texts: in
// UTF-8, with "\n" line ends, as the sources say them.
extern const std::string kReport48;
extern const std::string kReport96;
extern const std::string kPrompts;
extern const std::string kStopped;
extern const std::string kYes;
extern const std::string kNo;

// The converter's text as a terminal shows it: CR LF from the tool, and the
// terminal's own output processing adds a CR before each LF.
std::string onUtf8Terminal(const std::string& text);
std::string onShiftJisTerminal(const std::string& text);

// The keys of a choice: raw.
void expectRawForKeys(const struct termios& settings);
// The entry, which the tool reads and edits itself: bytes as typed and
// unechoed, signals from the terminal's keys.
void expectEntryMode(const struct termios& settings);
// The terminal's own line, as a new terminal has it.
void expectLineMode(const struct termios& settings);
// Every flag and every key of the two alike.
void expectSameSettings(const struct termios& expected, const struct termios& actual);

// The state letter of a process as the system shows it: 'T' when stopped.
char processState(pid_t process);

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

// The tool on SONG.ASC (the song above) in a directory of its own, on a
// terminal of its own; skipped for the Windows tool. A restart keeps the
// directory and drops the MML file of the run before.
class DialogueOnATerminal : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void start(const char* locale, const TerminalStart& how = TerminalStart());
  // Ends the session so far, for the next case of a table.
  void restart(const char* locale, const TerminalStart& how = TerminalStart());

  // Waits for text; fails the test with the screen so far when it does not come.
  size_t expectScreen(const std::string& text, size_t from = 0);

  // Waits until the tool reads the keys typed so far; fails the test else.
  void expectToolReads();

  TemporaryDirectory temporary;
  std::string directory;
  TerminalSession session;
};
