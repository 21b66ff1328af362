// The one seam between the converter and the system it runs on.
//
// Every stage, and the text layer (platform/text/), reaches the console, the
// files, the directory services and the copy only through these procedures.
// Each build links exactly one side:
//
//   POSIX          posix_process.cc, posix_signals.cc, posix_console.cc,
//                  posix_locale.cc, posix_terminal.cc, posix_line_editor.cc,
//                  posix_files.cc, posix_directory.cc, posix_copy.cc and
//                  posix_write.cc, which share posix_internal.h.
//   Windows        win32_process.cc, win32_console.cc, win32_console_input.cc,
//                  win32_files.cc, win32_directory.cc, win32_copy.cc and
//                  win32_write.cc, which share win32_internal.h.
//   The page       web_process.cc and web_console.cc, its own process and
//                  terminal, with the POSIX side's posix_files.cc,
//                  posix_directory.cc, posix_copy.cc and posix_write.cc on
//                  emscripten's in-memory file system.
//   The tests      the memory platform, tests/support/memory_platform/, which
//                  plays either system (the ray2mml_fake target, also linked
//                  by the fuzzers and the benchmarks).
//
// What the sides share lives beside them and is built into the core:
// line_ending (CR LF output buffers), line_reading (a typed line from a
// byte source), terminal_safe_name (a name as a terminal may be shown it)
// and process_exit (the end of a run: streams flushed and closed, and the
// status that a failed standard output turns into 2).
//
// Sections: process, console, input file, output file, path rules,
// directory services, copy.
#pragma once

#include <cstddef>
#include <cstdint>

// ============================== Process ====================================

// Called once before anything else: makes sure that standard input, output
// and error are open, so that no file the converter opens can take their
// place.
void platformStart();

// Flushes standard output and the output file, gives the terminal back its
// own settings, and ends the process. A status of 0 becomes 2 when standard
// output could not be written: nobody read what the converter said then.
[[noreturn]] void platformExit(int status);

// ============================== Console ====================================

// True when the converter's own texts go to standard output in UTF-8 (a
// UTF-8 terminal, or a console that shows them as Unicode), false when they
// go in Shift_JIS (pipes, files, every other terminal). The answer stays the
// same for the whole run.
bool consoleTakesUtf8();

// Writes bytes to standard output as a text stream (every line feed goes out
// as CR LF). ownText marks the converter's own texts, already in the form
// that consoleTakesUtf8() asked for; values put into a message (names, paths,
// numbers) pass as their own bytes, except that a terminal is shown their
// control characters as "?" (terminal_safe_name.h).
void consoleWrite(const char* bytes, size_t length, bool ownText);

// Puts everything written so far on the screen; false when it failed.
bool consoleFlush();

// A Yes/No choice reads single key bytes between these two calls. On a
// terminal the keys are taken raw for the whole choice: no echo, no line
// editing, no signals from Ctrl+C, every byte as typed. Keys typed before
// the choice count as if typed during it: a Return that the terminal's
// own line has made a line feed still accepts. A stop meanwhile gives the
// terminal its settings back until the tool goes on, and the choice is
// then shown again.
void consoleBeginKeys();
void consoleEndKeys();

// One byte of standard input (0 to 255), or -1 when the input has ended or
// cannot be read; an input with nothing yet is waited for. Flushes standard
// output first.
int consoleReadKey();

// One line of standard input, echoed and edited as the console edits a
// line: the bytes up to the line feed, carriage returns dropped, at most
// size - 1 of them stored and the rest of the line read and dropped. The
// buffer is zero-terminated. Gives the number stored, or -1 when the input
// ended before any byte of a line. Flushes standard output first. A
// terminal's line is read and edited by the tool itself, with the
// terminal's own keys, and ends at Return as well: keys typed ahead or
// pasted at once are read as if typed after the prompt.
int consoleReadLine(char* buffer, int size);

// ============================== Input file =================================

// Opens the song for reading; false when it cannot be opened.
bool inputOpen(const char* path);

// Raw bytes of the song: the count read, 0 at its end, -1 on a read error.
long inputRead(unsigned char* buffer, size_t size);

// ============================== Output file ================================

// Creates the file for writing, emptying an existing one at once; false on
// failure. Never waits: a FIFO that nobody reads is a failure.
bool outputCreate(const char* name);

// Raw bytes to the output file; false on a write error.
bool outputWrite(const char* bytes, size_t length);

// Flushes and closes the output file; false when either failed.
bool outputClose();

// ============================== Path rules =================================

// What the system takes as a path, for the resolver that turns the typed
// argument into a directory and a name. Set once per system.
struct PathRules {
  bool drives;              // "X:" ahead of a path names a drive
  bool backslashSeparates;  // "\" separates as "/" does; else it is a byte of a name
  bool doubleByteNames;     // a Shift_JIS lead byte and the byte after it are one character
  char separator;           // written between the components of a system path
  size_t maxComponent;      // characters of one directory's name
  size_t maxDirectory;      // characters of a directory as the system names it, the
                            // final separator included
};
const PathRules& pathRules();

// Room for the longest directory any system takes, in either of the two
// forms the resolver writes, with the zero.
constexpr size_t kPathBufferSize = 4096 + 4;

// ============================== Directory services =========================

// Drive numbers: 1 is A, 2 is B, and so on. The current drive is reported
// counting from 0 for A, as the resolver expects it. A system without drives
// reports C: and knows no other.
int getCurrentDrive();

// The current directory of a drive as the system names it, without its root
// ("/" or "X:\"): components separated by the system's separator, empty for
// the root, zero-terminated. False for a drive that does not exist, or a
// directory that does not fit in size bytes.
bool getCurrentDirectory(int drive, char* area, size_t size);

// Looks up the path exactly as typed. On success, *attributes holds the
// entry's attribute bits, kDirectoryAttribute among them for a directory.
constexpr uint8_t kDirectoryAttribute = 0x10;
bool findFirstEntry(const char* path, uint8_t* attributes);

// ============================== Copy =======================================

// Copies the song to destination, replacing an existing file. Both are
// absolute paths as the system names them. The copy is made only when
// source names the very file that inputOpen opened, so that the backup is
// always of the song being converted. On failure, why receives a short text
// in the system's words, and an existing destination is left as it was.
bool copyFile(const char* source, const char* destination, char* why,
              size_t whySize);
