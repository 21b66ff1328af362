// The name checks and the ".asc" copy through the built tool, in a
// temporary directory, with relative arguments only.

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sjis_text.h"
#include "support/temporary_directory.h"
#include "support/test_support.h"

namespace {

const std::string kSong = "Ray\n100 5 \n060 048\n";
const std::string kAccept = "\r";  // whatever the dialogue becomes, Return accepts

const std::string kReading = shiftJis("データを読んでます\n");
const std::string kRefusal = shiftJis("拡張子がmmlなので念のため処理を中断しますね\n");
const std::string kFailure = shiftJis("ascにコピーできませんでした(;_;) ");
const std::string kClosing = shiftJis("mmlファイルに書き込みました\n");

void makeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0) abort();
}

// The directory as the converter names it: drive C: for "/" (Z: under
// wine), backslashes.
std::string asDos(const std::string& posixDirectory) { return toolDosPath(posixDirectory + "/"); }

std::string copyText(const std::string& dosDirectory, const std::string& name) {
  return shiftJis("拡張子がRAYなので念のためascにコピーしますね\n") +
         crlf("copy " + dosDirectory + name + " " + dosDirectory + "*.asc\n\n");
}

// The names in a directory, leaving out the MML file that a finished run
// writes: these tests are about everything else.
Names namesBesideTheMml(const std::string& directory) {
  Names names;
  for (const std::string& name : namesIn(directory)) {
    if (!endsWith(name, ".mml")) names.insert(name);
  }
  return names;
}

}  // namespace

TEST(InputNameTool, RayNamesAreCopiedBesideTheSong) {
  struct Case {
    const char* name;
    const char* copy;
    bool copyExistsAlready;
  } cases[] = {
      {"song.ray", "song.asc", false},
      {"Song.Ray", "Song.asc", false},
      {"SONG.RAY", "SONG.asc", true},  // an earlier backup of the song: left as it is
  };
  for (const Case& c : cases) {
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/" + c.name, kSong);
    if (c.copyExistsAlready) writeFile(directory + "/" + c.copy, kSong);
    ToolRun run = runTool({"ray2mml", c.name}, kAccept, directory);
    EXPECT_TRUE(startsWith(run.output, copyText(asDos(directory), c.name) + kReading)) << run.output;
    EXPECT_EQ(readFile(directory + "/" + c.copy), kSong) << c.name;
    EXPECT_EQ(namesBesideTheMml(directory), (Names{c.name, c.copy})) << c.name;
    EXPECT_EQ(run.errors, "") << c.name;
  }
}

TEST(InputNameTool, MmlNamesAreRefusedBeforeAnythingIsRead) {
  for (const char* name : {"SONG.MML", "song.mml", ".MML"}) {
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/" + name, kSong);
    ToolRun run = runTool({"ray2mml", name}, kAccept, directory);
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_EQ(run.output, kRefusal) << name;
    EXPECT_EQ(readFile(directory + "/" + name), kSong) << name;
    EXPECT_EQ(namesIn(directory), Names{name}) << name;  // the song alone: nothing written
  }
}

TEST(InputNameTool, OtherNamesAreReadWithoutACopy) {
  for (const char* name : {"A.RAY.ASC", "SONG.RAYX", "SONG.ASC", "SONG"}) {
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/" + name, kSong);
    ToolRun run = runTool({"ray2mml", name}, kAccept, directory);
    EXPECT_TRUE(startsWith(run.output, kReading)) << name << ": " << run.output;
    EXPECT_EQ(namesBesideTheMml(directory), Names{name}) << name;
  }
}

// The extension follows the last dot: names with several dots neither
// collide nor lose their backup.
TEST(InputNameTool, NamesAreReadByTheirLastDot) {
  struct Case {
    const char* name;
    const char* copy;  // or ""
    const char* mml;   // or "" when the name is refused
  } cases[] = {
      {"song.v2.asc", "", "song.v2.mml"},
      {"song.v3.asc", "", "song.v3.mml"},
      {"2024.05.01 rehearsal.asc", "", "2024.05.01 rehearsal.mml"},
      {"My.Song.ray", "My.Song.asc", "My.Song.mml"},
      {"e.asc.mml", "", ""},
  };
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  Names expected;
  for (const Case& c : cases) {
    // Each song its own, so that each MML file shows whose it is.
    std::string song = "Ray\n100 5 \n0" + std::to_string(36 + expected.size()) + " 048\n";
    writeFile(directory + "/" + c.name, song);
    expected.insert(c.name);
    ToolRun run = runTool({"ray2mml", c.name}, kAccept, directory);
    if (*c.mml == '\0') {
      EXPECT_EQ(run.status, 2) << c.name;
      EXPECT_EQ(run.output, kRefusal) << c.name;
    } else {
      EXPECT_EQ(run.status, 0) << c.name;
      EXPECT_TRUE(endsWith(run.output, kClosing)) << c.name;
      expected.insert(c.mml);
      EXPECT_EQ(readFile(directory + "/" + c.mml).substr(0, 3), "P:T") << c.name;
    }
    if (*c.copy != '\0') {
      expected.insert(c.copy);
      EXPECT_EQ(readFile(directory + "/" + c.copy), song) << c.name;
    }
  }
  EXPECT_EQ(namesIn(directory), expected);
  EXPECT_NE(readFile(directory + "/song.v2.mml"), readFile(directory + "/song.v3.mml"));
}

TEST(InputNameTool, PathsAreResolvedAndTheCopyLandsBesideTheSong) {
  struct Case {
    const char* workingDirectory;  // below the temporary directory
    const char* songDirectory;
    const char* argument;
  } cases[] = {
      {"", "sub", "sub/SONG.RAY"},
      {"cur", "x", "../x/SONG.RAY"},
      {"cur", "cur/sub", "./sub/../sub/SONG.RAY"},
  };
  for (const Case& c : cases) {
    TemporaryDirectory temporary;
    const std::string& top = temporary.path;
    std::string working = *c.workingDirectory ? top + "/" + c.workingDirectory : top;
    std::string songs = top + "/" + c.songDirectory;
    if (*c.workingDirectory) makeDirectory(working);
    makeDirectory(songs);
    writeFile(songs + "/SONG.RAY", kSong);
    ToolRun run = runTool({"ray2mml", c.argument}, kAccept, working);
    EXPECT_TRUE(startsWith(run.output, copyText(asDos(songs), "SONG.RAY") + kReading))
        << c.argument << ": " << run.output;
    EXPECT_EQ(readFile(songs + "/SONG.asc"), kSong) << c.argument;
    EXPECT_FALSE(pathExists(songs + "/SONG.mml")) << c.argument;
    EXPECT_TRUE(pathExists(working + "/SONG.mml")) << c.argument;
  }
}

// Paths as users have them: long names, folders whose names begin with a
// dot, repeated separators.
TEST(InputNameTool, PathsAsTheSystemHasThemAreConverted) {
  const std::string longBase(196, 'm');
  struct Case {
    std::vector<std::string> directories;  // made below the temporary directory
    std::string argument;
    std::string songDirectory;  // "" for none below the temporary directory
    std::string name;
    std::string copy;  // made beside the song, or ""
    bool posixOnly;
  } cases[] = {
      {{"Downloads"}, "Downloads/SONG.ASC", "Downloads", "SONG.ASC", "", false},
      {{".cache", ".cache/x"}, ".cache/x/Hidden.RAY", ".cache/x", "Hidden.RAY", "Hidden.asc", false},
      {{"songs"}, "songs//SONG.ASC", "songs", "SONG.ASC", "", false},
      {{"..."}, ".../SONG.ASC", "...", "SONG.ASC", "", true},  // Windows drops trailing dots
      {{}, "morning-song.asc", "", "morning-song.asc", "", false},
      {{}, longBase + ".ray", "", longBase + ".ray", longBase + ".asc", false},
  };
  for (const Case& c : cases) {
    if (c.posixOnly && toolIsWindows()) continue;
    SCOPED_TRACE(c.argument.substr(0, 40));
    TemporaryDirectory temporary;
    const std::string& top = temporary.path;
    for (const std::string& directory : c.directories) makeDirectory(top + "/" + directory);
    std::string songs = c.songDirectory.empty() ? top : top + "/" + c.songDirectory;
    writeFile(songs + "/" + c.name, kSong);
    ToolRun run = runTool({"ray2mml", c.argument}, kAccept, top);
    EXPECT_EQ(run.status, 0) << run.output;
    std::string start = c.copy.empty() ? kReading : copyText(asDos(songs), c.name) + kReading;
    EXPECT_TRUE(startsWith(run.output, start)) << run.output;
    EXPECT_TRUE(endsWith(run.output, kClosing));
    std::string base = c.name.substr(0, c.name.find('.'));
    EXPECT_TRUE(startsWith(readFile(top + "/" + base + ".mml"), "P:T")) << base;
    if (!c.copy.empty()) {
      EXPECT_EQ(readFile(songs + "/" + c.copy), kSong);
    }
  }
}

// A current directory of more than the home system's 63 characters.
TEST(InputNameTool, ADeepCurrentDirectoryIsNoLimit) {
  if (toolIsWindows()) GTEST_SKIP() << "Windows takes at most MAX_PATH characters";
  TemporaryDirectory temporary;
  const std::string& top = temporary.path;
  std::string deep = top;
  while (deep.size() < 300) {
    deep += "/" + std::string(60, 'd');
    makeDirectory(deep);
  }
  writeFile(deep + "/SONG.RAY", kSong);
  ToolRun run = runTool({"ray2mml", "SONG.RAY"}, kAccept, deep);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(startsWith(run.output, copyText(asDos(deep), "SONG.RAY") + kReading)) << run.output;
  EXPECT_EQ(readFile(deep + "/SONG.asc"), kSong);
  EXPECT_TRUE(pathExists(deep + "/SONG.mml"));
}

// On POSIX a backslash is a byte of a name: x\S.ray is a file of its own
// beside the folder x, and the copy of it must not land in x.
TEST(InputNameTool, ABackslashIsPartOfTheName) {
  if (toolIsWindows()) GTEST_SKIP() << "a backslash separates on Windows";
  TemporaryDirectory temporary;
  const std::string& top = temporary.path;
  makeDirectory(top + "/x");
  writeFile(top + "/x/S.ray", "Ray\n9 9\n070  96\n");
  writeFile(top + "/x/S.asc", "the copy of x/S.ray\n");
  writeFile(top + "/x\\S.ray", kSong);
  ToolRun run = runTool({"ray2mml", "x\\S.ray"}, kAccept, top);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(startsWith(run.output, copyText(asDos(top), "x\\S.ray") + kReading)) << run.output;
  EXPECT_EQ(readFile(top + "/x\\S.asc"), kSong);
  EXPECT_EQ(readFile(top + "/x/S.asc"), "the copy of x/S.ray\n");
  EXPECT_TRUE(pathExists(top + "/x\\S.mml"));
}

// The resolver reads lnk/../S.ray as text, S.ray beside lnk; the system
// follows the link first and opens the S.ray beside its target. Only a copy
// of the song being converted may become its backup.
TEST(InputNameTool, TheBackupIsAlwaysOfTheSongBeingConverted) {
  if (toolIsWindows()) GTEST_SKIP() << "symbolic links are POSIX's";
  TemporaryDirectory temporary;
  const std::string& top = temporary.path;
  makeDirectory(top + "/a");
  makeDirectory(top + "/b");
  makeDirectory(top + "/b/c");
  ASSERT_EQ(symlink("../b/c", (top + "/a/lnk").c_str()), 0);
  writeFile(top + "/b/S.ray", "Ray\n1 2\n060  48\n");
  writeFile(top + "/a/S.ray", "Ray other\n9 9\n070  96\n");
  ToolRun run = runTool({"ray2mml", "lnk/../S.ray"}, kAccept, top + "/a");
  std::string told = copyText(asDos(top + "/a"), "S.ray") + kFailure +
                     crlf(top + "/a/S.ray: not the file being converted\n") + kReading;
  EXPECT_TRUE(startsWith(run.output, told)) << run.output;
  EXPECT_NE(run.output.find(shiftJis("初期音量   1\n")), std::string::npos);  // b/S.ray was read
  EXPECT_FALSE(pathExists(top + "/a/S.asc"));
  EXPECT_FALSE(pathExists(top + "/b/S.asc"));
  EXPECT_EQ(run.status, 0);
}

TEST(InputNameTool, WhatTheSystemCannotNameIsAParseError) {
  if (toolIsWindows()) GTEST_SKIP() << "the limits of ray2mml.exe are tested under wine";
  // A directory longer than PATH_MAX: the current directory is nearly that
  // long already, and the song lies one folder deeper. The system opens it
  // by the relative path; the tool cannot name its directory.
  TemporaryDirectory temporary;
  const std::string& top = temporary.path;
  int at = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(at, 0);
  std::string relative;
  size_t depth = top.size();
  while (depth < PATH_MAX - 200) {
    std::string component(200, 'p');
    ASSERT_EQ(mkdirat(at, component.c_str(), 0777), 0);
    int deeper = openat(at, component.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(deeper, 0);
    close(at);
    at = deeper;
    relative += component + "/";
    depth += 1 + component.size();
  }
  std::string last(250, 'q');
  ASSERT_EQ(mkdirat(at, last.c_str(), 0777), 0);
  int song = openat(at, (last + "/SONG.RAY").c_str(), O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(song, 0);
  ASSERT_EQ(write(song, kSong.data(), kSong.size()), static_cast<ssize_t>(kSong.size()));
  close(song);
  close(at);

  ToolRun run = runTool({"ray2mml", last + "/SONG.RAY"}, kAccept, top + "/" + relative);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "parse error\r\n");
}

TEST(InputNameTool, NamesThatLookLikeCommandsRunNothing) {
  struct Case {
    const char* name;
    const char* copy;
  } cases[] = {
      {";touch P.ray", ";touch P.asc"},
      {"$(id).ray", "$(id).asc"},
      {"`id>Q`.ray", "`id>Q`.asc"},
      {"a|id>Q&.ray", "a|id>Q&.asc"},
  };
  for (const Case& c : cases) {
    if (toolIsWindows() && strpbrk(c.name, "<>|") != nullptr) continue;  // no Windows names
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/" + c.name, kSong);
    ToolRun run = runTool({"ray2mml", c.name}, kAccept, directory);
    EXPECT_TRUE(startsWith(run.output, copyText(asDos(directory), c.name) + kReading)) << run.output;
    EXPECT_EQ(readFile(directory + "/" + c.copy), kSong) << c.name;
    // No "P.ray", no "Q", nothing but the song and its copy.
    EXPECT_EQ(namesBesideTheMml(directory), (Names{c.name, c.copy})) << c.name;
  }
}

TEST(InputNameTool, AFailedCopyIsToldAndTheConversionFinishes) {
  if (toolIsWindows()) GTEST_SKIP() << "symbolic links and these reasons are POSIX's";
  struct Case {
    const char* why;
    void (*prepare)(const std::string& directory);
    const char* reason;  // after the destination's path
  } cases[] = {
      {"a directory stands where the copy goes",
       [](const std::string& directory) { makeDirectory(directory + "/SONG.asc"); }, ": not a plain file"},
      {"the copy's name leads back to the song",
       [](const std::string& directory) {
         if (symlink("SONG.RAY", (directory + "/SONG.asc").c_str()) != 0) abort();
       },
       ": is the song itself"},
  };
  for (const Case& c : cases) {
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/SONG.RAY", kSong);
    c.prepare(directory);
    ToolRun run = runTool({"ray2mml", "SONG.RAY"}, kAccept, directory);
    std::string told = copyText(asDos(directory), "SONG.RAY") + kFailure +
                       crlf(directory + "/SONG.asc" + c.reason + "\n") + kReading;
    EXPECT_TRUE(startsWith(run.output, told)) << c.why << ": " << run.output;
    EXPECT_TRUE(endsWith(run.output, kClosing)) << c.why;
    EXPECT_EQ(readFile(directory + "/SONG.RAY"), kSong) << c.why;
  }
}


TEST(InputNameTool, ACopyIntoAReadOnlyDirectoryFails) {
  if (toolIsWindows()) GTEST_SKIP() << "directory permissions are POSIX's";
  // Root writes into read-only directories, so root runs the tool as an
  // ordinary user, who may write the MML file into top but not into ro.
  // That user must reach top, and the temporary directory may be root's
  // alone (mktemp -d makes it so): then top goes below one the user enters.
  const int kNobody = 65534;
  bool asRoot = geteuid() == 0;
  std::string base = asRoot ? baseEnterableBy(kNobody) : systemTemporaryDirectory();
  if (base.empty()) GTEST_SKIP() << "no temporary directory here that an ordinary user can enter";
  TemporaryDirectory temporary(base);
  const std::string& top = temporary.path;
  std::string songs = top + "/ro";
  makeDirectory(songs);
  writeFile(songs + "/SONG.RAY", kSong);
  chmod(songs.c_str(), 0555);
  if (asRoot) {
    chmod(top.c_str(), 0777);
    runToolAsUser(kNobody);
  }
  ToolRun run = runTool({"ray2mml", "ro/SONG.RAY"}, kAccept, top);
  runToolAsUser(-1);
  chmod(songs.c_str(), 0755);
  // 125 to 127: the child could not become that user, enter top or run the tool.
  if (asRoot && run.status >= 125) GTEST_SKIP() << "the tool could not be run as an ordinary user";
  std::string told = copyText(asDos(songs), "SONG.RAY") + kFailure +
                     crlf(songs + "/SONG.asc: " + strerror(EACCES) + "\n") + kReading;
  EXPECT_TRUE(startsWith(run.output, told)) << run.output;
  EXPECT_TRUE(endsWith(run.output, kClosing));
  EXPECT_FALSE(pathExists(songs + "/SONG.asc"));
}
