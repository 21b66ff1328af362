// What the memory platform's files share among themselves: the entries of
// its file system, the paths of the system it plays, and the fault counter.
#pragma once

#include <cstddef>

#include "support/memory_platform/memory_platform.h"
#include "platform/platform.h"

namespace fake {

constexpr int kMaxEntries = 32;
// The longest absolute path either played system takes, with the zero.
constexpr size_t kPathSize = 4096 + 4;

struct Entry {
  bool used;
  bool directory;
  bool readOnly;         // a directory: it takes no new file
  bool link;             // a symbolic link to target
  char path[kPathSize];  // absolute, as the system played names it
  char target[kPathSize];
  size_t size;
  unsigned char bytes[kFileCapacity];
};

extern Entry entries[kMaxEntries];

// The system being played, and the drives it has: their current directories
// without root, in the system's own separators.
constexpr int kDriveCount = 26;
extern System playedSystem;
extern bool driveExists[kDriveCount + 1];
extern char driveDirectory[kDriveCount + 1][kPathSize];
extern int currentDrive;  // counted from 1

// A path as the played system takes it, made absolute; false when it names
// no drive or leads above a root.
bool absolutePath(const char* path, char* out);

// The entry of a path, or -1; entryFor makes it when missing (-1 when the
// table is full). findEntry takes a path that absolutePath has made.
int findPath(const char* path);
int findEntry(const char* absolute);
int entryFor(const char* path);
bool isRootPath(const char* absolute);

// Counts the call; true when it is the one failCall() named.
bool faulty(Call kind);

// Remembers why a file failed, as a system would say it; gives false.
// sayFailure puts it on standard error, as platformExitAfterFailure does.
bool noteFailure(const char* name, const char* reason);
void sayFailure();

// The files' own part of a new run and of reset().
extern int openInput;
// Bytes of the open song from *position on, which moves past them.
size_t readSong(size_t* position, void* block, size_t size);
void resetFiles();
void resetConsole();
void restartConsole();  // what a new process finds: nothing written, the terminal as it was
void resetCopies();
void resetMadeFiles();
// The backup's record: the song that a path led to, and a copy begun.
void recordCopySource(const char* source);
void recordCopy(const char* destination);
size_t consoleLengthShown();  // bytes that have reached the console so far

}  // namespace fake
