// Whether the console is the tool's own, the one decision behind the wait
// for a key at the end: only a console that nothing else is attached to
// closes with the tool. Wine gives a console on a terminal, which stays
// open, so the system's list is stood in for here.

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_internal.h"

namespace {

DWORD listed = 0;  // what the stand-in reports

DWORD WINAPI standIn(LPDWORD processes, DWORD room) {
  for (DWORD i = 0; i < listed && i < room; ++i) processes[i] = 100 + i;
  return listed;
}

TEST(Win32OwnConsole, OnlyAConsoleWithNoOtherProcessIsTheToolsOwn) {
  struct Case {
    const char* what;
    DWORD processes;
    bool own;
  } cases[] = {
      {"started from Explorer, or a song dropped onto the exe", 1, true},
      {"from a command prompt, beside its cmd.exe", 2, false},
      {"from a script, with more processes than the list has room for", 5, false},
      {"no console at all: the list fails", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    listed = c.processes;
    EXPECT_EQ(win32ConsoleIsOwn(standIn), c.own);
  }
}

}  // namespace
