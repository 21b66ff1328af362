#include "platform/process_exit.h"

#include "platform/platform.h"

int closeStreamsForExit(int status, void (*sayWhy)()) {
  consoleEndKeys();
  bool written = consoleFlush();
  temporaryRemove(kMmlTemporary);  // an MML file begun but not finished
  if (written) return status;
  if (sayWhy != nullptr) sayWhy();
  return status == 0 ? 2 : status;
}
