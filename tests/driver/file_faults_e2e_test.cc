// Nothing the user has is lost, whatever happens to the built tool's files
// from outside: a link planted at the MML file's name, a read-only or a
// FIFO in its place, a full disk, a signal while the .asc copy or the MML
// file is made, an .asc that already holds something else, a default ACL.
// The MML file is replaced whole or not at all, the backup never replaces
// a file, and no temporary file outlives a run that could remove it. One
// runner serves every case, and none of them may hang.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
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
const std::string kNotes = "my own notes, which must come through unchanged\n";

// An older MML file, much longer than the one the song gives.
std::string olderMml() {
  std::string text = "P:T120 V90 @2;\r\nP:";
  for (int i = 0; i < 250; ++i) text += "C8 D8 E8 F8 ";
  return text + ";";
}

// A song of 999 notes, whose MML file is several kilobytes.
std::string longSong() {
  std::string text = "Ray long\n100 5 \n";
  for (int i = 0; i < 999; ++i) text += i % 2 == 0 ? "012  24\n" : "127  24\n";
  return text;
}

// A song of a few megabytes: its copy takes many writes.
std::string largeRaySong() {
  std::string text = "Ray large\n100 5 \n036 048\n";
  while (text.size() < 4 * 1024 * 1024) text += "300 skipped line\n";
  return text;
}

constexpr int kLimitMilliseconds = 20000;
constexpr long kFewSeconds = 5000;  // what a run that must not wait may take
constexpr int kNobody = 65534;

// Every write the tool makes waits half a second once it has been made: a
// signal can fall while a temporary file stands, even on a busy machine.
const std::vector<std::string> kSlowWrites = {"strace", "-o", "/dev/null", "-e", "trace=write",
                                              "-e", "inject=write:delay_exit=500000"};

// A caught signal at the first write of the MML file written in place, or
// as it is cut to its length.
const std::vector<std::string> kTermAtTheWrite = {"strace", "-o", "/dev/null", "-e", "trace=pwrite64",
                                                  "-e", "inject=pwrite64:signal=SIGTERM:when=1"};
const std::vector<std::string> kTermAtTheCut = {"strace", "-o", "/dev/null", "-e", "trace=ftruncate",
                                                "-e", "inject=ftruncate:signal=SIGTERM:when=1"};
// Files of at most 512 bytes.
const std::vector<std::string> kSmallFileLimit = {"sh", "-c", "ulimit -f 1 && exec \"$@\"", "sh"};

std::string nameLine(const std::string& name) { return shiftJis("書き出しファイルは" + name + " \n\n"); }
std::string unwritten() { return shiftJis("mmlファイルに書き込めなかったみたい(;_;)\n"); }
std::string closing() { return shiftJis("mmlファイルに書き込みました\n"); }
std::string copyFailure() { return shiftJis("ascにコピーできませんでした(;_;) "); }

bool holdsTemporaryFile(const std::string& directory) {
  for (const std::string& name : namesIn(directory)) {
    if (startsWith(name, ".ray2mml-")) return true;
  }
  return false;
}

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

// What a run of a song without any fault writes.
std::string cleanMml(const std::string& song) {
  TemporaryDirectory temporary;
  writeFile(temporary.path + "/SONG.ASC", song);
  runTool({"ray2mml", "SONG.ASC"}, kAccept, temporary.path);
  return readFile(temporary.path + "/SONG.mml");
}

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

std::string mountSmallFileSystem(const std::string& point) {
  if (geteuid() != 0) return "mounting a small file system needs root";
  if (mkdir(point.c_str(), 0777) != 0) abort();
  if (mount("tmpfs", point.c_str(), "tmpfs", 0, "size=64k") != 0) {
    return std::string("tmpfs cannot be mounted here: ") + strerror(errno);
  }
  return "";
}

// ============================================================ The cases

struct Case {
  const char* name;
  const char* what;
  const char* argument;
  // Lays the case out in directory; gives a reason to skip it, or "".
  std::string (*prepare)(const std::string& directory);
  bool asOrdinaryUser;  // when the tests run as root
  const std::vector<std::string>* wrapper;  // what starts the tool, or nullptr
  int signalNumber;     // sent once a temporary file stands in working, or 0
  const char* working;  // below directory: where the tool runs
  void (*check)(const std::string& directory, const ToolRun& run, long milliseconds);
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

std::string songAndOlderMml(const std::string& directory) {
  if (!straceWorks()) return "strace cannot trace here";
  writeFile(directory + "/SONG.ASC", kSong);
  writeFile(directory + "/SONG.mml", olderMml());
  return "";
}

// The song and an older MML file in ro/, which takes no new file: the
// older file, which anybody may write, is written in place.
std::string inAFolderThatTakesNoNewFile(const std::string& directory, const std::string& song,
                                        const std::string& older) {
  std::string folder = directory + "/ro";
  if (mkdir(folder.c_str(), 0755) != 0) abort();
  writeFile(folder + "/" + song, song == "LONG.ASC" ? longSong() : kSong);
  writeFile(folder + "/" + older, song == "LONG.ASC" ? "P:T120 V1 @2;P:" : olderMml());
  chmod((folder + "/" + older).c_str(), 0666);
  chmod(directory.c_str(), 0755);
  chmod(folder.c_str(), 0555);
  return std::string();
}

std::string inPlaceWithStrace(const std::string& directory) {
  if (!straceWorks()) return "strace cannot trace here";
  return inAFolderThatTakesNoNewFile(directory, "SONG.ASC", "SONG.mml");
}

std::string largeRaySongAlone(const std::string& directory) {
  if (!straceWorks()) return "strace cannot trace here";
  writeFile(directory + "/BIG.RAY", largeRaySong());
  return "";
}

// A signal while the MML file is written: the older file stays whole, and
// no temporary file is left. A SIGKILL leaves its temporary file, nothing
// worse.
void checkSignalledWrite(const std::string& directory, const ToolRun& run, int signalNumber) {
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.signal, signalNumber) << "the signal came too late: status " << run.status << "\n"
                                      << run.errors;
  EXPECT_EQ(readFile(directory + "/SONG.mml"), olderMml());
  if (signalNumber != SIGKILL) {
    EXPECT_FALSE(holdsTemporaryFile(directory));
  }
}

// A signal while the .asc copy is made: no copy and no temporary file.
void checkSignalledCopy(const std::string& directory, const ToolRun& run, int signalNumber) {
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.signal, signalNumber) << "the signal came too late: status " << run.status;
  EXPECT_EQ(namesIn(directory), Names{"BIG.RAY"});
}

void checkConverted(const std::string& directory, const ToolRun& run) {
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(endsWith(run.output, closing())) << run.output;
  EXPECT_EQ(readFile(directory + "/SONG.mml"), cleanMml(kSong));
}

const std::string kLongBase = std::string(251, 'n');  // with ".ray", 255 bytes

const Case kCases[] = {
    {"PlantedLink", "a link planted at the MML file's name", "SONG.ASC",
     [](const std::string& directory) {
       writeFile(directory + "/SONG.ASC", kSong);
       writeFile(directory + "/notes.txt", kNotes);
       return std::string(symlink("notes.txt", (directory + "/SONG.mml").c_str()) == 0 ? "" : "no link");
     },
     false, nullptr, 0, "",
     [](const std::string& directory, const ToolRun& run, long) {
       checkConverted(directory, run);
       EXPECT_EQ(readFile(directory + "/notes.txt"), kNotes);
       EXPECT_TRUE(S_ISREG(modeOf(directory + "/SONG.mml")));
     }},
    {"DanglingLink", "a dangling link at the MML file's name", "SONG.ASC",
     [](const std::string& directory) {
       writeFile(directory + "/SONG.ASC", kSong);
       return std::string(symlink("elsewhere/made.txt", (directory + "/SONG.mml").c_str()) == 0 ? "" : "no link");
     },
     false, nullptr, 0, "",
     [](const std::string& directory, const ToolRun& run, long) {
       checkConverted(directory, run);
       EXPECT_TRUE(S_ISREG(modeOf(directory + "/SONG.mml")));
       EXPECT_EQ(namesIn(directory), (Names{"SONG.ASC", "SONG.mml"}));
     }},
    {"FifoNobodyReads", "an MML file that is a FIFO nobody reads", "SONG.ASC",
     [](const std::string& directory) {
       writeFile(directory + "/SONG.ASC", kSong);
       return std::string(mkfifo((directory + "/SONG.mml").c_str(), 0666) == 0 ? "" : "no FIFO");
     },
     false, nullptr, 0, "",
     [](const std::string& directory, const ToolRun& run, long milliseconds) {
       EXPECT_FALSE(run.timedOut);
       EXPECT_LT(milliseconds, kFewSeconds);
       EXPECT_EQ(run.status, 2);
       EXPECT_TRUE(endsWith(run.output, nameLine("SONG.mml") + unwritten())) << run.output;
       EXPECT_TRUE(S_ISFIFO(modeOf(directory + "/SONG.mml")));
       EXPECT_FALSE(holdsTemporaryFile(directory));
     }},
    {"ReadOnlyOlderMml", "a read-only older MML file, as an ordinary user", "SONG.ASC",
     [](const std::string& directory) {
       writeFile(directory + "/SONG.ASC", kSong);
       writeFile(directory + "/SONG.mml", olderMml());
       chmod((directory + "/SONG.mml").c_str(), 0444);
       chmod(directory.c_str(), 0777);
       return std::string();
     },
     true, nullptr, 0, "",
     [](const std::string& directory, const ToolRun& run, long) {
       EXPECT_EQ(run.status, 2);
       EXPECT_TRUE(endsWith(run.output, nameLine("SONG.mml") + unwritten())) << run.output;
       EXPECT_EQ(run.errors, std::string("ray2mml: SONG.mml: ") + strerror(EACCES) + "\n");
       EXPECT_EQ(readFile(directory + "/SONG.mml"), olderMml());
       EXPECT_FALSE(holdsTemporaryFile(directory));
     }},
    {"MmlOnAFullFileSystem", "an MML file over an older one on a full file system", "LONG.ASC",
     [](const std::string& directory) {
       std::string skip = mountSmallFileSystem(directory + "/FULL");
       if (!skip.empty()) return skip;
       writeFile(directory + "/FULL/LONG.ASC", longSong());
       writeFile(directory + "/FULL/LONG.mml", "P:T120 V1 @2;P:");  // 15 bytes
       fill(directory + "/FULL/FILLER");
       return std::string();
     },
     false, nullptr, 0, "FULL",
     [](const std::string& directory, const ToolRun& run, long) {
       EXPECT_FALSE(run.timedOut);
       EXPECT_EQ(run.status, 2);
       EXPECT_TRUE(endsWith(run.output, nameLine("LONG.mml") + unwritten())) << run.output;
       EXPECT_EQ(run.errors, std::string("ray2mml: LONG.mml: ") + strerror(ENOSPC) + "\n");
       EXPECT_EQ(readFile(directory + "/FULL/LONG.mml"), "P:T120 V1 @2;P:");
       EXPECT_EQ(namesIn(directory + "/FULL"), (Names{"FILLER", "LONG.ASC", "LONG.mml"}));
     }},
    {"CopyOnAFullFileSystem", "a new .asc copy on a full file system", "FULL/S.RAY",
     [](const std::string& directory) {
       std::string skip = mountSmallFileSystem(directory + "/FULL");
       if (!skip.empty()) return skip;
       writeFile(directory + "/FULL/S.RAY", kSong);
       fill(directory + "/FULL/FILLER");
       return std::string();
     },
     false, nullptr, 0, "",
     [](const std::string& directory, const ToolRun& run, long) {
       EXPECT_FALSE(run.timedOut);
       std::string full = directory + "/FULL";
       std::string dos = toolDosPath(full + "/");
       std::string told = shiftJis("拡張子がRAYなので念のためascにコピーしますね\n") +
                          crlf("copy " + dos + "S.RAY " + dos + "*.asc\n\n") + copyFailure() +
                          crlf(full + "/S.asc: " + strerror(ENOSPC) + "\n");
       EXPECT_TRUE(startsWith(run.output, told)) << run.output;
       EXPECT_EQ(run.status, 0);  // the conversion goes on, as after any failed copy
       EXPECT_EQ(namesIn(full), (Names{"FILLER", "S.RAY"}));
     }},
    {"TermDuringTheCopy", "SIGTERM while the .asc copy is made", "BIG.RAY", largeRaySongAlone, false, &kSlowWrites,
     SIGTERM, "", [](const std::string& d, const ToolRun& run, long) { checkSignalledCopy(d, run, SIGTERM); }},
    {"InterruptDuringTheCopy", "SIGINT while the .asc copy is made", "BIG.RAY", largeRaySongAlone, false, &kSlowWrites,
     SIGINT, "", [](const std::string& d, const ToolRun& run, long) { checkSignalledCopy(d, run, SIGINT); }},
    {"HangupDuringTheCopy", "SIGHUP while the .asc copy is made", "BIG.RAY", largeRaySongAlone, false, &kSlowWrites,
     SIGHUP, "", [](const std::string& d, const ToolRun& run, long) { checkSignalledCopy(d, run, SIGHUP); }},
    {"TermDuringTheWrite", "SIGTERM while the MML file is written", "SONG.ASC", songAndOlderMml, false, &kSlowWrites,
     SIGTERM, "", [](const std::string& d, const ToolRun& run, long) { checkSignalledWrite(d, run, SIGTERM); }},
    {"InterruptDuringTheWrite", "SIGINT while the MML file is written", "SONG.ASC", songAndOlderMml, false,
     &kSlowWrites, SIGINT, "",
     [](const std::string& d, const ToolRun& run, long) { checkSignalledWrite(d, run, SIGINT); }},
    {"HangupDuringTheWrite", "SIGHUP while the MML file is written", "SONG.ASC", songAndOlderMml, false, &kSlowWrites,
     SIGHUP, "", [](const std::string& d, const ToolRun& run, long) { checkSignalledWrite(d, run, SIGHUP); }},
    {"KillDuringTheWrite", "SIGKILL while the MML file is written", "SONG.ASC", songAndOlderMml, false, &kSlowWrites,
     SIGKILL, "", [](const std::string& d, const ToolRun& run, long) { checkSignalledWrite(d, run, SIGKILL); }},
    {"PowerDuringTheCopy", "SIGPWR while the .asc copy is made", "BIG.RAY", largeRaySongAlone, false,
     &kSlowWrites, SIGPWR, "", [](const std::string& d, const ToolRun& run, long) { checkSignalledCopy(d, run, SIGPWR); }},
    {"RealTimeDuringTheCopy", "a real-time signal while the .asc copy is made", "BIG.RAY", largeRaySongAlone,
     false, &kSlowWrites, SIGRTMIN + 1, "",
     [](const std::string& d, const ToolRun& run, long) { checkSignalledCopy(d, run, SIGRTMIN + 1); }},
    {"AbortDuringTheCopy", "SIGABRT while the .asc copy is made", "BIG.RAY", largeRaySongAlone, false,
     &kSlowWrites, SIGABRT, "", [](const std::string& d, const ToolRun& run, long) { checkSignalledCopy(d, run, SIGABRT); }},
    {"PowerDuringTheWrite", "SIGPWR while the MML file is written", "SONG.ASC", songAndOlderMml, false,
     &kSlowWrites, SIGPWR, "", [](const std::string& d, const ToolRun& run, long) { checkSignalledWrite(d, run, SIGPWR); }},
    {"RealTimeDuringTheWrite", "a real-time signal while the MML file is written", "SONG.ASC", songAndOlderMml,
     false, &kSlowWrites, SIGRTMAX, "",
     [](const std::string& d, const ToolRun& run, long) { checkSignalledWrite(d, run, SIGRTMAX); }},
    {"AbortDuringTheWrite", "SIGABRT while the MML file is written", "SONG.ASC", songAndOlderMml, false,
     &kSlowWrites, SIGABRT, "", [](const std::string& d, const ToolRun& run, long) { checkSignalledWrite(d, run, SIGABRT); }},
    {"InPlaceOverTheSizeLimit", "in place, over the file size limit, as an ordinary user", "LONG.ASC",
     [](const std::string& directory) { return inAFolderThatTakesNoNewFile(directory, "LONG.ASC", "LONG.mml"); },
     true, &kSmallFileLimit, 0, "ro",
     [](const std::string& directory, const ToolRun& run, long) {
       EXPECT_EQ(run.status, 2) << run.output;
       EXPECT_TRUE(endsWith(run.output, nameLine("LONG.mml") + unwritten())) << run.output;
       EXPECT_EQ(run.errors, std::string("ray2mml: LONG.mml: ") + strerror(EFBIG) + "\n");
       EXPECT_EQ(readFile(directory + "/ro/LONG.mml"), "P:T120 V1 @2;P:");
     }},
    {"InPlaceTermAtTheWrite", "in place, SIGTERM as the bytes are written, as an ordinary user", "SONG.ASC",
     inPlaceWithStrace, true, &kTermAtTheWrite, 0, "ro",
     [](const std::string& directory, const ToolRun& run, long) {
       EXPECT_EQ(run.signal, SIGTERM) << run.status << "\n" << run.errors;
       EXPECT_EQ(readFile(directory + "/ro/SONG.mml"), olderMml());
     }},
    {"InPlaceTermAtTheCut", "in place, SIGTERM as the file is cut to its length, as an ordinary user",
     "SONG.ASC", inPlaceWithStrace, true, &kTermAtTheCut, 0, "ro",
     [](const std::string& directory, const ToolRun& run, long) {
       EXPECT_EQ(run.signal, SIGTERM) << run.status << "\n" << run.errors;
       EXPECT_EQ(readFile(directory + "/ro/SONG.mml"), cleanMml(kSong));  // whole: the cut was made
     }},
    {"InPlaceHardLinkToTheSong", "in place, an MML file that is a hard link to the song, as an ordinary user",
     "SONG.ASC",
     [](const std::string& directory) {
       std::string folder = directory + "/ro";
       if (mkdir(folder.c_str(), 0755) != 0) abort();
       writeFile(folder + "/SONG.ASC", kSong);
       chmod((folder + "/SONG.ASC").c_str(), 0666);
       if (link((folder + "/SONG.ASC").c_str(), (folder + "/SONG.mml").c_str()) != 0) return std::string("no link");
       chmod(directory.c_str(), 0755);
       chmod(folder.c_str(), 0555);
       return std::string();
     },
     true, nullptr, 0, "ro",
     [](const std::string& directory, const ToolRun& run, long) {
       EXPECT_EQ(run.status, 2) << run.output;
       EXPECT_TRUE(endsWith(run.output, nameLine("SONG.mml") + unwritten())) << run.output;
       EXPECT_EQ(run.errors, "ray2mml: SONG.mml: is the song itself\n");
       EXPECT_EQ(readFile(directory + "/ro/SONG.ASC"), kSong);
     }},
    {"LongestRayName", "a .ray name of 255 bytes", "",
     [](const std::string& directory) {
       writeFile(directory + "/" + kLongBase + ".ray", kSong);
       return std::string();
     },
     false, nullptr, 0, "",
     [](const std::string& directory, const ToolRun& run, long) {
       EXPECT_EQ(run.status, 0) << run.output;
       EXPECT_EQ(run.output.find(copyFailure()), std::string::npos) << run.output;
       EXPECT_EQ(readFile(directory + "/" + kLongBase + ".asc"), kSong);
       EXPECT_EQ(readFile(directory + "/" + kLongBase + ".mml"), cleanMml(kSong));
     }},
    {"AscThatDiffers", "an .asc of the same name that holds something else", "Slow Song Take 3.RAY",
     [](const std::string& directory) {
       writeFile(directory + "/Slow Song Take 3.RAY", kSong);
       writeFile(directory + "/Slow Song Take 3.asc", kNotes);
       return std::string();
     },
     false, nullptr, 0, "",
     [](const std::string& directory, const ToolRun& run, long) {
       EXPECT_EQ(run.status, 0);
       std::string told = copyFailure() + crlf(directory + "/Slow Song Take 3.asc: exists and differs from the song\n");
       EXPECT_NE(run.output.find(told), std::string::npos) << run.output;
       EXPECT_TRUE(endsWith(run.output, closing()));
       EXPECT_EQ(readFile(directory + "/Slow Song Take 3.asc"), kNotes);
       EXPECT_EQ(readFile(directory + "/Slow Song Take 3.mml"), cleanMml(kSong));
     }},
    {"DefaultAcl", "new files in a folder with a default ACL", "SONG.RAY",
     [](const std::string& directory) {
       if (system("command -v setfacl >/dev/null 2>&1") != 0) return std::string("setfacl is not installed");
       std::string command = "setfacl -d -m u:" + std::to_string(kNobody) + ":rw '" + directory + "'";
       if (system(command.c_str()) != 0) return std::string("no ACLs on this file system");
       writeFile(directory + "/SONG.RAY", kSong);
       return std::string();
     },
     false, nullptr, 0, "",
     [](const std::string& directory, const ToolRun& run, long) {
       EXPECT_EQ(run.status, 0) << run.output;
       // What a plain open() with 0666 makes there: the ACL's mask shows in
       // the group bits.
       int plain = open((directory + "/PLAIN").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
       ASSERT_GE(plain, 0);
       close(plain);
       EXPECT_EQ(modeOf(directory + "/SONG.asc"), modeOf(directory + "/PLAIN"));
       EXPECT_EQ(modeOf(directory + "/SONG.mml"), modeOf(directory + "/PLAIN"));
     }},
};

// Starts the tool on the case, sends the case's signal once a temporary
// file stands where it watches, and waits for its end within the limit.
ToolRun runCase(const Case& c, const std::string& directory, long* milliseconds) {
  auto start = std::chrono::steady_clock::now();
  std::string argument = *c.argument != '\0' ? c.argument : kLongBase + ".ray";
  std::string working = directory + "/" + c.working;
  StartedTool started = startTool({"ray2mml", argument}, kAccept, working,
                                  c.wrapper != nullptr ? *c.wrapper : std::vector<std::string>());
  if (c.signalNumber != 0) {
    pid_t tool = c.wrapper != nullptr ? toolChildOf(started.child) : started.child;
    auto deadline = start + std::chrono::milliseconds(kLimitMilliseconds);
    while (std::chrono::steady_clock::now() < deadline && !holdsTemporaryFile(working)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (tool > 0) {
      kill(tool, c.signalNumber);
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

TEST_P(FileFaults, NothingTheUserHasIsLost) {
  if (toolIsWindows()) GTEST_SKIP() << "links, FIFOs, signals, strace and tmpfs are POSIX's";
  const Case& c = GetParam();
  // A signal that dumps core (SIGABRT) must leave no core file among the
  // names a case checks.
  struct rlimit core;
  getrlimit(RLIMIT_CORE, &core);
  core.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &core);
  bool asNobody = c.asOrdinaryUser && geteuid() == 0;
  std::string base = asNobody ? baseEnterableBy(kNobody) : systemTemporaryDirectory();
  if (base.empty()) GTEST_SKIP() << "no temporary directory here that an ordinary user can enter";
  TemporaryDirectory temporary(base);
  const std::string& directory = temporary.path;
  std::string skip = c.prepare(directory);
  if (!skip.empty()) GTEST_SKIP() << skip;
  if (asNobody) runToolAsUser(kNobody);
  long milliseconds = 0;
  ToolRun run = runCase(c, directory, &milliseconds);
  runToolAsUser(-1);
  if (asNobody && run.status >= 125) GTEST_SKIP() << "the tool could not be run as an ordinary user";
  c.check(directory, run, milliseconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileFaults, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

// The MML file's temporary file, looked at all the while it stands: never
// open to more users than the older file it replaces, whatever the umask.
// The tool waits before it sets the file's mode, so that the mode it was
// made with shows.
TEST(FileFaultsWatched, ATemporaryFileIsNeverWiderThanTheFileItReplaces) {
  if (toolIsWindows()) GTEST_SKIP() << "permissions and strace are POSIX's";
  if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::vector<std::string> slowModes = {"strace", "-o", "/dev/null", "-e", "trace=fchmod",
                                              "-e", "inject=fchmod:delay_enter=300000:delay_exit=300000"};
  struct Case {
    mode_t older;
    mode_t mask;
  } cases[] = {{0600, 022}, {0640, 077}, {0604, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.older << " under " << c.mask);
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/SONG.ASC", kSong);
    writeFile(directory + "/SONG.mml", olderMml());
    ASSERT_EQ(chmod((directory + "/SONG.mml").c_str(), c.older), 0);
    std::atomic<bool> ended(false);
    std::vector<unsigned> seen;
    std::thread watcher([&] {
      while (!ended) {
        for (const std::string& name : namesIn(directory)) {
          if (!startsWith(name, ".ray2mml-")) continue;
          unsigned mode = modeOf(directory + "/" + name);
          if (mode != 0) seen.push_back(mode & 07777);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    mode_t mask = umask(c.mask);
    StartedTool started = startTool({"ray2mml", "SONG.ASC"}, kAccept, directory, slowModes);
    umask(mask);
    ToolRun run = finishTool(&started, kLimitMilliseconds);
    ended = true;
    watcher.join();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(seen.empty()) << "the temporary file never showed";
    for (unsigned mode : seen) EXPECT_EQ(mode & ~static_cast<unsigned>(c.older), 0u) << std::oct << mode;
    EXPECT_EQ(modeOf(directory + "/SONG.mml") & 07777, c.older);
  }
}
