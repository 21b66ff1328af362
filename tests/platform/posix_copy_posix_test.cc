// The copy of the POSIX platform on the real file system: what it replaces,
// what it refuses, that a failed copy leaves an older one as it was, and
// that nothing it meets can make it wait forever.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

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

mode_t permissionsOf(const std::string& path) {
  struct stat status = {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

}  // namespace

TEST(PosixCopy, CopiesAndReplacesAnExistingFileKeepingItsPermissions) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  writeFile(directory + "/SONG.RAY", kSong);
  writeFile(directory + "/SONG.asc", std::string(50000, 'x'));
  ASSERT_EQ(chmod((directory + "/SONG.asc").c_str(), 0640), 0);
  Copied result = copy(directory + "/SONG.RAY", directory + "/SONG.asc");
  EXPECT_TRUE(result.ok) << result.why;
  EXPECT_EQ(readFile(directory + "/SONG.asc"), kSong);
  EXPECT_EQ(permissionsOf(directory + "/SONG.asc"), 0640u);
  EXPECT_EQ(namesIn(directory), (Names{"SONG.RAY", "SONG.asc"}));
}

TEST(PosixCopy, ANewCopyGetsThePermissionsOfANewFile) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  writeFile(directory + "/SONG.RAY", kSong);
  mode_t mask = umask(022);
  Copied result = copy(directory + "/SONG.RAY", directory + "/SONG.asc");
  umask(mask);
  EXPECT_TRUE(result.ok) << result.why;
  EXPECT_EQ(permissionsOf(directory + "/SONG.asc"), 0644u);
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
  int reader = open(readPipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string link = directory + "/LINK.asc";
  ASSERT_EQ(::link(song.c_str(), link.c_str()), 0);
  std::string missing = directory + "/NOSUCH.RAY";
  std::string other = directory + "/OTHER.RAY";
  writeFile(other, kSong);  // the same bytes, but not the same file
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
      {"a pipe nobody reads as the copy", song, pipe, pipe + ": " + strerror(ENXIO), ""},
      {"a pipe somebody reads as the copy", song, readPipe, readPipe + ": not a plain file", ""},
      {"the song itself under another name", song, link, link + ": is the song itself", ""},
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
  close(reader);
  EXPECT_EQ(readFile(song), kSong);
  EXPECT_EQ(namesIn(directory), (Names{"LINK.asc", "OTHER.RAY", "PIPE", "READ.asc", "SONG.RAY"}));
}

TEST(PosixCopy, ACopyCutShortLeavesTheOlderCopyAsItWas) {
  const std::string older = "an older copy, which must come through unchanged";
  for (bool olderCopy : {false, true}) {
    SCOPED_TRACE(olderCopy ? "over an older copy" : "no older copy");
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/SONG.RAY", kSong);
    if (olderCopy) writeFile(directory + "/SONG.asc", older);
    // A limit on the size of written files stops the copy half-way, as a
    // full disk would, for root as well.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 8;
    void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Copied result = copy(directory + "/SONG.RAY", directory + "/SONG.asc");
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedHandler);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.why, directory + "/SONG.asc: " + strerror(EFBIG));
    EXPECT_EQ(pathExists(directory + "/SONG.asc"), olderCopy);
    if (olderCopy) {
      EXPECT_EQ(readFile(directory + "/SONG.asc"), older);
    }
    EXPECT_EQ(readFile(directory + "/SONG.RAY"), kSong);
    // No temporary file is left behind.
    EXPECT_EQ(namesIn(directory), (olderCopy ? Names{"SONG.RAY", "SONG.asc"} : Names{"SONG.RAY"}));
  }
}
