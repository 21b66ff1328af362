// Runs the built ray2mml as a separate process, for the tests that drive it
// from outside: standard input from a string, standard output caught whole.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ToolRun {
  int status = -1;      // exit status, or -1 when a signal ended it
  int signal = 0;       // the signal that ended it, or 0
  std::string output;   // standard output, byte for byte
  std::string errors;   // standard error
  bool timedOut = false;  // finishTool gave up waiting and killed it
};

// arguments[0] is the program's name as the tool sees it. The tool runs in
// directory (of any length), with the environment's LANG and LC_* replaced by C.
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& input,
                const std::string& directory);

// The tool under test is the one this build made, or ray2mml.exe under
// wine in the host build of the Windows tests. These two run one of them
// whatever is under test, for the tests that compare them.
ToolRun runPosixTool(const std::vector<std::string>& arguments, const std::string& input,
                     const std::string& directory);
ToolRun runWindowsTool(const std::vector<std::string>& arguments, const std::string& input,
                       const std::string& directory);

// ray2mml.exe as a user of another Windows would start it: the exe (the
// build's, or a copy beside a manifest), the locale that wine takes its
// code page from and where that locale is found (LANG, LOCPATH), each
// argument typed in UTF-8.
struct WindowsSetting {
  std::string exe;
  std::string lang;
  std::string localePath;
};
ToolRun runWindowsToolUnder(const WindowsSetting& setting, const std::vector<std::string>& arguments,
                            const std::string& input, const std::string& directory);

// The tool under test started as runTool starts it, without waiting for it:
// its standard input written and closed, in a process group of its own.
// With a wrapper (a command and its arguments, a tracer say), the POSIX tool
// is started by that command, its own path as its name.
struct StartedTool {
  pid_t child = -1;  // the tool, or the wrapper
  int output = -1;
  int errors = -1;
};
StartedTool startTool(const std::vector<std::string>& arguments, const std::string& input,
                      const std::string& directory, const std::vector<std::string>& wrapper = {});

// Gathers what a started tool writes until it ends, for at most the time
// given: then it is killed, with whatever it started, and timedOut is set.
ToolRun finishTool(StartedTool* tool, int milliseconds);

// Turns a child just forked, its standard streams set, into ray2mml.exe
// under wine with these arguments.
[[noreturn]] void execWindowsToolHere(const std::vector<std::string>& arguments);

// An argument as the Windows launcher takes it: form 'x' for bytes in
// Shift_JIS, 'u' for UTF-8, then the hex digits of the bytes.
std::string launcherArgument(char form, const std::string& bytes);

// True when ray2mml.exe is under test. What only POSIX has (pseudo-terminals,
// symbolic links, /dev/full, permissions, names that hold a backslash) is
// not tested then.
bool toolIsWindows();

// A directory of this machine as the tool under test writes it: "C:" on
// POSIX, "Z:" under wine (its drive for "/"), then the path with
// backslashes.
std::string toolDosPath(const std::string& path);

// From now on the tool runs as this user (for a root that tests what an
// ordinary user may not do), or as this process's own user for -1.
void runToolAsUser(int user);

// A temporary directory below which user may enter folders: $TMPDIR, /tmp
// or /var/tmp, the first whose every ancestor user can search; "" when
// there is none.
std::string baseEnterableBy(int user);

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool pathExists(const std::string& path);

// Every byte a descriptor gives until its end (or an error).
std::string drain(int descriptor);
