// The memory platform's ".asc" copy: one entry's bytes into another, with
// the reasons a real copy fails, and a record of what was asked.

#include <cstdio>
#include <cstring>

#include "support/memory_platform/memory_internal.h"

namespace {

long copies = 0;
char copySource[kPathBufferSize];
char copyDestination[kPathBufferSize];
size_t consoleLengthAtCopy = 0;

bool fail(char* why, size_t whySize, const char* path, const char* reason) {
  snprintf(why, whySize, "%s: %s", path, reason);
  return false;
}

}  // namespace

bool copyFile(const char* source, const char* destination, char* why, size_t whySize) {
  ++copies;
  snprintf(copySource, sizeof copySource, "%s", source);
  snprintf(copyDestination, sizeof copyDestination, "%s", destination);
  consoleLengthAtCopy = fake::consoleLengthShown();
  if (fake::faulty(fake::Call::Copy)) {
    snprintf(why, whySize, "%s", "injected fault");
    return false;
  }
  int from = fake::findPath(source);
  if (from < 0 || fake::entries[from].directory) return fail(why, whySize, source, "No such file or directory");
  if (from != fake::openInput) return fail(why, whySize, source, "not the file being converted");
  int existing = fake::findPath(destination);
  if (existing >= 0 && (fake::entries[existing].directory || fake::entries[existing].readOnly)) {
    return fail(why, whySize, destination, "Permission denied");
  }
  int to = fake::entryFor(destination);
  if (to < 0) return fail(why, whySize, destination, "No space left on device");
  if (to != from) {
    memcpy(fake::entries[to].bytes, fake::entries[from].bytes, fake::entries[from].size);
    fake::entries[to].size = fake::entries[from].size;
  }
  return true;
}

namespace fake {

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
