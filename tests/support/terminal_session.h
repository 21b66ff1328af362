// Runs the built ray2mml on a pseudo-terminal of its own, for the tests of
// the console as a user meets it: keys typed into the terminal, the screen's
// bytes read back, the terminal's settings looked at from outside.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

#include "support/run_tool.h"

struct TerminalSession {
  pid_t child = -1;    // the tool, or the parent of its job
  pid_t job = -1;      // the tool started as a job, once seen
  bool startedInBackground = false;
  int master = -1;
  int slave = -1;      // kept open, so the settings outlive the tool
  std::string screen;  // every byte the terminal has shown so far
  bool piping = false;  // standard output is a pipe
  int output = -1;     // that pipe, until its end
  std::string piped;   // every byte it has given so far
  int foundPipe = -1;  // where the child tells the settings it left
  bool foundRead = false;
  struct termios found = {};
  bool ended = false;
  ToolRun result;
};

// What a test may arrange before the tool starts.
struct TerminalStart {
  // Runs in the child on the terminal just before the tool starts, to leave
  // the terminal or standard input as another program might have.
  void (*prepare)() = nullptr;
  // Starts the tool as a job-controlling shell does: in a process group of
  // its own, the terminal's foreground, under a parent in the terminal's
  // session that waits for it. Only then does a stop really stop it; a stop
  // of the session's leader itself is dropped, as nobody could continue it.
  bool asJob = false;
  // With asJob: the job starts in the background, as "&" starts it; the
  // terminal's foreground stays with its parent.
  bool inBackground = false;
  // With asJob: when the job stops, its parent takes the terminal's
  // foreground back, as a shell does; the job goes on in the background
  // then, unless brought back.
  bool shellTakesTerminalOnStop = false;
  // Standard output to a pipe rather than the terminal; standard input and
  // error stay on it.
  bool outputToPipe = false;
};

// Starts the tool in directory on a new terminal with LANG set to locale
// (LC_ALL, LC_CTYPE and LANGUAGE unset). False when no terminal could be made.
bool startOnTerminal(TerminalSession* session, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::string& locale,
                     const TerminalStart& start = TerminalStart());

// The tool's own process: the child, or the job once it is the terminal's
// foreground, or has started in the background (waited for a few seconds
// at most); -1 when it does not show.
pid_t toolProcess(TerminalSession* session);

// Reads what the terminal shows until text appears at or after from, for at
// most a few seconds. Gives the position where it begins, or npos.
size_t waitForScreen(TerminalSession* session, const std::string& text, size_t from = 0);

// Types the bytes as they are, all at once.
void typeKeys(TerminalSession* session, const std::string& keys);

// Waits until the tool waits for standard input and every key typed so far
// is read (a few seconds at most); false when it does not come to that.
bool waitUntilToolReads(TerminalSession* session);

// With asJob: what fg does in a shell. The job's parent makes it the
// terminal's foreground and continues it.
void bringToForeground(TerminalSession* session);

bool stillRunning(TerminalSession* session);

// Waits for the tool to end, reading the screen meanwhile; result holds its
// status or signal and the whole screen, or all of standard output when
// that is a pipe.
const ToolRun& waitForEnd(TerminalSession* session);

// The terminal's current settings.
struct termios terminalSettings(const TerminalSession& session);

// The terminal's settings as the tool found them: after prepare, before the
// tool ran.
const struct termios& settingsFound(TerminalSession* session);

// Kills a tool still running and closes the terminal.
void closeTerminal(TerminalSession* session);
