// Start and end of a run in the page. Every conversion has a module
// instance of its own, as every run on a system has a process of its own:
// its tables start zero-filled and its in-memory files hold only the song.
// The end of a run is the end of that instance, whose exit status the page
// receives; the page then drops it and stays ready for the next song.

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/platform.h"
#include "platform/posix_internal.h"

// The page opens no descriptors of its own before the converter runs. It
// gives the run the file mask a shell gives a process: emscripten starts
// with 0777, and the .asc copy, which takes its permissions from the mask,
// would be made unreadable.
// The system hands the arguments over as bytes, which is what a name is here.
char** platformArguments(int*, char** given) { return given; }

void platformStart() { umask(022); }

namespace {

void closeStreams() {
  consoleEndKeys();
  consoleFlush();  // the page's terminal takes every byte
  outputDiscard();
}

}  // namespace

void platformExit(int status) {
  closeStreams();
  std::exit(status);
}

// The reason goes to standard error, which the page shows as text beside
// the terminal.
void platformExitAfterFailure(int status) {
  closeStreams();
  posixSayFailure(false, false);
  std::exit(status);
}

// The POSIX files that the page reuses hold their temporary files in the
// signal home. Nothing signals a page, so there is nothing to catch.
void posixCatchSignals() {}
void posixBlockCaughtSignals(sigset_t*) {}
void posixUnblockSignals(const sigset_t*) {}
