// The memory platform's ".asc" copy: the song's bytes into a new entry, with
// the reasons a real backup fails or leaves a file alone, and a record of
// what was asked.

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
  // What stands at the backup's name decides, as on the systems' sides:
  // nothing is ever destroyed.
  const fake::Entry& song = fake::entries[from];
  int existing = fake::findPath(destination);
  if (existing == from) return fail(why, whySize, destination, "is the song itself");
  if (existing >= 0) {
    const fake::Entry& there = fake::entries[existing];
    if (there.directory) return fail(why, whySize, destination, "not a plain file");
    bool same = there.size == song.size && memcmp(there.bytes, song.bytes, song.size) == 0;
    return same || fail(why, whySize, destination, "exists and differs from the song");
  }
  int to = fake::entryFor(destination);
  if (to < 0) return fail(why, whySize, destination, "No space left on device");
  memcpy(fake::entries[to].bytes, song.bytes, song.size);
  fake::entries[to].size = song.size;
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
