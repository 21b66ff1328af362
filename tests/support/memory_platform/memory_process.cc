// The memory platform's process: an end of the process is a jump back to
// the test that ran the code, with its exit status.

#include <csetjmp>

#include "platform/process_exit.h"
#include "support/memory_platform/memory_internal.h"

namespace {

std::jmp_buf exitPoint;
int exitStatus = 0;

}  // namespace

void platformStart() {}

void platformExit(int status) {
  exitStatus = closeStreamsForExit(status, nullptr);
  std::longjmp(exitPoint, 1);
}

void platformExitAfterFailure(int status) {
  exitStatus = closeStreamsForExit(status, nullptr);
  fake::sayFailure();
  std::longjmp(exitPoint, 1);
}

namespace fake {

void startProcess() {
  resetFiles();
  restartConsole();
}

int runStage(void (*stage)()) {
  if (setjmp(exitPoint) != 0) return exitStatus;
  stage();
  consoleFlush();
  return -1;
}

}  // namespace fake
