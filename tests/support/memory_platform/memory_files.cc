// The memory platform's song and MML file: entries of its file system read
// and written in place.

#include <cstring>

#include "support/memory_platform/memory_internal.h"

namespace fake {

int openInput = -1;

namespace {

size_t inputPosition = 0;
int openOutput = -1;
bool outputFailed = false;

}  // namespace

void resetFiles() {
  openInput = -1;
  inputPosition = 0;
  openOutput = -1;
  outputFailed = false;
}

}  // namespace fake

using fake::entries;

bool inputOpen(const char* path) {
  if (fake::faulty(fake::Call::InputOpen)) return false;
  int found = fake::findPath(path);
  if (found < 0 || entries[found].directory) return false;
  fake::openInput = found;
  fake::inputPosition = 0;
  return true;
}

long inputRead(unsigned char* buffer, size_t size) {
  if (fake::faulty(fake::Call::InputRead) || fake::openInput < 0) return -1;
  const fake::Entry& entry = entries[fake::openInput];
  size_t left = entry.size - fake::inputPosition;
  size_t count = left < size ? left : size;
  memcpy(buffer, entry.bytes + fake::inputPosition, count);
  fake::inputPosition += count;
  return static_cast<long>(count);
}

bool outputCreate(const char* name) {
  fake::openOutput = -1;
  fake::outputFailed = true;
  if (fake::faulty(fake::Call::OutputCreate)) return false;
  int found = fake::findPath(name);
  if (found >= 0 && (entries[found].directory || entries[found].readOnly)) return false;
  int entry = fake::entryFor(name);
  if (entry < 0) return false;
  entries[entry].size = 0;
  fake::openOutput = entry;
  fake::outputFailed = false;
  return true;
}

bool outputWrite(const char* bytes, size_t length) {
  if (fake::faulty(fake::Call::OutputWrite) || fake::openOutput < 0) {
    fake::outputFailed = true;
    return false;
  }
  fake::Entry& entry = entries[fake::openOutput];
  if (entry.size + length > sizeof entry.bytes) {
    fake::outputFailed = true;  // the disk is full
    return false;
  }
  memcpy(entry.bytes + entry.size, bytes, length);
  entry.size += length;
  return true;
}

bool outputClose() {
  if (fake::openOutput < 0) return !fake::outputFailed;
  if (fake::faulty(fake::Call::OutputClose)) fake::outputFailed = true;
  fake::openOutput = -1;
  return !fake::outputFailed;
}
