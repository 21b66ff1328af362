#include "path/file_name.h"

#include <cstring>

#include "path/path_limits.h"
#include "platform/platform.h"

namespace {

// A dot is never the second byte of a Shift_JIS pair (those are 40h and
// up), so the last one can be found byte by byte.
size_t lastDot(const char* name, size_t length) {
  for (size_t at = length; at > 0; --at) {
    if (name[at - 1] == '.') return at - 1;
  }
  return length;
}

// The length of the name as the system reads it.
size_t systemNameLength(const char* name) {
  size_t length = strnlen(name, kMaxNameLength);
  if (!pathRules().dropsTrailingDots) return length;
  // Blanks and dots are never a pair's second byte either.
  while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) --length;
  return length;
}

char extension[kMaxNameLength + 1];

}  // namespace

size_t baseNameLength(const char* name) { return lastDot(name, systemNameLength(name)); }

const char* extensionPart(const char* name) {
  size_t length = systemNameLength(name);
  size_t dot = lastDot(name, length);
  size_t from = dot < length ? dot : 0;
  memcpy(extension, name + from, length - from);
  extension[length - from] = '\0';
  return extension;
}
