// The console's output on Windows.
//
// Standard output is written with WriteFile or WriteConsoleW, never through
// the C library, so no carriage return is ever added to what the converter
// writes. A pipe or a file gets the bytes that POSIX gives it: the own texts
// in the Shift_JIS that the build made of them, the values as their own
// bytes, every line feed as CR LF. A console gets UTF-16, so that the texts
// show whatever its code page: the own texts from their UTF-8 form, the
// values taken as Shift_JIS (code page 932), their control characters shown
// as "?" (terminal_safe_name.h). That turning into UTF-16 is only for
// showing them; no text is converted to Shift_JIS here.
//
// Parts: standard output as bytes, standard output to a console, shared with
// the other files, the seam.

#include <windows.h>

#include "platform/line_ending.h"
#include "platform/platform.h"
#include "platform/terminal_safe_name.h"
#include "platform/win32_internal.h"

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

void putBytes(const char* bytes, size_t length) { crlfPut(&standardOutput, bytes, length); }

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

void putWide(const wchar_t* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    // Room for two units, so that a CR LF pair is never split.
    if (wideUsed + 2 > sizeof wideText / sizeof wideText[0]) handOverWide();
    if (text[i] == L'\n') wideText[wideUsed++] = L'\r';
    wideText[wideUsed++] = text[i];
  }
}

// The length of the character that begins at bytes[0], in its code page.
size_t characterLength(const unsigned char* bytes, size_t left, UINT codePage) {
  size_t length = 1;
  if (codePage == CP_UTF8) {
    if (bytes[0] >= 0xF0) {
      length = 4;
    } else if (bytes[0] >= 0xE0) {
      length = 3;
    } else if (bytes[0] >= 0xC0) {
      length = 2;
    }
  } else if (IsDBCSLeadByteEx(codePage, bytes[0])) {
    length = 2;
  }
  return length <= left ? length : left;
}

// Converts in pieces that never split a character; a byte that is no
// character of the code page shows as the replacement character.
void putConverted(const char* bytes, size_t length, UINT codePage) {
  const unsigned char* unsignedBytes = reinterpret_cast<const unsigned char*>(bytes);
  size_t at = 0;
  while (at < length) {
    size_t piece = 0;
    while (at + piece < length && piece < 256) {
      piece += characterLength(unsignedBytes + at + piece, length - at - piece, codePage);
    }
    wchar_t wide[512];
    int units = MultiByteToWideChar(codePage, 0, bytes + at, static_cast<int>(piece), wide,
                                    sizeof wide / sizeof wide[0]);
    if (units > 0) putWide(wide, static_cast<size_t>(units));
    at += piece;
  }
}

bool putShiftJisValue(const char* bytes, size_t length) {
  putConverted(bytes, length, kShiftJisCodePage);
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
  if (outputIsConsole && ownText) {
    putConverted(bytes, length, CP_UTF8);
  } else if (outputIsConsole) {
    putTerminalSafeName(bytes, length, false, putShiftJisValue);
  } else {
    putBytes(bytes, length);
  }
}

bool consoleFlush() {
  if (wideUsed > 0) handOverWide();
  bool flushed = crlfFlush(&standardOutput);
  return flushed && !wideFailed;
}
