// What the memory platform records of the ".asc" backups that the shipped
// code makes through its steps (memory_made_files.cc).

#include <cstdio>

#include "support/memory_platform/memory_internal.h"

namespace {

long copies = 0;
char copySource[kPathBufferSize];
char copyDestination[kPathBufferSize];
size_t consoleLengthAtCopy = 0;

}  // namespace

namespace fake {

void recordCopySource(const char* source) { snprintf(copySource, sizeof copySource, "%s", source); }

void recordCopy(const char* destination) {
  ++copies;
  snprintf(copyDestination, sizeof copyDestination, "%s", destination);
  consoleLengthAtCopy = consoleLengthShown();
}

void resetCopies() {
  copies = 0;
  copySource[0] = '\0';
  copyDestination[0] = '\0';
  consoleLengthAtCopy = 0;
}

long copyCount() { return copies; }
std::string lastCopySource() { return copySource; }
std::string lastCopyDestination() { return copyDestination; }
std::string consoleShownAtCopy() { return consoleOutput().substr(0, consoleLengthAtCopy); }

}  // namespace fake
