// What the Windows side's files share among themselves.
#pragma once

#include <windows.h>

#include <cstddef>

// The Japanese code page, whose Shift_JIS the converter's texts and a pipe's
// bytes are in, and under which a double-byte pair is one character of a path.
constexpr UINT kShiftJisCodePage = 932;

// Writes all bytes to a handle; false on a failure, GetLastError() telling
// why.
bool win32WriteAll(HANDLE handle, const char* bytes, size_t length);

// The system's own words for an error code, on one line.
void win32ErrorText(DWORD error, char* text, size_t size);

// The error code of the first failed write to standard output, or 0.
DWORD win32StandardOutputError();

// Look at what standard output and input are, a console or not; called by
// platformStart, and again by whoever replaces them.
void win32NoteStandardOutput();
void win32NoteStandardInput();

// The handle of the song that inputOpen opened, or INVALID_HANDLE_VALUE.
HANDLE win32InputHandle();
