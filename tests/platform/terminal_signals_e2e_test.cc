// Signals and stops while the built tool holds a pseudo-terminal for the
// choice or the entry: whatever ends or stops it, the terminal is left as
// the tool found it, and a tool that goes on shows where it waits.

#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "support/run_tool.h"
#include "support/terminal_dialogue.h"
#include "support/terminal_session.h"

namespace {

// Signals whose default ends the tool: from a user, a shell, a timer, a
// limit, the power supply, an asynchronous file, the program itself, and
// the real-time ones at both ends and between. The faults stand for
// themselves with SIGILL, which no sanitizer takes over.
const int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGPIPE,  SIGUSR1,      SIGUSR2,
                              SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,   SIGIO,        SIGSTKFLT,
                              SIGSYS,  SIGTRAP,   SIGABRT, SIGILL,  SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};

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

std::string signalName(int signalNumber) {
  const char* name = sigabbrev_np(signalNumber);
  return name != nullptr ? name : "RT" + std::to_string(signalNumber - SIGRTMIN);
}

std::string signalCaseName(const testing::TestParamInfo<std::tuple<int, bool>>& info) {
  return signalName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "AtTheEntry" : "AtTheChoice");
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

pid_t foregroundGroup(const TerminalSession& session) {
  pid_t group = -1;
  return ioctl(session.master, TIOCGPGRP, &group) == 0 ? group : -1;
}

// What a shell's own line editor sets while the job is stopped or in the
// background: the terminal is the shell's then.
struct termios shellsOwnSettings(const struct termios& found) {
  struct termios settings = found;
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// What kill %1 does to a job out of the foreground, while the shell's line
// editor has its own settings on the terminal: the signal, then SIGCONT.
// The tool ends by the signal at once and leaves those settings alone.
void expectKillToEndTheJob(TerminalSession* session, pid_t tool, int signalNumber) {
  struct termios shells = shellsOwnSettings(settingsFound(session));
  ASSERT_EQ(tcsetattr(session->slave, TCSANOW, &shells), 0);
  kill(tool, signalNumber);
  kill(tool, SIGCONT);
  const ToolRun& run = waitForEnd(session);
  EXPECT_EQ(run.signal, signalNumber) << "status " << run.status << ", state " << processState(tool);
  expectSameSettings(shells, terminalSettings(*session));
}

// A kill %1 of a stopped job: SIGTERM, then SIGCONT, with the terminal the
// shell's. The tool ends by the signal at once, and leaves the shell's
// settings alone, whether it lent the terminal back at the stop (SIGTSTP)
// or could not (SIGSTOP, SIGTTOU).
TEST_F(DialogueOnATerminal, AStoppedJobThatIsKilledEndsByTheSignal) {
  struct Case {
    const char* what;
    int stop;
    bool atTheEntry;
  } cases[] = {
      {"SIGTSTP at the choice", SIGTSTP, false},
      {"SIGTSTP at the entry", SIGTSTP, true},
      {"SIGSTOP at the choice", SIGSTOP, false},
      {"SIGTTOU at the entry", SIGTTOU, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalStart asJob;
    asJob.asJob = true;
    asJob.shellTakesTerminalOnStop = true;
    asJob.prepare = [] { signal(SIGTERM, SIG_DFL); };
    restart("C", asJob);
    ASSERT_NE(expectScreen(onShiftJisTerminal(kReport48 + kYes)), std::string::npos);
    pid_t tool = toolProcess(&session);
    ASSERT_GT(tool, 0);
    expectToolReads();
    if (c.atTheEntry) {
      typeKeys(&session, " \r");
      ASSERT_NE(expectScreen(onShiftJisTerminal(kPrompts)), std::string::npos);
      expectToolReads();
    }
    kill(tool, c.stop);
    ASSERT_TRUE(eventually([&] { return processState(tool) == 'T'; })) << processState(tool);
    ASSERT_TRUE(eventually([&] { return foregroundGroup(session) == session.child; }));
    expectKillToEndTheJob(&session, tool, SIGTERM);
    EXPECT_FALSE(pathExists(directory + "/SONG.mml"));
  }
}

// ray2mml SONG.ASC & and then kill %1: in the background the tool never
// touches the terminal, stops when it would read it, and a kill ends it.
TEST_F(DialogueOnATerminal, ABackgroundJobThatIsKilledEndsAtOnceAndLeavesTheTerminalAlone) {
  for (int signalNumber : {SIGTERM, SIGHUP, SIGRTMIN}) {
    SCOPED_TRACE(signalName(signalNumber));
    TerminalStart inBackground;
    inBackground.asJob = true;
    inBackground.inBackground = true;
    inBackground.prepare = defaultEndingSignals;
    restart("C", inBackground);
    ASSERT_NE(expectScreen(onShiftJisTerminal(kReport48 + kYes)), std::string::npos);
    pid_t tool = toolProcess(&session);
    ASSERT_GT(tool, 0);
    ASSERT_TRUE(eventually([&] { return processState(tool) == 'T'; })) << processState(tool);
    expectKillToEndTheJob(&session, tool, signalNumber);
  }
}

// ray2mml SONG.ASC & and then fg: the terminal is taken once the tool is
// in the foreground, with the settings it has then (the shell's line
// editor had its own while the tool started), and given those back.
TEST_F(DialogueOnATerminal, ABackgroundJobTakesTheTerminalOnceInTheForeground) {
  TerminalStart inBackground;
  inBackground.asJob = true;
  inBackground.inBackground = true;
  inBackground.shellTakesTerminalOnStop = true;
  inBackground.prepare = [] {
    struct termios settings = {};
    tcgetattr(0, &settings);
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tcsetattr(0, TCSANOW, &settings);
  };
  start("C", inBackground);
  ASSERT_NE(expectScreen(onShiftJisTerminal(kReport48 + kYes)), std::string::npos);
  pid_t tool = toolProcess(&session);
  ASSERT_GT(tool, 0);
  ASSERT_TRUE(eventually([&] { return processState(tool) == 'T'; })) << processState(tool);
  ASSERT_TRUE(eventually([&] { return foregroundGroup(session) == session.child; }));
  expectSameSettings(settingsFound(&session), terminalSettings(session));
  // fg: the shell puts the terminal's own settings back first.
  struct termios own = settingsFound(&session);
  own.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(session.slave, TCSANOW, &own), 0);

  size_t stopped = session.screen.size();
  bringToForeground(&session);
  ASSERT_NE(expectScreen(onShiftJisTerminal(kYes), stopped), std::string::npos);
  expectToolReads();
  expectRawForKeys(terminalSettings(session));
  typeKeys(&session, "\r");
  const ToolRun& run = waitForEnd(&session);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(pathExists(directory + "/SONG.mml"));
  expectSameSettings(own, terminalSettings(session));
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
