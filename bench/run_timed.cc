// Runs one command the way bench/whole-process times it, and prints its
// wall time in nanoseconds and its peak resident memory in kilobytes:
//
//   run_timed STDIN-BYTES COMMAND [ARGUMENT...]
//
// The command gets STDIN-BYTES on a pipe as standard input and /dev/null as
// standard output. The clock runs from just before the child is spawned
// until it has been reaped; the memory is the child's own ru_maxrss. Kept
// free of the C++ library so that the few pages it has when it spawns
// (which the kernel counts into the child's peak) stay few.

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

long long nanosecondsNow() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

int main(int argumentCount, char** arguments) {
  if (argumentCount < 3) {
    fprintf(stderr, "usage: run_timed STDIN-BYTES COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const char* input = arguments[1];
  size_t inputLength = strlen(input);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    perror("run_timed: pipe");
    return 2;
  }
  // A few bytes fit in the pipe at once: written before the child starts,
  // they wait for it, and the child sees the end of its input behind them.
  if (write(pipeEnds[1], input, inputLength) != static_cast<ssize_t>(inputLength)) {
    perror("run_timed: write");
    return 2;
  }
  close(pipeEnds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  long long start = nanosecondsNow();
  pid_t child;
  int failed = posix_spawnp(&child, arguments[2], &actions, nullptr, arguments + 2, environ);
  if (failed != 0) {
    fprintf(stderr, "run_timed: %s: %s\n", arguments[2], strerror(failed));
    return 2;
  }
  int status;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) {
    perror("run_timed: wait4");
    return 2;
  }
  long long end = nanosecondsNow();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "run_timed: %s did not succeed (status %d)\n", arguments[2], status);
    return 1;
  }
  printf("%lld %ld\n", end - start, usage.ru_maxrss);
  return 0;
}
