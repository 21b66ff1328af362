// A console of the tool's own. Started from Explorer, or with a song
// dropped onto the exe, the tool is the only process attached to a console
// that Windows made for it and closes as soon as it ends, before anybody
// could read the result. There the tool waits for one key at the very end,
// after its last message. From a command prompt, a script or a pipe nothing
// changes: the console is shared, or there is none.

#include <windows.h>

#include "platform/win32/win32_internal.h"

namespace {

const wchar_t kPressAnyKey[] = L"何かキーを押すと閉じます / Press any key to close\r\n";

bool isConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// Under wine a program started from a Unix terminal is alone on the console
// that wine makes of that terminal, which stays open after it ends. A
// console window of wine's own cannot be told apart from that, so under
// wine the tool never waits.
bool runsUnderWine() {
  HMODULE system = GetModuleHandleW(L"ntdll.dll");
  return system != nullptr && GetProcAddress(system, "wine_get_version") != nullptr;
}

void waitForAKey(HANDLE input) {
  DWORD mode = 0;
  GetConsoleMode(input, &mode);
  // Keys typed before the message do not count; one key, unechoed.
  FlushConsoleInputBuffer(input);
  SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got)) break;
    if (got == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !win32IsModifierKey(record.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  SetConsoleMode(input, mode);
}

}  // namespace

bool win32ConsoleIsOwn(ConsoleProcessLister list) {
  DWORD processes[2];
  return list(processes, 2) == 1;
}

void win32SayAndWaitForAKey() {
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), kPressAnyKey, sizeof kPressAnyKey / sizeof kPressAnyKey[0] - 1,
                &written, nullptr);
  waitForAKey(GetStdHandle(STD_INPUT_HANDLE));
}

void win32WaitIfConsoleIsOwn() {
  if (!isConsole(STD_OUTPUT_HANDLE) || !isConsole(STD_INPUT_HANDLE)) return;
  if (!win32ConsoleIsOwn(GetConsoleProcessList) || runsUnderWine()) return;
  win32SayAndWaitForAKey();
}
