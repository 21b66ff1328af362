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

// True when the system takes the path for a device (CON, AUX, PRN, NUL,
// COM1, LPT1, ... with whatever extension), which is neither a song nor a
// file to write.
bool win32NamesDevice(const char* path);

// ============================== Temporary files (win32_temporary.cc) =======

enum TemporarySlot { kCopyTemporary, kMmlTemporary, kTemporarySlotCount };

// A new temporary file beside destination, held in slot: removed by
// win32RemoveTemporary, or by the system as the process ends after a
// Ctrl+C, a Ctrl+Break or a closed console. INVALID_HANDLE_VALUE with
// GetLastError() set on failure.
HANDLE win32CreateTemporary(int slot, const char* destination);
// Renames the slot's file, closed, to destination, replacing an existing
// file or never; false with GetLastError() set, the file still held.
bool win32PutTemporaryInPlace(int slot, const char* destination, bool replace);
void win32RemoveTemporary(int slot);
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
// The converter refused the file for a reason of its own, which the line
// gives in place of the system's.
void win32NoteRefusal(const char* name, const char* reason);
