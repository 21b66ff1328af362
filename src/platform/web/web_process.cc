// Start and end of a run in the page. A song chosen alone has a module
// instance of its own, as every run on a system has a process of its own:
// its tables start zero-filled and its in-memory files hold only the song.
// The end of such a run is the end of that instance, whose exit status the
// page receives; the page then drops it and stays ready for the next song.
//
// The songs of a folder share one instance instead: ray2mmlConvertOne runs
// one conversion, and its end throws the status to the page's caller (see
// web/src/converter_module.js) rather than ending the instance. Every
// stage's state, and the page's own, is put back before the next run.

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdlib>

#include "driver/driver.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

// The page's caller catches what this throws; the instance goes on.
EM_JS(void, throwRunEnd, (int status), {
  throw { ray2mmlRunStatus: status };
});

// The system hands the arguments over as bytes, which is what a name is here.
char** platformArguments(int*, char** given) { return given; }

// The page opens no descriptors of its own before the converter runs. It
// gives the run the file mask a shell gives a process: emscripten starts
// with 0777, and the .asc copy, which takes its permissions from the mask,
// would be made unreadable.
void platformStart() { umask(022); }

namespace {

bool oneOfMany = false;  // a run of ray2mmlConvertOne: the instance outlives it

constexpr size_t kNameCapacity = 4096;
char programName[] = "ray2mml";
char songName[kNameCapacity];

void closeStreams() {
  consoleEndKeys();
  consoleFlush();  // the page's terminal takes every byte
  temporaryRemove(kMmlTemporary);
}

[[noreturn]] void endRun(int status) {
  if (!oneOfMany) std::exit(status);
  // What a process's end would have closed and removed.
  posixCloseInput();
  posixRemoveTemporaryFiles();
  posixForgetFailure();
  throwRunEnd(status);
  __builtin_unreachable();
}

}  // namespace

void platformExit(int status) {
  closeStreams();
  endRun(status);
}

// The reason goes to standard error, which the page shows as text beside
// the terminal.
void platformExitAfterFailure(int status) {
  closeStreams();
  posixSayFailure(false, false);
  endRun(status);
}

// One conversion of the song `name` in the current directory, as
// `ray2mml NAME` would run; its status reaches the page as what the end of
// the run throws.
extern "C" EMSCRIPTEN_KEEPALIVE void ray2mmlConvertOne(const char* name) {
  oneOfMany = true;
  resetConverterState();
  platformStart();
  posixCopyText(songName, sizeof songName, name);
  static char* arguments[] = {programName, songName, nullptr};
  runConverter(2, arguments);
}
