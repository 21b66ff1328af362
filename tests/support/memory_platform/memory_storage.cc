// The memory platform's file system and its fault counter.
//
// Paths are made absolute the way the played system makes them, with the
// separators, drives and double-byte names of its path rules, and compared
// the way it compares them: without regard to case on Windows, exactly on
// POSIX.
//
// Sections: paths, entries, faults, the tests' controls.

#include <cstdio>
#include <cstring>

#include "support/memory_platform/memory_internal.h"

namespace fake {

Entry entries[kMaxEntries];

namespace {

long callsMade = 0;
long callsOfFailingKind = 0;
long failingCall = 0;
Call failingKind = Call::Any;
bool faultWasHit = false;

// ============================== Paths ======================================

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Its own reading of Shift_JIS, as the system it plays reads names: kept
// apart from the resolver's, so that a fault there does not hide here.
bool isLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool isSeparator(char c) { return c == '/' || (pathRules().backslashSeparates && c == '\\'); }

size_t characterAt(const char* text) {
  bool pair = pathRules().doubleByteNames && isLeadByte(static_cast<unsigned char>(text[0])) && text[1] != '\0';
  return pair ? 2 : 1;
}

size_t rootLength() { return pathRules().drives ? 3 : 1; }

// Appends one component to an absolute path, or takes the last one off for
// "..". False when ".." finds nothing to take off or the path gets too long.
bool appendComponent(char* path, const char* component, size_t length) {
  if (length == 0 || (length == 1 && component[0] == '.')) return true;
  size_t pathLength = strlen(path);
  if (length == 2 && component[0] == '.' && component[1] == '.') {
    if (pathLength <= rootLength()) return false;  // already at the root
    size_t cut = rootLength();
    for (size_t at = rootLength(); at < pathLength; at += characterAt(path + at)) {
      if (path[at] == pathRules().separator) cut = at;
    }
    path[cut] = '\0';
    return true;
  }
  if (pathLength + length + 2 > kPathSize) return false;
  if (pathLength > rootLength()) path[pathLength++] = pathRules().separator;
  memcpy(path + pathLength, component, length);
  path[pathLength + length] = '\0';
  return true;
}

bool appendComponents(char* path, const char* text) {
  while (*text != '\0') {
    const char* end = text;
    while (*end != '\0' && !isSeparator(*end)) end += characterAt(end);
    if (!appendComponent(path, text, static_cast<size_t>(end - text))) return false;
    text = *end != '\0' ? end + 1 : end;
  }
  return true;
}

bool samePath(const char* a, const char* b) {
  if (playedSystem == System::Posix) return strcmp(a, b) == 0;
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (upper(*a) != upper(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

int findEntry(const char* absolute) {
  for (int i = 0; i < kMaxEntries; ++i) {
    if (entries[i].used && samePath(entries[i].path, absolute)) return i;
  }
  return -1;
}

bool absolutePath(const char* path, char* out) {
  int drive = currentDrive;
  const char* rest = path;
  if (pathRules().drives && path[0] != '\0' && path[1] == ':') {
    drive = upper(path[0]) - 'A' + 1;
    rest = path + 2;
  }
  if (drive < 1 || drive > kDriveCount || !driveExists[drive]) return false;
  if (pathRules().drives) {
    snprintf(out, kPathSize, "%c:\\", 'A' + drive - 1);
  } else {
    snprintf(out, kPathSize, "/");
  }
  if (!isSeparator(rest[0]) && !appendComponents(out, driveDirectory[drive])) return false;
  return appendComponents(out, rest);
}

bool isRootPath(const char* absolute) { return strlen(absolute) == rootLength(); }

int findPath(const char* path) {
  static char absolute[kPathSize];
  return absolutePath(path, absolute) ? findEntry(absolute) : -1;
}

// ============================== Entries ====================================

int entryFor(const char* path) {
  static char absolute[kPathSize];
  if (!absolutePath(path, absolute)) return -1;
  int found = findEntry(absolute);
  if (found >= 0) return found;
  for (int i = 0; i < kMaxEntries; ++i) {
    if (!entries[i].used) {
      memset(&entries[i], 0, sizeof entries[i] - sizeof entries[i].bytes);
      entries[i].used = true;
      snprintf(entries[i].path, kPathSize, "%s", absolute);
      return i;
    }
  }
  return -1;
}

// ============================== Faults =====================================

// Every call through the seam counts; the one named by failCall() fails.
bool faulty(Call kind) {
  ++callsMade;
  if (failingKind != Call::Any && kind != failingKind) return false;
  ++callsOfFailingKind;
  if (callsOfFailingKind != failingCall) return false;
  faultWasHit = true;
  return true;
}

// ============================== The tests' controls ========================

void reset(System system) {
  for (Entry& entry : entries) entry.used = false;
  playedSystem = system;
  setDoubleByteNames(system == System::Windows);
  memset(driveExists, 0, sizeof driveExists);
  memset(driveDirectory, 0, sizeof driveDirectory);
  driveExists[3] = true;
  currentDrive = 3;
  callsMade = 0;
  callsOfFailingKind = 0;
  failingCall = 0;
  failingKind = Call::Any;
  faultWasHit = false;
  resetConsole();
  resetCopies();
  startProcess();
}

void addFile(const char* path, const char* bytes, size_t length) {
  int entry = entryFor(path);
  if (entry < 0 || length > kFileCapacity) {
    fprintf(stderr, "fake: no room for %s\n", path);
    return;
  }
  entries[entry].directory = false;
  entries[entry].link = false;
  memcpy(entries[entry].bytes, bytes, length);
  entries[entry].size = length;
}

void addFile(const char* path, const std::string& bytes) { addFile(path, bytes.data(), bytes.size()); }

void addDirectory(const char* path) {
  int entry = entryFor(path);
  if (entry >= 0) entries[entry].directory = true;
}

void setReadOnly(const char* path) {
  int entry = entryFor(path);
  if (entry >= 0) entries[entry].readOnly = true;
}

void addLink(const char* path, const char* target) {
  int entry = entryFor(path);
  if (entry < 0) return;
  entries[entry].link = true;
  snprintf(entries[entry].target, kPathSize, "%s", target);
}

void failCall(long n, Call kind) {
  failingCall = n;
  failingKind = kind;
  callsOfFailingKind = 0;
  faultWasHit = false;
}

bool fileExists(const char* path) { return findPath(path) >= 0; }

bool isDirectory(const char* path) {
  int found = findPath(path);
  return found >= 0 && entries[found].directory;
}

std::string fileContents(const char* path) {
  int found = findPath(path);
  if (found < 0) return std::string();
  return std::string(reinterpret_cast<const char*>(entries[found].bytes), entries[found].size);
}

long callCount() { return callsMade; }
bool faultHit() { return faultWasHit; }

}  // namespace fake
