// The tests' temporary directory: removed whole, whatever a test left in
// it, without reaching anything outside it; kept on request.

#include <fcntl.h>
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "support/run_tool.h"
#include "support/temporary_directory.h"
#include "support/test_support.h"

namespace {

const int kNobody = 65534;

// Sets the switch that keeps temporary directories for as long as it
// lives, then puts back what the environment had.
struct KeepSwitch {
  explicit KeepSwitch(const char* value) {
    const char* before = getenv(kName);
    had = before != nullptr;
    // Copied at once, because the setenv below may invalidate the pointer that getenv gave.
    if (had) saved = before;
    setenv(kName, value, 1);
  }
  ~KeepSwitch() {
    if (had) {
      setenv(kName, saved.c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }
  static constexpr const char* kName = "RAY2MML_KEEP_TEST_DIRECTORIES";
  // Tells an unset variable from one set to an empty string: the destructor unsets the first and
  // puts back the second.
  bool had = false;
  std::string saved;
};

// Removes path in a child that has no capabilities: root then meets the
// permission bits as the owner of a file does, like an ordinary user.
bool removeWithoutPrivileges(const std::string& path) {
  // The capabilities are dropped in a child because the test process still needs its own for the
  // rest of the run. The child leaves by _exit, which skips the exit handlers and stdio buffers it
  // inherited; its exit status carries the result and standard error the reason.
  pid_t child = fork();
  if (child == 0) {
    struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface passes each capability set as two 32-bit halves, hence two
    // elements; all zero clears the effective, permitted and inheritable sets.
    struct __user_cap_data_struct none[2] = {};
    if (syscall(SYS_capset, &header, none) != 0) _exit(2);
    std::string why;
    if (removeTree(path, &why)) _exit(0);
    fprintf(stderr, "%s\n", why.c_str());
    _exit(1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The mode is still subject to the umask. A failed ASSERT_EQ returns from this helper only, so the
// calling test goes on.
void makeDirectory(const std::string& path, mode_t mode = 0777) {
  ASSERT_EQ(mkdir(path.c_str(), mode), 0) << path << ": " << strerror(errno);
}

bool mountedAt(const std::string& path) {
  // The blanks on both sides make path match a whole field: a mount at /t/FULL2 does not count as
  // /t/FULL. Path must be resolved and hold no character that the table escapes.
  return readFile("/proc/self/mountinfo").find(" " + path + " ") != std::string::npos;
}

// A path deeper than PATH_MAX below top, made one folder at a time.
void makeDeepFolder(const std::string& top) {
  // Each step works relative to an open folder, as the system refuses a whole path of PATH_MAX or
  // more.
  int at = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(at, 0);
  // Each round adds 200 letters and a slash. With PATH_MAX at 4096 and a top of 30 characters, 22
  // rounds bring the depth to 4452, past the limit of 4296.
  for (size_t depth = top.size(); depth < PATH_MAX + 200; depth += 201) {
    std::string component(200, 'p');
    ASSERT_EQ(mkdirat(at, component.c_str(), 0777), 0);
    int deeper = openat(at, component.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(deeper, 0);
    close(at);
    at = deeper;
  }
  int file = openat(at, "SONG.RAY", O_WRONLY | O_CREAT, 0666);
  EXPECT_GE(file, 0);
  close(file);
  // Without write permission here, SONG.RAY can be unlinked only after the removal has changed the
  // mode of this deepest folder.
  fchmod(at, 0555);
  close(at);
}

}  // namespace

TEST(TemporaryDirectory, IsNewAndResolvedBelowTheSystemsTemporaryDirectory) {
  TemporaryDirectory first;
  TemporaryDirectory second;
  EXPECT_NE(first.path, second.path);
  char* base = realpath(systemTemporaryDirectory().c_str(), nullptr);
  ASSERT_NE(base, nullptr);
  // The slash is part of the comparison, so a sibling whose name merely starts like the base does
  // not pass.
  EXPECT_EQ(first.path.compare(0, strlen(base) + 1, std::string(base) + "/"), 0) << first.path;
  free(base);
  char* resolved = realpath(first.path.c_str(), nullptr);
  ASSERT_NE(resolved, nullptr);
  EXPECT_EQ(first.path, resolved);
  free(resolved);
  EXPECT_EQ(namesIn(first.path), Names{});
}

TEST(TemporaryDirectory, RemovesWhatItMayNotWriteOrSearchAndNothingOutside) {
  // Declared before the directories, so it is destroyed after them: their destructors still read
  // this value, whatever the environment asked for.
  KeepSwitch removing("");
  TemporaryDirectory outside;
  writeFile(outside.path + "/TARGET", "outside");
  makeDirectory(outside.path + "/folder");
  writeFile(outside.path + "/folder/KEPT", "outside too");
  TemporaryDirectory temporary;
  const std::string& top = temporary.path;
  makeDirectory(top + "/ro");
  writeFile(top + "/ro/SONG.RAY", "song");
  makeDirectory(top + "/ro/inner", 0555);
  // Write permission goes only once the folder is filled; earlier, an ordinary user could not have
  // made what is in it.
  ASSERT_EQ(chmod((top + "/ro").c_str(), 0555), 0);
  makeDirectory(top + "/closed");
  writeFile(top + "/closed/SONG.asc", "copy");
  ASSERT_EQ(chmod((top + "/closed").c_str(), 0), 0);
  ASSERT_EQ(mkfifo((top + "/PIPE").c_str(), 0666), 0);
  ASSERT_EQ(symlink((outside.path + "/TARGET").c_str(), (top + "/LINK").c_str()), 0);
  ASSERT_EQ(symlink((outside.path + "/folder").c_str(), (top + "/FOLDER").c_str()), 0);
  ASSERT_EQ(symlink("NOWHERE", (top + "/DANGLING").c_str()), 0);
  makeDeepFolder(top);
  // Takes write permission from the top itself, which removeTree handles apart from the folders
  // below it.
  ASSERT_EQ(chmod(top.c_str(), 0555), 0);

  // The destructor of temporary later calls removeTree on the same path and finds nothing there,
  // which counts as success.
  EXPECT_TRUE(removeWithoutPrivileges(top));
  EXPECT_FALSE(pathExists(top));
  EXPECT_EQ(readFile(outside.path + "/TARGET"), "outside");
  EXPECT_EQ(readFile(outside.path + "/folder/KEPT"), "outside too");
}

TEST(TemporaryDirectory, RemovesWhatAnOrdinaryUserMadeInIt) {
  if (geteuid() != 0) GTEST_SKIP() << "only root runs the tool as another user";
  KeepSwitch removing("");
  // Outlives the inner block, so the path can be checked once the destructor has run.
  std::string top;
  {
    TemporaryDirectory temporary;
    top = temporary.path;
    makeDirectory(top + "/theirs");
    writeFile(top + "/theirs/SONG.mml", "mml");
    ASSERT_EQ(chown((top + "/theirs/SONG.mml").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown((top + "/theirs").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod((top + "/theirs").c_str(), 0500), 0);
  }
  EXPECT_FALSE(pathExists(top));
}

TEST(TemporaryDirectory, UnmountsWhatATestMountedInIt) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  KeepSwitch removing("");
  // Lives in the outer block, so that its file can still be read after the removal that had a view
  // of it.
  TemporaryDirectory outside;
  writeFile(outside.path + "/KEPT", "outside");
  std::string top;
  std::string busy;
  int held = -1;
  {
    TemporaryDirectory temporary;
    top = temporary.path;
    makeDirectory(top + "/FULL");
    if (mount("tmpfs", (top + "/FULL").c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "tmpfs cannot be mounted here: " << strerror(errno);
    }
    writeFile(top + "/FULL/FILLER", "filler");
    // Mounted twice on one point, and in use: a plain unmount fails.
    makeDirectory(top + "/BUSY");
    ASSERT_EQ(mount("tmpfs", (top + "/BUSY").c_str(), "tmpfs", 0, "size=64k"), 0);
    ASSERT_EQ(mount("tmpfs", (top + "/BUSY").c_str(), "tmpfs", 0, "size=64k"), 0);
    // Stays open until the inner block has ended. The plain umount2 of this file system then fails
    // as busy, and the removal has to fall back on MNT_DETACH.
    held = open((top + "/BUSY/OPEN").c_str(), O_WRONLY | O_CREAT, 0666);
    ASSERT_GE(held, 0);
    // Another folder seen through this one: only the view goes.
    makeDirectory(top + "/BOUND");
    // If both directories lie on one file system, the device number does not give this mount away;
    // a removal that walked into BOUND would delete KEPT.
    ASSERT_EQ(mount(outside.path.c_str(), (top + "/BOUND").c_str(), nullptr, MS_BIND, nullptr), 0);
    busy = top + "/BUSY";
  }
  if (held >= 0) close(held);
  EXPECT_FALSE(pathExists(top));
  EXPECT_FALSE(mountedAt(top + "/FULL"));
  EXPECT_FALSE(mountedAt(busy));
  EXPECT_FALSE(mountedAt(top + "/BOUND"));
  EXPECT_EQ(readFile(outside.path + "/KEPT"), "outside");
}

// Set by the failing test below, for the check after it.
std::string madeByAFailingTest;

// A free function that reports through a global, because EXPECT_FATAL_FAILURE runs its statement
// where the test's local variables cannot be reached. FAIL() returns from here, which destroys
// temporary.
void failWithAFolder() {
  TemporaryDirectory temporary;
  madeByAFailingTest = temporary.path;
  writeFile(temporary.path + "/SONG.mml", "half");
  FAIL() << "failed on purpose";
}

TEST(TemporaryDirectory, GoesWhenTheTestFails) {
  KeepSwitch removing("");
  // Accepts exactly one failure, so one added by the directory's destructor would fail this test
  // as well.
  EXPECT_FATAL_FAILURE(failWithAFolder(), "failed on purpose");
  ASSERT_FALSE(madeByAFailingTest.empty());
  EXPECT_FALSE(pathExists(madeByAFailingTest));
}

TEST(TemporaryDirectory, IsKeptAndToldWhenAskedTo) {
  std::string kept;
  // Only "1" of these keeps the directory; "0" and the empty string both mean removal.
  for (const char* value : {"1", "0", ""}) {
    SCOPED_TRACE(std::string("RAY2MML_KEEP_TEST_DIRECTORIES=") + value);
    KeepSwitch keep(value);
    // Capturing starts before the inner block because the message is written by the destructor at
    // its end.
    testing::internal::CaptureStderr();
    {
      TemporaryDirectory temporary;
      kept = temporary.path;
      writeFile(kept + "/SONG.mml", "look at me");
    }
    std::string told = testing::internal::GetCapturedStderr();
    bool keeps = std::string(value) == "1";
    EXPECT_EQ(pathExists(kept + "/SONG.mml"), keeps);
    EXPECT_EQ(told.find("kept " + kept) != std::string::npos, keeps) << told;
    std::string why;
    // Clears away the kept directory, and also holds for the other two values, since removeTree
    // returns true for a path that no longer exists.
    EXPECT_TRUE(removeTree(kept, &why)) << why;
  }
}
