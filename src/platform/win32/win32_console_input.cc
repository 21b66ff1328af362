// The console's input on Windows.
//
// From a console, the keys of a choice are read as key events, with echo,
// line input and Ctrl+C processing off for the whole choice, and a line is
// read with the console's own echo and editing. From a pipe or a file, bytes
// are read one at a time as they come, as on POSIX.
//
// Parts: keys from a console, a line from a console, standard input as
// bytes, the seam.

#include <windows.h>

#include "platform/line_reading.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

bool inputIsConsole = false;

// ============================== Keys from a console ========================

DWORD savedInputMode = 0;
volatile LONG keysRaw = 0;

// The keys of one key press, still to be handed out, and how many times the
// press repeats.
unsigned char pendingKey[4];
int pendingLength = 0;
int pendingNext = 0;
int pendingRepeats = 0;

void restoreInputMode() {
  if (InterlockedExchange(&keysRaw, 0) != 0) SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), savedInputMode);
}

// Ctrl+Break and a closed console window end the process even during a
// choice: the console gets its own settings back first, and the system's
// handler then ends the process as it would have.
//
// A console program has no counterpart of a stop and a continue (SIGTSTP,
// SIGCONT) to answer: the control events are Ctrl+C, Ctrl+Break, close,
// logoff and shutdown, Ctrl+Z is only a key, and a process that a tool
// suspends from outside is not told, before or after. So nothing is done
// for a stop here: the console keeps the choice's mode while such a
// process is suspended, and the choice goes on where it was.
BOOL WINAPI restoreOnControlEvent(DWORD) {
  restoreInputMode();
  return FALSE;
}

// The bytes of a key press as the converter's home system delivers them:
// the character in Shift_JIS (one byte, or two for a double-byte one), or a
// zero byte and the key's scan code for a key without character, such as a
// cursor or function key. A key that only changes others gives nothing.
int keyBytes(const KEY_EVENT_RECORD& key, unsigned char* bytes) {
  if (!key.bKeyDown) return 0;
  wchar_t character = key.uChar.UnicodeChar;
  if (character != 0) {
    char converted[4];
    BOOL usedDefault = FALSE;
    int length = WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, &character, 1, converted,
                                     sizeof converted, nullptr, &usedDefault);
    if (length <= 0) {
      converted[0] = '?';
      length = 1;
    }
    for (int i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(converted[i]);
    return length;
  }
  if (win32IsModifierKey(key.wVirtualKeyCode)) return 0;
  bytes[0] = 0;
  bytes[1] = static_cast<unsigned char>(key.wVirtualScanCode & 0xFF);
  return 2;
}

int readConsoleKey() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  while (pendingNext == pendingLength && pendingRepeats == 0) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got)) return -1;
    if (got == 0 || record.EventType != KEY_EVENT) continue;
    pendingLength = keyBytes(record.Event.KeyEvent, pendingKey);
    pendingNext = 0;
    WORD repeats = record.Event.KeyEvent.wRepeatCount;
    pendingRepeats = pendingLength > 0 && repeats > 1 ? repeats - 1 : 0;
  }
  if (pendingNext == pendingLength) {
    --pendingRepeats;
    pendingNext = 0;
  }
  return pendingKey[pendingNext++];
}

// ============================== A line from a console ======================

// A line from the console, read in its own mode: the console echoes and
// edits it, and hands it over as UTF-16 up to CR LF. The characters are
// stored in Shift_JIS. A line that begins with Ctrl+Z is the end of the
// input, as the console's own programs take it.
constexpr wchar_t kEndOfInputKey = 0x1A;

int readConsoleLine(char* buffer, int size) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  int stored = 0;
  bool anyCharacter = false;
  for (;;) {
    wchar_t piece[128];
    DWORD got = 0;
    if (!ReadConsoleW(input, piece, sizeof piece / sizeof piece[0], &got, nullptr) || got == 0) {
      if (!anyCharacter) return -1;
      break;
    }
    for (DWORD i = 0; i < got; ++i) {
      if (!anyCharacter && piece[i] == kEndOfInputKey) return -1;
      anyCharacter = true;
      if (piece[i] == L'\n') {
        buffer[stored] = '\0';
        return stored;
      }
      if (piece[i] == L'\r') continue;
      char converted[4];
      int length = WideCharToMultiByte(kShiftJisCodePage, 0, piece + i, 1, converted, sizeof converted,
                                       nullptr, nullptr);
      for (int k = 0; k < length; ++k) {
        if (stored < size - 1) buffer[stored++] = converted[k];
      }
    }
  }
  buffer[stored] = '\0';
  return stored;
}

// ============================== Standard input as bytes ====================

int readByte() {
  unsigned char byte;
  DWORD got = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) || got != 1) return -1;
  return byte;
}

}  // namespace

bool win32IsModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

void win32NoteStandardInput() {
  DWORD mode = 0;
  inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// ============================== The seam ===================================

void consoleBeginKeys() {
  if (keysRaw || !inputIsConsole) return;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!GetConsoleMode(input, &savedInputMode)) return;
  // Return arrives as 13 and Ctrl+C as 3; nothing is echoed.
  DWORD raw = savedInputMode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  SetConsoleCtrlHandler(restoreOnControlEvent, TRUE);
  InterlockedExchange(&keysRaw, 1);
  if (!SetConsoleMode(input, raw)) {
    InterlockedExchange(&keysRaw, 0);
    SetConsoleCtrlHandler(restoreOnControlEvent, FALSE);
  }
}

void consoleEndKeys() {
  if (!keysRaw) return;
  restoreInputMode();
  SetConsoleCtrlHandler(restoreOnControlEvent, FALSE);
}

int consoleReadKey() {
  consoleFlush();
  return inputIsConsole ? readConsoleKey() : readByte();
}

int consoleReadLine(char* buffer, int size) {
  consoleFlush();
  return inputIsConsole ? readConsoleLine(buffer, size) : readLineBytes(readByte, buffer, size);
}
