// Signals and stops while the built tool holds a pseudo-terminal for the
// choice or the entry: whatever ends or stops it, the terminal is left as
// the tool found it, and a tool that goes on shows where it waits.

#include <signal.h>
#include <string.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "support/run_tool.h"
#include "support/terminal_dialogue.h"
#include "support/terminal_session.h"

namespace {

// Every signal whose default ends the tool and that comes from outside.
const int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGUSR1,
                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

// The tool starts with each at its default, whatever the tests' own runner
// ignores (SIGPIPE, often).
void defaultEndingSignals() {
  for (int signalNumber : kEndingSignals) signal(signalNumber, SIG_DFL);
}

class SignalDuringTheDialogue : public DialogueOnATerminal,
                                public testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(SignalDuringTheDialogue, LeavesTheTerminalAsFoundAndEndsTheToolBySameSignal) {
  int signalNumber = std::get<0>(GetParam());
  bool atTheEntry = std::get<1>(GetParam());
  // An MML file of an earlier run must come through untouched.
  const std::string earlier = "P:T120 V100 @1;\r\nP:C D E ;";
  writeFile(directory + "/SONG.mml", earlier);
  TerminalStart how;
  how.prepare = defaultEndingSignals;
  start("C", how);
  ASSERT_NE(expectScreen(onShiftJisTerminal(kReport48 + kYes)), std::string::npos);
  expectToolReads();
  if (atTheEntry) {
    typeKeys(&session, " \r");
    ASSERT_NE(expectScreen(onShiftJisTerminal(kPrompts)), std::string::npos);
    expectToolReads();
    expectEntryMode(terminalSettings(session));
  } else {
    expectRawForKeys(terminalSettings(session));
  }
  kill(session.child, signalNumber);
  const ToolRun& run = waitForEnd(&session);
  EXPECT_EQ(run.signal, signalNumber);
  expectSameSettings(settingsFound(&session), terminalSettings(session));
  EXPECT_EQ(readFile(directory + "/SONG.mml"), earlier);
}

std::string signalCaseName(const testing::TestParamInfo<std::tuple<int, bool>>& info) {
  return std::string(sigabbrev_np(std::get<0>(info.param))) + (std::get<1>(info.param) ? "AtTheEntry" : "AtTheChoice");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringTheDialogue,
                         testing::Combine(testing::ValuesIn(kEndingSignals), testing::Bool()), signalCaseName);

// As under nohup: the tool leaves such a signal ignored.
TEST_F(DialogueOnATerminal, ASignalIgnoredAtTheStartStaysIgnored) {
  TerminalStart nohup;
  nohup.prepare = [] { signal(SIGHUP, SIG_IGN); };
  start("C", nohup);
  ASSERT_NE(expectScreen(onShiftJisTerminal(kReport48 + kYes)), std::string::npos);
  expectToolReads();
  kill(session.child, SIGHUP);
  expectToolReads();
  typeKeys(&session, "\r");
  EXPECT_EQ(waitForEnd(&session).status, 0);
  expectSameSettings(settingsFound(&session), terminalSettings(session));
}

TEST_F(DialogueOnATerminal, AFileSizeSignalIsIgnored) {
  start("C");
  ASSERT_NE(expectScreen(onShiftJisTerminal(kReport48 + kYes)), std::string::npos);
  expectToolReads();
  kill(session.child, SIGXFSZ);
  expectToolReads();
  typeKeys(&session, "\r");
  EXPECT_EQ(waitForEnd(&session).status, 0);
  expectSameSettings(settingsFound(&session), terminalSettings(session));
}

TEST_F(DialogueOnATerminal, AStopLendsTheTerminalBackAndTheChoiceIsShownAgain) {
  struct Case {
    const char* what;
    std::string keysBefore;  // typed before the stop
    std::string shownAfter;  // what the tool shows first when it goes on
    std::string keysAfter;   // typed then, to end with status 0
  } cases[] = {
      {"on yes", "", kYes, "\r"},
      {"on no", " ", kNo, " \r"},
      // The entry is not drawn again; what is typed next is echoed.
      {"at the entry", " \r", "96\r\n", "96\r\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalStart asJob;
    asJob.asJob = true;
    restart("C.UTF-8", asJob);
    ASSERT_NE(expectScreen(onUtf8Terminal(kReport48 + kYes)), std::string::npos);
    pid_t tool = toolProcess(&session);
    ASSERT_GT(tool, 0);
    expectToolReads();
    size_t before = session.screen.size();
    typeKeys(&session, c.keysBefore);
    if (!c.keysBefore.empty()) {
      ASSERT_NE(expectScreen(c.keysBefore == " " ? kNo : onUtf8Terminal(kPrompts), before), std::string::npos);
    }
    expectToolReads();
    struct termios taken = terminalSettings(session);

    kill(tool, SIGTSTP);
    ASSERT_TRUE(eventually([&] { return processState(tool) == 'T'; })) << processState(tool);
    // Stopped: the shell's line, echoed and edited, is back.
    expectSameSettings(settingsFound(&session), terminalSettings(session));

    size_t stopped = session.screen.size();
    kill(tool, SIGCONT);
    ASSERT_TRUE(eventually([&] { return (terminalSettings(session).c_lflag & ICANON) == 0; }));
    expectSameSettings(taken, terminalSettings(session));
    if (c.shownAfter != "96\r\n") {
      ASSERT_NE(expectScreen(c.shownAfter, stopped), std::string::npos);
    }

    typeKeys(&session, c.keysAfter);
    const ToolRun& run = waitForEnd(&session);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.substr(stopped, c.shownAfter.size()), c.shownAfter);
    EXPECT_TRUE(pathExists(directory + "/SONG.mml"));
    expectSameSettings(settingsFound(&session), terminalSettings(session));
  }
}

}  // namespace
