// The memory platform's song and the steps of the files the tool makes
// (platform.h, "Files"): entries of its file system, the song read in place,
// a temporary file held apart until it is put in place. What the backup and
// the MML file decide with these steps is the shipped code's.

#include <cstdio>
#include <cstring>

#include "support/memory_platform/memory_internal.h"

namespace fake {

int openInput = -1;

namespace {

size_t inputPosition = 0;
char inputPath[kPathBufferSize];

}  // namespace

size_t readSong(size_t* position, void* block, size_t size) {
  const Entry& song = entries[openInput];
  size_t left = song.size - *position;
  size_t count = left < size ? left : size;
  memcpy(block, song.bytes + *position, count);
  *position += count;
  return count;
}

void resetFiles() {
  openInput = -1;
  inputPosition = 0;
  resetMadeFiles();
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
  return static_cast<long>(fake::readSong(&fake::inputPosition, buffer, size));
}

