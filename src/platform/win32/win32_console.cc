// The console's output on Windows.
//
// Standard output is written with WriteFile or WriteConsoleW, never through
// the C library, so no carriage return is ever added to what the converter
// writes. A pipe or a file gets the bytes that POSIX gives it: the own texts
// in the Shift_JIS that the build made of them, every line feed as CR LF.
// The values put into a message are names, carried in UTF-8: a pipe gets
// them in Shift_JIS, each character it cannot hold as "?"
// (win32PutShiftJis), whatever the code page. A console gets UTF-16, so
// that the texts show whatever its code page: the own texts from their
// UTF-8 form, the names as typed, their control characters shown as "?"
// (terminal_safe_name.h). Bytes that are no UTF-8 are taken as the
// Shift_JIS of the converter's home system: a pipe gets them as they are,
// a console shows them through code page 932.
//
// Parts: standard output as bytes, standard output to a console, shared with
// the other files, the seam.

#include <windows.h>

#include "platform/line_ending.h"
#include "platform/platform.h"
#include "platform/terminal_safe_name.h"
#include "platform/win32/win32_internal.h"

namespace {

bool outputIsConsole = false;
DWORD standardOutputError = 0;

void noteOutputFailure() {
  if (standardOutputError == 0) standardOutputError = GetLastError();
}

// ============================== Standard output as bytes ===================

bool writeStandardOutput(const char* bytes, size_t length) {
  if (win32WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes, length)) return true;
  noteOutputFailure();
  return false;
}

CrLfBuffer standardOutput = {{}, 0, writeStandardOutput, false};

bool putBytes(const char* bytes, size_t length) {
  crlfPut(&standardOutput, bytes, length);
  return true;
}

// ============================== Standard output to a console ===============

wchar_t wideText[2048];
size_t wideUsed = 0;
bool wideFailed = false;

void handOverWide() {
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  size_t done = 0;
  while (done < wideUsed && !wideFailed) {
    DWORD written = 0;
    if (!WriteConsoleW(console, wideText + done, static_cast<DWORD>(wideUsed - done), &written, nullptr) ||
        written == 0) {
      noteOutputFailure();
      wideFailed = true;
    }
    done += written;
  }
  wideUsed = 0;
}

// One character, one UTF-16 unit or a surrogate pair: it never waits for
// the next piece half-written, and neither does a CR LF pair.
void putWide(const wchar_t* text, size_t length) {
  if (wideUsed + 2 * length > sizeof wideText / sizeof wideText[0]) handOverWide();
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == L'\n') wideText[wideUsed++] = L'\r';
    wideText[wideUsed++] = text[i];
  }
}

bool putWideValue(const char* bytes, size_t length) {
  win32PutWideOf(bytes, length, putWide);
  return true;
}

// Converts in pieces that never split a character; a byte that is no
// character of the code page shows as the replacement character.
bool putShiftJisValue(const char* bytes, size_t length) {
  size_t at = 0;
  while (at < length) {
    size_t piece = 0;
    while (at + piece < length && piece < 256) {
      bool pair = IsDBCSLeadByteEx(kShiftJisCodePage, static_cast<unsigned char>(bytes[at + piece]));
      piece += pair && at + piece + 1 < length ? 2 : 1;
    }
    wchar_t wide[512];
    int units = MultiByteToWideChar(kShiftJisCodePage, 0, bytes + at, static_cast<int>(piece), wide,
                                    sizeof wide / sizeof wide[0]);
    for (int i = 0; i < units; ++i) putWide(wide + i, 1);
    at += piece;
  }
  return true;
}

}  // namespace

// ============================== Shared with the other files ================

DWORD win32StandardOutputError() { return standardOutputError; }

void win32NoteStandardOutput() {
  DWORD mode = 0;
  outputIsConsole = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

// ============================== The seam ===================================

bool consoleTakesUtf8() { return outputIsConsole; }

void consoleWrite(const char* bytes, size_t length, bool ownText) {
  bool utf8 = ownText || win32IsUtf8(bytes, length);
  if (outputIsConsole && ownText) {
    win32PutWideOf(bytes, length, putWide);
  } else if (outputIsConsole) {
    putTerminalSafeName(bytes, length, utf8, utf8 ? putWideValue : putShiftJisValue);
  } else if (ownText || !utf8) {
    putBytes(bytes, length);
  } else {
    win32PutShiftJis(bytes, length, putBytes);
  }
}

bool consoleFlush() {
  if (wideUsed > 0) handOverWide();
  bool flushed = crlfFlush(&standardOutput);
  return flushed && !wideFailed;
}
