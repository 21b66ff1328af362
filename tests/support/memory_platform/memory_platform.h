// A platform made of memory, for the tests.
//
// It plays either system the converter ships for, with that system's path
// rules: Windows, with drives and their current directories, "\" and "/"
// separating, Shift_JIS pairs under code page 932 and names compared without
// regard to case; or POSIX, with one tree under "/", only "/" separating and
// names compared exactly. It holds files and directories by absolute path, a
// scripted standard input that delivers keys and lines from one byte stream,
// and the console output as bytes. Any one call through the seam can be made
// to fail, to run every error path.
//
// Its storage is fixed in size, so a conversion on it allocates nothing.
// Files by what they fake: memory_storage.cc (the file system and faults),
// memory_directory.cc, memory_files.cc (the song), memory_made_files.cc
// (the steps of the files the tool makes), memory_console.cc,
// memory_copy.cc (the record of the backups) and memory_process.cc.
#pragma once

#include <cstddef>
#include <string>

namespace fake {

constexpr size_t kFileCapacity = 64 * 1024;
constexpr size_t kConsoleCapacity = 1024 * 1024;

// ------------------------------------------------------------- Setting up
enum class System { Windows, Posix };

// No files; drive C: with the root as current directory, and current; an
// empty standard input that is no terminal; Shift_JIS console; no faults.
// Windows in a code page 932 unless told otherwise.
void reset(System system = System::Windows);

// Windows only: whether its code page is 932, where Shift_JIS pairs are one
// character in a path.
void setDoubleByteNames(bool doubleByte);

// Drives are numbered from 1 for A. A drive exists once it has been given a
// current directory, without its root and in the system's separators: ""
// for the root, "MUSIC\\RAY" below it, or "home/ann" on POSIX, whose one
// drive is C:.
void setDrive(int drive, const char* currentDirectory);
void removeDrive(int drive);
void setCurrentDrive(int drive);

// Paths are taken as the played system takes them: absolute, or relative to
// the current directory (of the drive named, on Windows).
void addFile(const char* path, const char* bytes, size_t length);
void addFile(const char* path, const std::string& bytes);
void addDirectory(const char* path);
void setReadOnly(const char* path);  // writing it fails; a directory takes no new file
// A symbolic link at path to target, which need not exist.
void addLink(const char* path, const char* target);
// The next temporary file put in place finds a file of these bytes appeared
// at path just before.
void appearBeforeNextPut(const char* path, const std::string& bytes);

void setStandardInput(const std::string& bytes);
void setTerminal(bool isTerminal);  // raw mode is tracked only on a terminal
void setUtf8Console(bool utf8);

// The calls through the seam that can be made to fail.
enum class Call {
  Any,
  ConsoleWrite,
  ConsoleFlush,
  BeginKeys,
  ReadKey,
  ReadLine,
  InputOpen,
  InputRead,
  OutputCreate,  // the MML file's temporary file, or the older file opened in place
  OutputWrite,   // a write to either, and the steps of writing in place
  OutputClose,   // closing either, and putting the temporary file in place
  CurrentDirectory,
  FindEntry,
  Copy,  // every step of the backup's temporary file, and the song read again for it
  Look,  // what stands at a name, where a path leads, the bytes compared
};

// The nth call (counting from 1) of that kind fails; n = 0 for none.
void failCall(long n, Call kind = Call::Any);

// ------------------------------------------------------------- Running
// Closes what the last run left open, as a new process finds everything.
void startProcess();

// Runs code that may end the process; gives -1 when it returned, else the
// exit status with which it ended the process.
int runStage(void (*stage)());

// ------------------------------------------------------------- Looking at it
std::string consoleOutput();
void clearConsoleOutput();
// Standard error of the last run: the line that names a failed file.
std::string errorOutput();
bool fileExists(const char* path);
bool isDirectory(const char* path);
std::string fileContents(const char* path);
long callCount();       // calls through the seam since reset(), of every kind
bool faultHit();        // the call named by failCall() was made
bool rawModeActive();   // a terminal still in raw mode
long keysReadCooked();  // keys read from a terminal outside raw mode
long copyCount();
std::string lastCopySource();
std::string lastCopyDestination();
// The console output that had been flushed when the last copy began.
std::string consoleShownAtCopy();

}  // namespace fake
