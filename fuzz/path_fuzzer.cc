// The path resolver and the name matcher on arbitrary bytes. The input is
// the path typed; up to its first zero byte it is also the pattern, and
// behind it the name, for the matcher.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "path/path_resolver.h"
#include "path/wildcard_matcher.h"
#include "platform/fake_platform.h"

namespace {

void setUpDisks() {
  fake::reset();
  fake::setDrive(1, "");
  fake::setDrive(3, "MUSIC\\RAY");
  fake::addFile("C:\\MUSIC\\RAY\\SONG.RAY", "Ray\n");
  fake::addDirectory("C:\\MUSIC\\RAY\\SUBDIR");
  fake::addDirectory("C:\\MUSIC\\X");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char text[512];
  if (size >= sizeof text) return 0;
  memcpy(text, data, size);
  text[size] = '\0';
  setUpDisks();

  char directory[kMaxDirLength + 1] = {};
  char name[kMaxNameLength + 2] = {};
  int16_t result = resolvePath(directory, name, text);
  if (result != 0 && result != 1) abort();
  if (strnlen(directory, sizeof directory) > static_cast<size_t>(kMaxDirLength)) abort();
  if (strnlen(name, sizeof name) > static_cast<size_t>(kMaxNameLength)) abort();
  if (result == 0 && (directory[1] != ':' || directory[strlen(directory) - 1] != '\\')) abort();

  const char* pattern = text;
  const char* matched = size > strlen(text) ? text + strlen(text) + 1 : "";
  int16_t match = matchWildcard(pattern, matched);
  if (match < -1 || match > 1) abort();
  if (match != -1 && (strlen(pattern) > 12 || strlen(matched) > 12)) abort();
  return 0;
}
