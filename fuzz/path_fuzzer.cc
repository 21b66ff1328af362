// The path resolver and the name matcher on arbitrary bytes. The input is
// the path typed, resolved under the rules of each system; up to its first
// zero byte it is also the pattern, and behind it the name, for the matcher.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "path/path_resolver.h"
#include "path/wildcard_matcher.h"
#include "support/memory_platform/memory_platform.h"
#include "support/converter_process.h"

namespace {

void setUpDisks(fake::System system) {
  freshProcess(system);
  if (system == fake::System::Windows) {
    fake::setDrive(1, "");
    fake::setDrive(3, "MUSIC\\RAY");
    fake::addFile("C:\\MUSIC\\RAY\\SONG.RAY", "Ray\n");
    fake::addDirectory("C:\\MUSIC\\RAY\\SUBDIR");
    fake::addDirectory("C:\\MUSIC\\X");
  } else {
    fake::setDrive(3, "home/ann");
    fake::addFile("/home/ann/SONG.RAY", "Ray\n");
    fake::addDirectory("/home/ann/SUBDIR");
    fake::addDirectory("/home/X");
  }
}

char directory[kPathBufferSize];
char systemDirectory[kPathBufferSize];
char name[kMaxNameLength + 2];

void resolveUnder(fake::System system, const char* text) {
  setUpDisks(system);
  memset(directory, 0, sizeof directory);
  memset(systemDirectory, 0, sizeof systemDirectory);
  memset(name, 0, sizeof name);
  int16_t result = resolvePath(directory, systemDirectory, name, text);
  if (result != 0 && result != 1) abort();
  if (strnlen(directory, sizeof directory) == sizeof directory) abort();
  size_t bytesAllowed = pathRules().maxDirectory * (pathRules().doubleByteNames ? 2 : 1);
  if (strnlen(systemDirectory, sizeof systemDirectory) > bytesAllowed) abort();
  if (strnlen(name, sizeof name) > kMaxNameLength) abort();
  if (result != 0) return;
  // Both forms end in their separator, and the shown one is the system's
  // with "C:" ahead of a POSIX root.
  size_t shown = strlen(directory);
  size_t named = strlen(systemDirectory);
  if (directory[1] != ':' || directory[shown - 1] != '\\') abort();
  if (systemDirectory[named - 1] != pathRules().separator) abort();
  if (shown != named + (pathRules().drives ? 0 : 2)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char text[2 * kPathBufferSize];
  if (size >= sizeof text) return 0;
  memcpy(text, data, size);
  text[size] = '\0';
  resolveUnder(fake::System::Windows, text);
  resolveUnder(fake::System::Posix, text);

  const char* pattern = text;
  const char* matched = size > strlen(text) ? text + strlen(text) + 1 : "";
  int16_t match = matchWildcard(pattern, matched);
  if (match < -1 || match > 1) abort();
  if (match != -1 && (strlen(pattern) > kMaxNameLength || strlen(matched) > kMaxNameLength)) abort();
  return 0;
}
