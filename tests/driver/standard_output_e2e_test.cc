// Standard output that cannot be written: the converter must not end as if
// all went well, and says so on standard error.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/run_tool.h"
#include "support/temporary_directory.h"

namespace {

// Both tests give the built tool a standard output that takes no bytes, then read its exit status
// and its standard error through a pipe. The first sends a whole conversion through
// runWithBadOutput, once with descriptor 1 on /dev/full, where a write fails for lack of space,
// and once with descriptor 1 closed. The second forks for itself, because it starts the tool
// without arguments and needs neither a song nor keys.
enum class Output { DevFull, Closed };

struct Result {
  int status;
  std::string errors;
};

// Runs ray2mml SONG.ASC in directory with "\r" as standard input.
Result runWithBadOutput(const std::string& directory, Output output) {
  writeFile(directory + "/keys", "\r");
  int errorPipe[2];
  if (pipe(errorPipe) != 0) abort();
  pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    int keys = open("keys", O_RDONLY);
    dup2(keys, 0);
    close(keys);
    if (output == Output::DevFull) {
      int full = open("/dev/full", O_WRONLY);
      dup2(full, 1);
      close(full);
    } else {
      close(1);
    }
    dup2(errorPipe[1], 2);
    close(errorPipe[0]);
    close(errorPipe[1]);
    execl(RAY2MML_BINARY, "ray2mml", "SONG.ASC", static_cast<char*>(nullptr));
    // Reached only if execl failed; 127, like 126 above, cannot be mistaken for the status 2 the
    // test expects.
    _exit(127);
  }
  // A pipe reports its end only when every write end is closed, the parent's copy included, so
  // reading to the end would otherwise wait for ever.
  close(errorPipe[1]);
  // Read before waitpid: a child that fills the pipe blocks until someone reads, and would then
  // never exit.
  std::string errors = drain(errorPipe[0]);
  close(errorPipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit status; -1 makes the comparison with 2 fail.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors};
}

}  // namespace

TEST(StandardOutput, AFailureToWriteItIsAFailureOfTheRun) {
  if (toolIsWindows()) GTEST_SKIP() << "/dev/full and a closed descriptor are POSIX's";
  for (Output output : {Output::DevFull, Output::Closed}) {
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/SONG.ASC", "Ray\n100 3 \n060  48\n062  48\n");
    Result result = runWithBadOutput(directory, output);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.errors.find("standard output"), std::string::npos) << result.errors;
  }
}

TEST(StandardOutput, AFailedUsageMessageKeepsItsOwnStatus) {
  if (toolIsWindows()) GTEST_SKIP() << "/dev/full is POSIX's";
  int errorPipe[2];
  ASSERT_EQ(pipe(errorPipe), 0);
  pid_t child = fork();
  if (child == 0) {
    int full = open("/dev/full", O_WRONLY);
    dup2(full, 1);
    dup2(errorPipe[1], 2);
    execl(RAY2MML_BINARY, "ray2mml", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(errorPipe[1]);
  char block[512];
  EXPECT_GT(read(errorPipe[0], block, sizeof block), 0);
  close(errorPipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 2);
}
