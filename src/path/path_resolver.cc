// Turns the typed path of the song into inputDir and inputName.
//
// Every scan here goes byte by byte and knows no double-byte characters: the
// second byte of a Shift_JIS character that happens to be 5Ch is taken as a
// separator, as the home system's own tools take it.
//
// Sections: the two buffers, small helpers, driveDirectory, fullDirectory,
// resolvePath.

#include "path/path_resolver.h"

#include <cstddef>
#include <cstring>

#include "platform/platform.h"

// ============================== The buffers ================================

char inputDir[kMaxDirLength + 1];
char inputName[kMaxNameLength + 2];

void resetPathState() {
  memset(inputDir, 0, sizeof inputDir);
  memset(inputName, 0, sizeof inputName);
}

namespace {

// What the directory look-up leaves behind; only the attribute byte is read.
uint8_t foundAttributes;

constexpr size_t kMaxDir = static_cast<size_t>(kMaxDirLength);
constexpr size_t kMaxName = static_cast<size_t>(kMaxNameLength);
constexpr size_t kMaxComponent = static_cast<size_t>(kMaxComponentLength);
constexpr size_t kDrivePrefixLength = 3;  // "C:\"
constexpr int kDriveLetterBase = 64;      // drive 1 is "A"

// The longest current directory, behind the prefix and with its final "\",
// fills the directory buffer exactly.
static_assert(kDrivePrefixLength + (kCurrentDirectorySize - 1) + 1 == kMaxDir,
              "the current directory area must match the directory buffer");

// ============================== Helpers ====================================

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Drive numbers come from any byte the user typed before a colon, so they
// are worked out on the byte's unsigned value.
int driveNumberOf(char letter) {
  unsigned char code = static_cast<unsigned char>(letter);
  if (code >= 'a' && code <= 'z') code = static_cast<unsigned char>(code - ('a' - 'A'));
  return code - kDriveLetterBase;
}

char driveLetterOf(int drive) { return static_cast<char>(static_cast<unsigned char>(drive + kDriveLetterBase)); }

void writeDrivePrefix(char* output, int drive) {
  output[0] = driveLetterOf(drive);
  output[1] = ':';
  output[2] = '\\';
}

// Takes the last directory off an output that ends in "\". The bytes taken
// off are cleared, so that a later failure leaves only what is still meant.
bool takeOffLastDirectory(char* output, size_t* length) {
  if (*length <= kDrivePrefixLength) return false;
  size_t end = *length - 1;  // the final "\"
  while (end > kDrivePrefixLength && output[end - 1] != '\\') --end;
  memset(output + end, 0, *length - end);
  *length = end;
  return true;
}

// fullDirectory on the first length bytes of path, so that the directory
// part of a longer path can be resolved without copying or changing it.
char* fullDirectoryOf(char* output, const char* path, size_t length) {
  if (length == 0) return driveDirectory(output, 0);

  int drive;
  size_t at = 0;
  if (length >= 2 && path[1] == ':') {
    drive = driveNumberOf(path[0]);
    at = 2;
  } else {
    drive = getCurrentDrive() + 1;
  }

  size_t written;
  if (at < length && isSeparator(path[at])) {
    // An absolute path: the drive is not asked, so any letter is taken.
    writeDrivePrefix(output, drive);
    written = kDrivePrefixLength;
    ++at;
  } else {
    if (driveDirectory(output, drive) == nullptr) return nullptr;
    written = strlen(output);
  }

  while (at < length) {
    size_t end = at;
    while (end < length && !isSeparator(path[end])) ++end;
    size_t componentLength = end - at;
    const char* component = path + at;
    at = end < length ? end + 1 : end;  // the separator after it, if any

    if (componentLength == 1 && component[0] == '.') continue;
    if (componentLength == 2 && component[0] == '.' && component[1] == '.') {
      if (!takeOffLastDirectory(output, &written)) return nullptr;
      continue;
    }
    if (componentLength == 0 || component[0] == '.') return nullptr;

    for (size_t i = 0; i < componentLength; ++i) {
      if (i >= kMaxComponent || written >= kMaxDir) return nullptr;
      output[written++] = component[i];
    }
    if (written >= kMaxDir) return nullptr;
    output[written++] = '\\';
  }
  output[written] = '\0';
  return output;
}

}  // namespace

// ============================== driveDirectory =============================

char* driveDirectory(char* output, int drive) {
  if (drive == 0) drive = getCurrentDrive() + 1;
  writeDrivePrefix(output, drive);
  char* area = output + kDrivePrefixLength;
  if (!getCurrentDirectory(drive, area)) return nullptr;
  // A report without a terminator in the area is longer than 63 characters:
  // refused, rather than cut or let past the end of the buffer.
  if (memchr(area, '\0', kCurrentDirectorySize) == nullptr) {
    memset(area, 0, kMaxDir + 1 - kDrivePrefixLength);
    return nullptr;
  }
  size_t length = strlen(output);
  if (output[length - 1] != '\\') {
    output[length] = '\\';
    output[length + 1] = '\0';
  }
  return output;
}

// ============================== fullDirectory ==============================

char* fullDirectory(char* output, const char* path) { return fullDirectoryOf(output, path, strlen(path)); }

// ============================== resolvePath ================================

int16_t resolvePath(char* directory, char* name, const char* path) {
  size_t length = strlen(path);
  if (length == 0) {
    if (driveDirectory(directory, 0) == nullptr) return 1;
    strcpy(name, "*.*");
    return 0;
  }

  size_t lastStart = 0;  // where the last component begins
  for (size_t i = 0; i < length; ++i) {
    if (isSeparator(path[i]) || path[i] == ':') lastStart = i + 1;
  }
  const char* last = path + lastStart;
  size_t lastLength = length - lastStart;

  bool namesDirectory = lastLength == 0;
  if (!namesDirectory) {
    if (lastLength > kMaxName) return 1;
    bool pattern = memchr(last, '?', lastLength) != nullptr || memchr(last, '*', lastLength) != nullptr;
    namesDirectory = !pattern && findFirstEntry(path, &foundAttributes) &&
                     (foundAttributes & kDirectoryAttribute) != 0;
  }
  if (namesDirectory) {
    if (fullDirectoryOf(directory, path, length) == nullptr) return 1;
    strcpy(name, "*.*");
    return 0;
  }

  // A file name, or a name that names nothing yet: keep it as typed.
  memcpy(name, last, lastLength);
  name[lastLength] = '\0';
  return fullDirectoryOf(directory, path, lastStart) == nullptr ? 1 : 0;
}
