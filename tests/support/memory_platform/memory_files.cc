// The memory platform's song and MML file: entries of its file system, the
// song read in place, the MML file held apart until it is finished.

#include <cstdio>
#include <cstring>

#include "support/memory_platform/memory_internal.h"

namespace fake {

int openInput = -1;

namespace {

size_t inputPosition = 0;
char inputPath[kPathBufferSize];
bool outputOpen = false;
bool outputFailed = false;
char outputPath[kPathBufferSize];
unsigned char staged[kFileCapacity];
size_t stagedSize = 0;

}  // namespace

void resetFiles() {
  openInput = -1;
  inputPosition = 0;
  outputOpen = false;
  outputFailed = false;
  stagedSize = 0;
}

}  // namespace fake

using fake::entries;

bool inputOpen(const char* path) {
  if (fake::faulty(fake::Call::InputOpen)) return fake::noteFailure(path, "Input/output error");
  int found = fake::findPath(path);
  if (found < 0) return fake::noteFailure(path, "No such file or directory");
  if (entries[found].directory) return fake::noteFailure(path, "Is a directory");
  fake::openInput = found;
  fake::inputPosition = 0;
  snprintf(fake::inputPath, sizeof fake::inputPath, "%s", path);
  return true;
}

long inputRead(unsigned char* buffer, size_t size) {
  if (fake::faulty(fake::Call::InputRead) || fake::openInput < 0) {
    fake::noteFailure(fake::inputPath, "Input/output error");
    return -1;
  }
  const fake::Entry& entry = entries[fake::openInput];
  size_t left = entry.size - fake::inputPosition;
  size_t count = left < size ? left : size;
  memcpy(buffer, entry.bytes + fake::inputPosition, count);
  fake::inputPosition += count;
  return static_cast<long>(count);
}

// The bytes are held apart until the file is finished, as the systems'
// sides hold them in a temporary file: an older file of the name stays
// whole until then.
bool outputCreate(const char* name) {
  fake::outputOpen = false;
  fake::outputFailed = true;
  fake::stagedSize = 0;
  snprintf(fake::outputPath, sizeof fake::outputPath, "%s", name);
  if (fake::faulty(fake::Call::OutputCreate)) return fake::noteFailure(name, "Input/output error");
  int found = fake::findPath(name);
  if (found >= 0 && entries[found].directory) return fake::noteFailure(name, "Is a directory");
  if (found >= 0 && entries[found].readOnly) return fake::noteFailure(name, "Permission denied");
  fake::outputOpen = true;
  fake::outputFailed = false;
  return true;
}

bool outputWrite(const char* bytes, size_t length) {
  if (fake::faulty(fake::Call::OutputWrite) || !fake::outputOpen) {
    fake::outputFailed = true;
    fake::noteFailure(fake::outputPath, "Input/output error");
    return false;
  }
  if (fake::stagedSize + length > sizeof fake::staged) {
    fake::outputFailed = true;
    fake::noteFailure(fake::outputPath, "No space left on device");
    return false;
  }
  memcpy(fake::staged + fake::stagedSize, bytes, length);
  fake::stagedSize += length;
  return true;
}

bool outputFinish() {
  if (!fake::outputOpen) return false;
  fake::outputOpen = false;
  if (fake::faulty(fake::Call::OutputClose)) {
    fake::outputFailed = true;
    fake::noteFailure(fake::outputPath, "Input/output error");
  }
  if (fake::outputFailed) return false;
  int entry = fake::entryFor(fake::outputPath);
  if (entry < 0) {
    fake::outputFailed = true;
    return fake::noteFailure(fake::outputPath, "No space left on device");
  }
  memcpy(entries[entry].bytes, fake::staged, fake::stagedSize);
  entries[entry].size = fake::stagedSize;
  return true;
}

void outputDiscard() { fake::outputOpen = false; }
