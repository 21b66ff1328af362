// The one seam between the converter and the system it runs on.
//
// Every stage, and the text layer (platform/text/), reaches the console, the
// files and the directory services only through these procedures. Each
// build links exactly one side; ARCHITECTURE.md lists the files of each,
// and of the memory platform that the tests link instead. The procedures
// here are primitives: what the tool decides with them (the backup, the MML
// file) is decided once, above the seam.
//
// Sections: process, console, input file, files, path rules, directory
// services.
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

// ============================== Files ======================================

// What the backup (driver/backup.cc) and the MML file (mml/output_file.cc)
// decide stands above; these are the steps they decide with. Each side
// keeps the last failure of a step as its system gives it (errno, or
// GetLastError()), for noteFileFailure and failureText.

// What stands at a name, looked at without opening it and without following
// a symbolic link. Other is a FIFO, a device or a directory: its reason is
// the last failure then ("Is a directory" for a directory, none for the
// rest). Unknown: the name could not be looked at, the system said why.
enum class Standing : uint8_t { Nothing, PlainFile, Link, Other, Unknown };
struct FileFacts {
  Standing standing;
  bool writable;  // a plain file that the user may write; else why not is the last failure
  uint32_t mode;  // a plain file's permission bits where the system has them, never set-ID or sticky
};
FileFacts fileAt(const char* path);

// Where a path leads, links followed: the very file that inputOpen opened,
// another plain file, something that is not a plain file, or nowhere (the
// system said why). *mode receives the permission bits of what it leads to.
enum class Lead : uint8_t { TheSong, AnotherFile, NotPlain, Failed };
Lead whereLeads(const char* path, uint32_t* mode);

// 1 when the plain file at path, never read through a link, holds exactly
// the song's bytes, 0 when it holds others, -1 when either cannot be read.
// The song is read through the file that inputOpen opened, without moving
// the conversion's place in it.
int holdsTheSongsBytes(const char* path);

// The song again from its start, through the file that inputOpen opened and
// without moving the conversion's place in it. songReadAgainBegin is false
// when the song cannot be had again; songReadAgain gives the count read, 0
// at its end, -1 on a failure; songReadAgainEnd lets it go.
bool songReadAgainBegin();
long songReadAgain(char* block, size_t size);
void songReadAgainEnd();

// The tool's temporary files, at most one for each use.
enum TemporarySlot { kCopyTemporary, kMmlTemporary, kTemporarySlotCount };

// A new temporary file beside name, in its directory, never one that stood
// there (temporary_name.h), held in slot until it is put in place or
// removed; a signal or a console event that ends the tool removes it.
// Made with mode as the system makes files (less the umask), or with mode
// exactly. NotHere: the directory takes no new file from the user.
enum class Made : uint8_t { Yes, NotHere, Failed };
constexpr uint32_t kNewFileMode = 0666;
Made temporaryCreate(int slot, const char* name, uint32_t mode, bool exactMode);
bool temporaryWrite(int slot, const char* bytes, size_t length);
bool temporaryClose(int slot);
// Puts the closed file at the name it was made beside, in one step:
// replacing what stands there, or never (Taken when something does).
enum class Put : uint8_t { Done, Taken, Failed };
Put temporaryPutInPlace(int slot, bool replace);
// Closes and removes the slot's file, if it still has one; keeps the last
// failure as it was.
void temporaryRemove(int slot);

// The plain file at name, opened to be read and written where it stands:
// never through a link, never waiting on a FIFO's writer or a lease.
bool inPlaceOpen(const char* name);
// True when the file opened in place is the very file opened as the song.
bool inPlaceIsTheSong();
bool inPlaceLength(uint64_t* length);
bool inPlaceRead(char* bytes, size_t length);         // from its start
bool inPlaceWrite(const char* bytes, size_t length);  // from its start
// Makes room for length bytes before any is written, where the system can.
bool inPlaceReserve(uint64_t length);
// Cuts or stretches the file to length; once it has, the file is whole
// again, and what inPlaceGuard holds is no longer put back.
bool inPlaceSetLength(uint64_t length);
// From inPlaceGuard to inPlaceUnguard the file may be neither its older
// bytes nor its new ones: whatever ends the tool meanwhile puts the older
// ones back first (length bytes of older, held by the caller until then,
// and the older length), or waits until the file is whole.
void inPlaceGuard(const char* older, size_t length, uint64_t olderLength);
void inPlaceUnguard();
bool inPlaceClose();

// The most an output takes: a file written in place is held whole until it
// is finished. The longest MML file fits.
constexpr size_t kMaxOutputBytes = 16 * 1024;

// The song or the MML file failed: the reason platformExitAfterFailure
// gives. noteFileFailure takes the last failure (none forgets an earlier
// one); noteFileRefusal gives a reason of the tool's own; noteFileTooLarge
// the system's words for a file too large. The name is kept, not copied:
// it lives until the exit.
void noteFileFailure(const char* name);
void noteFileRefusal(const char* name, const char* reason);
void noteFileTooLarge(const char* name);

// The last failure in the system's own words, for the backup's reason.
void failureText(char* text, size_t size);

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
