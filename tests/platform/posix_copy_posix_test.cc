// The backup of the POSIX platform on the real file system: what it does
// with what stands at its name, what it refuses, that a copy cut short
// leaves nothing behind, and that nothing it meets can make it wait or
// wake anybody who waits.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "driver/backup.h"
#include "platform/platform.h"
#include "support/run_tool.h"
#include "support/temporary_directory.h"
#include "support/test_support.h"

namespace {

const std::string kSong = "Ray\n100 5 \n060 048\n";

struct Copied {
  bool ok;
  std::string why;
};

// Copies with song opened as the file being converted, as the converter
// opens it before the copy; by default that is the source.
Copied copy(const std::string& source, const std::string& destination, const std::string& song = "") {
  if (!inputOpen((song.empty() ? source : song).c_str())) return {false, "the song cannot be opened"};
  char why[512] = "";
  alarm(10);  // a copy that blocks fails the test instead of hanging it
  bool ok = copyFile(source.c_str(), destination.c_str(), why, sizeof why);
  alarm(0);
  return {ok, why};
}

}  // namespace

TEST(PosixCopy, WhatStandsAtTheBackupsNameDecides) {
  const std::string notes = "my own notes, not a song";
  struct Case {
    const char* what;
    void (*prepare)(const std::string& backup, const std::string& own);
    bool ok;
    const char* why;      // after the backup's path, when it fails
    const char* holding;  // what the backup holds afterwards: "song" or "notes"
  } cases[] = {
      {"nothing yet", [](const std::string&, const std::string&) {}, true, "", "song"},
      {"an earlier backup of the song",
       [](const std::string& backup, const std::string&) { writeFile(backup, kSong); }, true, "", "song"},
      {"a read-only earlier backup of the song",
       [](const std::string& backup, const std::string&) {
         writeFile(backup, kSong);
         chmod(backup.c_str(), 0444);
       },
       true, "", "song"},
      {"the user's own file",
       [](const std::string& backup, const std::string& own) { writeFile(backup, own); }, false,
       ": exists and differs from the song", "notes"},
      {"the song and one byte more",
       [](const std::string& backup, const std::string&) { writeFile(backup, kSong + "x"); }, false,
       ": exists and differs from the song", ""},
      {"the song's start only",
       [](const std::string& backup, const std::string&) { writeFile(backup, kSong.substr(0, 9)); }, false,
       ": exists and differs from the song", ""},
      {"a link to the user's own file",
       [](const std::string& backup, const std::string&) {
         if (symlink("NOTES.txt", backup.c_str()) != 0) abort();
       },
       true, "", "song"},
      {"a dangling link",
       [](const std::string& backup, const std::string&) {
         if (symlink("nowhere/made.txt", backup.c_str()) != 0) abort();
       },
       true, "", "song"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    std::string backup = directory + "/SONG.asc";
    writeFile(directory + "/SONG.RAY", kSong);
    writeFile(directory + "/NOTES.txt", notes);
    c.prepare(backup, notes);
    Copied result = copy(directory + "/SONG.RAY", backup);
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.why, c.ok ? "" : backup + c.why);
    if (std::string(c.holding) == "song") {
      EXPECT_TRUE(S_ISREG(modeOf(backup)));
      EXPECT_EQ(readFile(backup), kSong);
    } else if (std::string(c.holding) == "notes") {
      EXPECT_EQ(readFile(backup), notes);
    }
    // What a link led to is never written, and no temporary file is left.
    EXPECT_EQ(readFile(directory + "/NOTES.txt"), notes);
    EXPECT_EQ(namesIn(directory), (Names{"NOTES.txt", "SONG.RAY", "SONG.asc"}));
  }
}

// As cp makes a copy: the song's permission bits less the umask, and
// never set-user-ID, set-group-ID or sticky.
TEST(PosixCopy, ANewCopyIsAsPrivateAsTheSong) {
  struct Case {
    mode_t song;
    mode_t mask;
    unsigned backup;
  } cases[] = {
      {0644, 022, 0644}, {0600, 022, 0600}, {0640, 077, 0600}, {0444, 022, 0444},
      {0666, 002, 0664}, {04755, 022, 0755}, {02750, 027, 0750}, {01777, 022, 0755},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.song << " under " << c.mask);
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/SONG.RAY", kSong);
    ASSERT_EQ(chmod((directory + "/SONG.RAY").c_str(), c.song), 0);
    mode_t mask = umask(c.mask);
    Copied result = copy(directory + "/SONG.RAY", directory + "/SONG.asc");
    umask(mask);
    EXPECT_TRUE(result.ok) << result.why;
    EXPECT_EQ(modeOf(directory + "/SONG.asc") & 07777, c.backup);
  }
}

TEST(PosixCopy, RefusesWhatItCannotOrMustNotCopy) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  std::string song = directory + "/SONG.RAY";
  writeFile(song, kSong);
  std::string pipe = directory + "/PIPE";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  std::string readPipe = directory + "/READ.asc";
  ASSERT_EQ(mkfifo(readPipe.c_str(), 0666), 0);
  // Somebody waits to read from it, blocked in open() until a writer comes.
  pid_t reader = fork();
  if (reader == 0) {
    alarm(20);
    _exit(open(readPipe.c_str(), O_RDONLY) < 0 ? 1 : 0);
  }
  usleep(100000);
  std::string link = directory + "/LINK.asc";
  ASSERT_EQ(::link(song.c_str(), link.c_str()), 0);
  std::string symbolic = directory + "/SYMBOLIC.asc";
  ASSERT_EQ(symlink("SONG.RAY", symbolic.c_str()), 0);
  std::string missing = directory + "/NOSUCH.RAY";
  std::string other = directory + "/OTHER.RAY";
  writeFile(other, kSong);  // the same bytes, but not the same file
  ASSERT_EQ(mkdir((directory + "/DIR.asc").c_str(), 0777), 0);
  struct Case {
    const char* what;
    std::string source;
    std::string destination;
    std::string why;
    std::string leftBehind;  // a path that must not exist afterwards, or ""
  } cases[] = {
      {"no song", missing, directory + "/SONG.asc", missing + ": " + strerror(ENOENT),
       directory + "/SONG.asc"},
      {"a pipe as the song", pipe, directory + "/SONG.asc", pipe + ": not a plain file",
       directory + "/SONG.asc"},
      {"a pipe nobody reads as the copy", song, pipe, pipe + ": not a plain file", ""},
      {"a pipe somebody waits on as the copy", song, readPipe, readPipe + ": not a plain file", ""},
      {"a directory as the copy", song, directory + "/DIR.asc", directory + "/DIR.asc: not a plain file", ""},
      {"the song itself under another name", song, link, link + ": is the song itself", ""},
      {"a link to the song", song, symbolic, symbolic + ": is the song itself", ""},
      {"a file other than the one being converted", other, directory + "/OTHER.asc",
       other + ": not the file being converted", directory + "/OTHER.asc"},
  };
  for (const Case& c : cases) {
    Copied result = copy(c.source, c.destination, song);
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_EQ(result.why, c.why) << c.what;
    if (!c.leftBehind.empty()) {
      EXPECT_FALSE(pathExists(c.leftBehind)) << c.what;
    }
  }
  // The reader still waits: nothing opened the pipe.
  int status = 0;
  EXPECT_EQ(waitpid(reader, &status, WNOHANG), 0);
  kill(reader, SIGKILL);
  waitpid(reader, &status, 0);
  EXPECT_EQ(readFile(song), kSong);
  EXPECT_EQ(namesIn(directory),
            (Names{"DIR.asc", "LINK.asc", "OTHER.RAY", "PIPE", "READ.asc", "SONG.RAY", "SYMBOLIC.asc"}));
}

TEST(PosixCopy, ACopyCutShortLeavesNothingBehind) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  writeFile(directory + "/SONG.RAY", kSong);
  Copied result = {false, ""};
  {
    FileSizeLimit limit(8);  // the copy stops half-way
    result = copy(directory + "/SONG.RAY", directory + "/SONG.asc");
  }
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.why, directory + "/SONG.asc: " + strerror(EFBIG));
  EXPECT_EQ(readFile(directory + "/SONG.RAY"), kSong);
  // No copy, and no temporary file.
  EXPECT_EQ(namesIn(directory), Names{"SONG.RAY"});
}
