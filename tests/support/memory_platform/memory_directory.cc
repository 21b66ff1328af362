// The memory platform's directory services and path rules: the drives and
// current directories it was given, and look-ups in its file system, with
// the rules of the system it plays.

#include <cstring>

#include "support/memory_platform/memory_internal.h"

namespace fake {

System playedSystem = System::Windows;
bool driveExists[kDriveCount + 1];
char driveDirectory[kDriveCount + 1][kPathSize];
int currentDrive = 3;

namespace {

// The limits of each system: POSIX as the tool's real side reports them;
// Windows with Shift_JIS pairs and MAX_PATH, as its ANSI calls had it, so
// that the resolver's rules for pairs and limits are played through.
PathRules windowsRules = {true, true, true, '\\', 255, 259, true, false};
const PathRules kPosixRules = {false, false, false, '/', 255, 4095, false, false};

}  // namespace

void setDoubleByteNames(bool doubleByte) { windowsRules.doubleByteNames = doubleByte; }

void setDrive(int drive, const char* currentDirectory) {
  driveExists[drive] = true;
  size_t length = strlen(currentDirectory);
  if (length >= kPathSize) length = kPathSize - 1;
  memcpy(driveDirectory[drive], currentDirectory, length);
  driveDirectory[drive][length] = '\0';
}

void removeDrive(int drive) { driveExists[drive] = false; }

void setCurrentDrive(int drive) { currentDrive = drive; }

}  // namespace fake

using fake::driveDirectory;
using fake::driveExists;

const PathRules& pathRules() {
  return fake::playedSystem == fake::System::Posix ? fake::kPosixRules : fake::windowsRules;
}

int getCurrentDrive() { return fake::currentDrive - 1; }

bool getCurrentDirectory(int drive, char* area, size_t size) {
  if (fake::faulty(fake::Call::CurrentDirectory)) return false;
  if (drive < 1 || drive > fake::kDriveCount || !driveExists[drive]) return false;
  size_t length = strlen(driveDirectory[drive]);
  if (length >= size) return false;
  memcpy(area, driveDirectory[drive], length + 1);
  return true;
}

bool findFirstEntry(const char* path, uint8_t* attributes) {
  if (fake::faulty(fake::Call::FindEntry)) return false;
  static char absolute[fake::kPathSize];
  if (!fake::absolutePath(path, absolute)) return false;
  if (fake::isRootPath(absolute)) {
    *attributes = kDirectoryAttribute;
    return true;
  }
  int found = fake::findEntry(absolute);
  if (found < 0) return false;
  *attributes = fake::entries[found].directory ? kDirectoryAttribute : 0;
  return true;
}
