// The one seam between the converter and the system it runs on.
//
// Every stage, and the text layer (platform/text/), reaches the console, the
// files, the directory services and the copy only through these procedures.
// Each build links exactly one side:
//
//   POSIX          posix_process.cc, posix_signals.cc, posix_console.cc,
//                  posix_locale.cc, posix_terminal.cc, posix_line_editor.cc,
//                  posix_files.cc, posix_directory.cc, posix_copy.cc,
//                  posix_temporary.cc, posix_failure.cc and posix_write.cc,
//                  which share posix_internal.h.
//   Windows        win32_process.cc, win32_console.cc, win32_console_input.cc,
//                  win32_files.cc, win32_directory.cc, win32_copy.cc,
//                  win32_temporary.cc, win32_write.cc, win32_wide.cc and
//                  win32_own_console.cc, which share win32_internal.h.
//   The page       web_process.cc and web_console.cc, its own process and
//                  terminal, with the POSIX side's posix_files.cc,
//                  posix_directory.cc, posix_copy.cc, posix_temporary.cc,
//                  posix_failure.cc and posix_write.cc on emscripten's
//                  in-memory file system.
//   The tests      the memory platform, tests/support/memory_platform/, which
//                  plays either system (the ray2mml_fake target, also linked
//                  by the fuzzers and the benchmarks).
//
// What the sides share lives beside them and is built into the core:
// line_ending (CR LF output buffers), line_reading (a typed line from a
// byte source), terminal_safe_name (a name as a terminal may be shown it),
// temporary_name (the one name of a temporary file) and process_exit (the
// end of a run: streams flushed, an unfinished output dropped, and the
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

// The argument list as the converter reads it, the program's own name
// first: given as it is where the system hands over bytes; on Windows taken
// again from the system's UTF-16 and carried in UTF-8, so that any name
// Windows can hold arrives whole, whatever the code page.
char** platformArguments(int* count, char** given);

// Gives the terminal back its own settings, flushes standard output, drops
// an output file that was begun but not finished, and ends the process. A
// status of 0 becomes 2 when standard output could not be written: nobody
// read what the converter said then.
[[noreturn]] void platformExit(int status);

// Ends the process as platformExit does, after the song or the output file
// failed in a way the system gave a reason for: once standard output is
// flushed, standard error gets one line, "ray2mml: NAME: reason", with the
// file's name as the converter gave it and the reason in the system's own
// words. Where the converter refused the file on its own, or the last
// failure was not the system's, there is no such line.
[[noreturn]] void platformExitAfterFailure(int status);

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
// control characters as "?" (terminal_safe_name.h). On Windows, where names
// are UTF-8, a console shows them as typed and a pipe gets them in
// Shift_JIS (win32_console.cc).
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

// Opens the song for reading; false when it cannot be opened. A directory,
// or on Windows a device, is no song. The path is kept, not copied, for the
// reason of a failure: it lives until the exit.
bool inputOpen(const char* path);

// Raw bytes of the song: the count read, 0 at its end, -1 on a read error.
long inputRead(unsigned char* buffer, size_t size);

// ============================== Output file ================================

// The MML file is replaced whole or not at all: its bytes go into a
// temporary file beside it, which outputFinish puts in its place.
//
// outputCreate refuses (false), before anything is opened for writing, an
// existing file of that name that is not a plain file (a FIFO, a device, a
// directory) or that the user may not write; a symbolic link there is
// replaced, never written through. A file replaced keeps its permission
// bits, and its new bytes are never open to more users than its old ones
// were. Where the directory takes no new file but a writable file of that
// name stands, that file is written in place at outputFinish, and it ends
// as the whole new file or as its older bytes, whatever fails and
// whatever signal the tool catches; when it is the very file opened as the
// song, it is refused: "is the song itself". It never waits. The name is
// kept, not copied, for the reason of a failure: it lives until the exit.
bool outputCreate(const char* name);

// The most an output takes: a file written in place is held whole until
// outputFinish. The longest MML file fits.
constexpr size_t kMaxOutputBytes = 16 * 1024;

// Raw bytes to the output file; false on a write error.
bool outputWrite(const char* bytes, size_t length);

// Closes the file and puts it in place of any older one; false when a
// write, the close or the rename failed. Then the temporary file is gone
// and an older file of that name is as it was.
bool outputFinish();

// Closes and removes an output that was begun but not finished.
void outputDiscard();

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
  bool dropsTrailingDots;   // a file name's trailing dots and blanks are dropped when
                            // the file is opened
  bool utf8Names;           // names are carried in UTF-8 and counted as UTF-16 counts
                            // them: a character of four bytes is two, any other one
};
const PathRules& pathRules();

// Room for the longest directory any system takes, in either of the two
// forms the resolver writes, with the zero: Windows takes 32767 UTF-16
// units, each at most three bytes of UTF-8.
constexpr size_t kPathBufferSize = 3 * 32767 + 4;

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

// Backs the song up to destination; both are absolute paths as the system
// names them. Only the very file that inputOpen opened is backed up, and
// only when source names it, and no file is ever destroyed:
//
//   destination resolves to the song itself    fails: "is the song itself"
//   a symbolic link, dangling or not           replaced by a plain copy
//   a plain file with the song's bytes         nothing to do: true
//   a plain file with other bytes              kept: "exists and differs
//                                              from the song"
//   nothing                                    the copy, put in place by a
//                                              rename that never replaces
//   anything else                              fails: "not a plain file"
//
// The copy goes into a temporary file beside destination first, so that a
// copy cut short leaves nothing behind. On failure, why receives the path
// and a short text, in the system's words where it gave them.
bool copyFile(const char* source, const char* destination, char* why,
              size_t whySize);
