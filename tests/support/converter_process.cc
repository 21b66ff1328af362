/*
 * Runs the converter inside the test's own process, its state put back first. The arguments are
 * copied to static storage, where the lambda given to the stage reaches them without a capture.
 */
#include "support/converter_process.h"

#include <cstdio>

#include "driver/driver.h"
#include "platform/platform.h"

namespace {

constexpr int kMaxArguments = 15;
constexpr size_t kArgumentCapacity = kPathBufferSize;

int argumentCount = 0;
char* arguments[kMaxArguments + 1];
char argumentText[kMaxArguments][kArgumentCapacity];

}  // namespace

void freshProcess(fake::System system) {
  fake::reset(system);
  resetConverterState();
}

int runProcess(int count, const char* const* given) {
  fake::startProcess();
  resetConverterState();
  // Arguments past the fifteenth are dropped, so the closing null still has a slot.
  argumentCount = count < kMaxArguments ? count : kMaxArguments;
  for (int i = 0; i < argumentCount; ++i) {
    // Cuts an argument that is too long, keeping its terminator.
    snprintf(argumentText[i], kArgumentCapacity, "%s", given[i]);
    arguments[i] = argumentText[i];
  }
  arguments[argumentCount] = nullptr;
  return fake::runStage([] { runConverter(argumentCount, arguments); });
}

int runProcess(const char* argument) {
  const char* given[] = {"ray2mml", argument};
  return runProcess(2, given);
}
