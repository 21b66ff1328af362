// The built tool's files under faults from outside: an MML file that is a
// FIFO nobody reads, a kill while the MML file is being written over an
// older and longer one, and a ".asc" copy over an older one on a full file
// system. One runner serves every case, and none of them may hang.

#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_tool.h"
#include "support/sjis_text.h"
#include "support/temporary_directory.h"
#include "support/test_support.h"

namespace {

const std::string kSong = "Ray\n100 5 \n036 048\n";  // one note
const std::string kAccept = "\r";

// An older MML file, much longer than the one the song gives.
std::string olderMml() {
  std::string text = "P:T120 V90 @2;\r\nP:";
  for (int i = 0; i < 250; ++i) text += "C8 D8 E8 F8 ";
  return text + ";";
}

constexpr int kLimitMilliseconds = 10000;
constexpr long kFewSeconds = 5000;  // what a run that must not wait may take

// Every write the tool makes waits a second once it has been made: a kill
// can fall between the MML file's bytes and its close, even on a busy
// machine.
const std::vector<std::string> kSlowWrites = {"strace", "-o", "/dev/null", "-e", "trace=write",
                                              "-e", "inject=write:delay_exit=1000000"};

std::string nameLine() { return shiftJis("書き出しファイルはSONG.mml \n\n"); }
std::string unwritten() { return shiftJis("mmlファイルに書き込めなかったみたい(;_;)\n"); }

// The child of a process that runs the tool, which a wrapper has started;
// -1 when none appears in time. Looked for by its name: strace forks
// short-lived children of its own at start, to see what the system allows.
pid_t toolChildOf(pid_t parent) {
  std::string list = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
  for (int tries = 0; tries < 500; ++tries) {
    std::istringstream children(readFile(list));
    long child = 0;
    while (children >> child) {
      std::string name = readFile("/proc/" + std::to_string(child) + "/comm");
      if (name == "ray2mml\n") return static_cast<pid_t>(child);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

bool straceWorks() { return system("strace -o /dev/null true >/dev/null 2>&1") == 0; }

// What a run of the song without any fault writes.
std::string cleanMml() {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  writeFile(directory + "/SONG.ASC", kSong);
  runTool({"ray2mml", "SONG.ASC"}, kAccept, directory);
  return readFile(directory + "/SONG.mml");
}

// ============================================================ The cases

// Fills a file system to its last byte with one file.
void fill(const std::string& path) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::string block(4096, 'f');
  while (fwrite(block.data(), 1, block.size(), file) == block.size()) {
  }
  setvbuf(file, nullptr, _IONBF, 0);
  while (fwrite("f", 1, 1, file) == 1) {
  }
  fclose(file);
}

const std::string kOlderCopy = "an older copy of the song, which must come through unchanged\n";

struct Case {
  const char* name;
  const char* what;
  const char* argument;
  // Lays the case out in directory; gives a reason to skip it, or "".
  std::string (*prepare)(const std::string& directory);
  bool slowWrites;
  int killSignal;  // sent once the MML file's bytes have changed, or 0
  void (*check)(const std::string& directory, const ToolRun& run, long milliseconds);
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

std::string songAndOlderMml(const std::string& directory) {
  if (!straceWorks()) return "strace cannot trace here";
  writeFile(directory + "/SONG.ASC", kSong);
  writeFile(directory + "/SONG.mml", olderMml());
  return "";
}

void checkKilledWrite(const std::string& directory, const ToolRun& run, int signalNumber) {
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.signal, signalNumber) << "the kill came too late: status " << run.status << "\n"
                                      << run.errors;
  // The older file whole, or the new bytes or their start: never new bytes
  // followed by the older file's tail.
  std::string now = readFile(directory + "/SONG.mml");
  EXPECT_TRUE(now == olderMml() || startsWith(cleanMml(), now)) << now.substr(0, 80);
}

const Case kCases[] = {
    {"FifoNobodyReads", "an MML file that is a FIFO nobody reads", "SONG.ASC",
     [](const std::string& directory) {
       writeFile(directory + "/SONG.ASC", kSong);
       return std::string(mkfifo((directory + "/SONG.mml").c_str(), 0666) == 0 ? "" : "no FIFO");
     },
     false, 0,
     [](const std::string& directory, const ToolRun& run, long milliseconds) {
       EXPECT_FALSE(run.timedOut);
       EXPECT_LT(milliseconds, kFewSeconds);
       EXPECT_EQ(run.status, 2);
       EXPECT_TRUE(endsWith(run.output, nameLine() + unwritten())) << run.output;
       struct stat status;
       ASSERT_EQ(lstat((directory + "/SONG.mml").c_str(), &status), 0);
       EXPECT_TRUE(S_ISFIFO(status.st_mode));
     }},
    {"TermDuringTheWrite", "SIGTERM while the MML file is written", "SONG.ASC", songAndOlderMml, true, SIGTERM,
     [](const std::string& directory, const ToolRun& run, long) {
       checkKilledWrite(directory, run, SIGTERM);
     }},
    {"KillDuringTheWrite", "SIGKILL while the MML file is written", "SONG.ASC", songAndOlderMml, true, SIGKILL,
     [](const std::string& directory, const ToolRun& run, long) {
       checkKilledWrite(directory, run, SIGKILL);
     }},
    {"CopyOnAFullFileSystem", "a copy over an older one on a full file system", "FULL/S.RAY",
     [](const std::string& directory) {
       if (geteuid() != 0) return std::string("mounting a small file system needs root");
       std::string full = directory + "/FULL";
       if (mkdir(full.c_str(), 0777) != 0) abort();
       if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0) {
         return std::string("tmpfs cannot be mounted here: ") + strerror(errno);
       }
       writeFile(full + "/S.RAY", kSong);
       writeFile(full + "/S.asc", kOlderCopy);
       fill(full + "/FILLER");
       return std::string();
     },
     false, 0,
     [](const std::string& directory, const ToolRun& run, long) {
       EXPECT_FALSE(run.timedOut);
       std::string full = directory + "/FULL";
       std::string dos = toolDosPath(full + "/");
       std::string told = shiftJis("拡張子がRAYなので念のためascにコピーしますね\n") +
                          crlf("copy " + dos + "S.RAY " + dos + "*.asc\n\n") +
                          shiftJis("ascにコピーできませんでした(;_;) ") +
                          crlf(full + "/S.asc: " + strerror(ENOSPC) + "\n");
       EXPECT_TRUE(startsWith(run.output, told)) << run.output;
       EXPECT_EQ(run.status, 0);  // the conversion goes on, as after any failed copy
       EXPECT_EQ(readFile(full + "/S.asc"), kOlderCopy);
       EXPECT_EQ(namesIn(full), (Names{"FILLER", "S.RAY", "S.asc"}));
     }},
};

// Starts the tool on the case, kills it once the MML file has changed when
// the case says so, and waits for its end within the limit.
ToolRun runCase(const Case& c, const std::string& directory, long* milliseconds) {
  auto start = std::chrono::steady_clock::now();
  StartedTool started = startTool({"ray2mml", c.argument}, kAccept, directory,
                                  c.slowWrites ? kSlowWrites : std::vector<std::string>());
  if (c.killSignal != 0) {
    pid_t tool = c.slowWrites ? toolChildOf(started.child) : started.child;
    std::string older = readFile(directory + "/SONG.mml");
    auto deadline = start + std::chrono::milliseconds(kLimitMilliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::string now = readFile(directory + "/SONG.mml");
      if (!now.empty() && now != older) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (tool > 0) {
      kill(tool, c.killSignal);
    } else {
      ADD_FAILURE() << "the tool under strace did not show";
    }
  }
  ToolRun run = finishTool(&started, kLimitMilliseconds);
  *milliseconds = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  return run;
}

}  // namespace

// The temporary directory unmounts what a case mounted in it before it goes.
class FileFaults : public testing::TestWithParam<Case> {};

TEST_P(FileFaults, NoHangNoStaleTailNoLostCopy) {
  if (toolIsWindows()) GTEST_SKIP() << "FIFOs, signals, strace and tmpfs are POSIX's";
  const Case& c = GetParam();
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  std::string skip = c.prepare(directory);
  if (!skip.empty()) GTEST_SKIP() << skip;
  long milliseconds = 0;
  ToolRun run = runCase(c, directory, &milliseconds);
  c.check(directory, run, milliseconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileFaults, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });
