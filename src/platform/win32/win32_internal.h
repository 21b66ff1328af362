// What the Windows side's files share among themselves.
#pragma once

#include <windows.h>

#include <cstddef>

#include "platform/byte_sink.h"

// The Japanese code page, whose Shift_JIS the converter's texts and a pipe's
// bytes are in, and under which a double-byte pair is one character of a path.
constexpr UINT kShiftJisCodePage = 932;

// ============================== Names (win32_wide.cc) ======================

// The longest path the wide calls take, in UTF-16 units with the zero.
constexpr size_t kWin32PathUnits = 32768;

// A name between the converter's UTF-8 and the system's UTF-16, zero-
// terminated; false when it does not fit in size. A lone surrogate passes
// both ways as the three bytes UTF-8 would give it.
bool win32TextOf(const wchar_t* wide, size_t units, char* out, size_t size);
bool win32WideOf(const char* text, size_t length, wchar_t* out, size_t size);
// True when the bytes are such UTF-8 throughout.
bool win32IsUtf8(const char* text, size_t length);
// The same, a character at a time, for the console.
void win32PutWideOf(const char* text, size_t length, void (*put)(const wchar_t* units, size_t count));

// Hands a UTF-8 text to sink in Shift_JIS, as a pipe or a file gets a name:
// each character that Shift_JIS holds only by a best fit, or not at all (a
// surrogate pair counted as one), as one "?".
bool win32PutShiftJis(const char* text, size_t length, ByteSink sink);

// The path in full as the wide calls take it, with the "\\?\" prefix that
// lifts MAX_PATH; false when it cannot be had.
bool win32FullPath(const char* path, wchar_t* out, size_t size);

// ============================== Handles ====================================

// Writes all bytes to a handle; false on a failure, GetLastError() telling
// why.
bool win32WriteAll(HANDLE handle, const char* bytes, size_t length);

// The reason for an MML name at which a directory stands: Windows has no
// words of its own for it (an application's code, bit 29 set), so it is
// told in POSIX's.
constexpr DWORD kIsADirectory = 0x20000000 | 21;

// The system's own words for an error code, on one line, in UTF-8.
void win32ErrorText(DWORD error, char* text, size_t size);

// The error code of the first failed write to standard output, or 0.
DWORD win32StandardOutputError();

// Look at what standard output and input are, a console or not; called by
// platformStart, and again by whoever replaces them.
void win32NoteStandardOutput();
void win32NoteStandardInput();

// The handle of the song that inputOpen opened, or INVALID_HANDLE_VALUE.
HANDLE win32InputHandle();

// True when both handles are on the same file, by its volume and index
// (win32_copy.cc).
bool win32SameFile(HANDLE a, HANDLE b);

// True when the system takes the path for a device (CON, AUX, PRN, NUL,
// COM1, LPT1, ... with whatever extension), which is neither a song nor a
// file to write.
bool win32NamesDevice(const char* path);

// ============================== Temporary files (win32_temporary.cc) =======

// The temporary files are platform.h's; these are theirs too.

// Between these two, a Ctrl+C, a Ctrl+Break or a closed console waits to
// end the process: for a file written in place, which is whole again at
// the second.
void win32HoldOffControlEvents();
void win32LetControlEventsIn();

// ============================== Failures (win32_process.cc) ================

// The song or the output file failed, as the system said with error; 0
// forgets an earlier one (the converter refused the file on its own). The
// name is kept, not copied, and shown whole: it must live until the exit.
void win32NoteFailure(const char* name, DWORD error);

// ============================== A console of its own (win32_own_console.cc)

// How the processes attached to the console are listed: the system's
// GetConsoleProcessList, or a stand-in.
using ConsoleProcessLister = DWORD(WINAPI*)(LPDWORD processes, DWORD room);

// True when the tool is the only process attached to its console, as when
// Explorer started it: that console closes with the tool.
bool win32ConsoleIsOwn(ConsoleProcessLister list);

// Says on a line of its own that a key closes the console, and waits for
// one key typed after that line; a key that only changes others does not
// count.
void win32SayAndWaitForAKey();

// On a console of its own, standard input and output on it, says so and
// waits (win32SayAndWaitForAKey), so that the user can read what was said
// before the window closes. Anywhere else it does nothing.
void win32WaitIfConsoleIsOwn();

// True for a key that only changes others (Shift, Ctrl, Alt, the locks).
bool win32IsModifierKey(WORD key);
