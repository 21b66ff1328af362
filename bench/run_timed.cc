// Runs one command the way bench/whole-process times it, and prints its
// wall time in nanoseconds and its peak resident memory in kilobytes:
//
//   run_timed [--remove FILE] STDIN-BYTES COMMAND [ARGUMENT...]
//
// The command is spawned directly, with no shell. It gets STDIN-BYTES on a
// pipe as standard input, and its standard output is a pipe that this
// program reads to the end and throws away. --remove FILE deletes FILE
// first, outside the clock. The clock runs from just before the child is
// spawned until it has been reaped; the memory is the child's own
// ru_maxrss.
//
// The child is spawned with vfork, and the kernel counts the memory that
// this program has at that moment into the child's peak. So this program
// is linked statically and kept free of the C++ library: its few pages stay
// below the peak of any child worth timing.

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

long long nanosecondsNow() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int usage() {
  fprintf(stderr, "usage: run_timed [--remove FILE] STDIN-BYTES COMMAND [ARGUMENT...]\n");
  return 2;
}

}  // namespace

int main(int argumentCount, char** arguments) {
  int next = 1;
  if (next < argumentCount && strcmp(arguments[next], "--remove") == 0) {
    if (next + 1 >= argumentCount) return usage();
    if (unlink(arguments[next + 1]) != 0 && errno != ENOENT) {
      perror("run_timed: --remove");
      return 2;
    }
    next += 2;
  }
  if (argumentCount - next < 2) return usage();
  const char* input = arguments[next];
  char** command = arguments + next + 1;

  size_t inputLength = strlen(input);
  int inputEnds[2];
  int outputEnds[2];
  if (pipe(inputEnds) != 0 || pipe(outputEnds) != 0) {
    perror("run_timed: pipe");
    return 2;
  }
  // A few bytes fit in the pipe at once: written before the child starts,
  // they wait for it, and the child sees the end of its input behind them.
  if (write(inputEnds[1], input, inputLength) != static_cast<ssize_t>(inputLength)) {
    perror("run_timed: write");
    return 2;
  }
  close(inputEnds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputEnds[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outputEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, inputEnds[0]);
  posix_spawn_file_actions_addclose(&actions, outputEnds[0]);
  posix_spawn_file_actions_addclose(&actions, outputEnds[1]);

  long long start = nanosecondsNow();
  pid_t child;
  int failed = posix_spawnp(&child, command[0], &actions, nullptr, command, environ);
  if (failed != 0) {
    fprintf(stderr, "run_timed: %s: %s\n", command[0], strerror(failed));
    return 2;
  }
  close(inputEnds[0]);
  close(outputEnds[1]);
  static char drain[64 * 1024];
  for (;;) {
    ssize_t got = read(outputEnds[0], drain, sizeof drain);
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  int status;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) {
    perror("run_timed: wait4");
    return 2;
  }
  long long end = nanosecondsNow();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "run_timed: %s did not succeed (status %d)\n", command[0], status);
    return 1;
  }
  printf("%lld %ld\n", end - start, usage.ru_maxrss);
  return 0;
}
