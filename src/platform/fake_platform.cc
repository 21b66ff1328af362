// The memory platform of the tests: the seam of platform.h on fixed tables.
//
// Sections: storage and paths, fault injection, the seam itself (process,
// console, files, directory services, copy), and the tests' controls.

#include "platform/fake_platform.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "driver/driver.h"
#include "platform/line_ending.h"
#include "platform/line_reading.h"
#include "platform/platform.h"
#include "platform/shift_jis_iconv.h"

namespace {

// ============================== Storage and paths ==========================

constexpr int kDriveCount = 26;
constexpr int kMaxEntries = 32;
constexpr size_t kPathCapacity = 200;
constexpr size_t kInputCapacity = 64 * 1024;

// One slot of the table. bytes stays the last member, because entryFor() clears a new slot by size
// and leaves that large array out.
struct Entry {
  bool used;
  bool directory;
  bool readOnly;
  char path[kPathCapacity];  // absolute: "C:\MUSIC\RAY\SONG.RAY"
  size_t size;
  unsigned char bytes[fake::kFileCapacity];
};

Entry entries[kMaxEntries];
bool driveExists[kDriveCount + 1];
// Held without the drive, as "MUSIC\RAY"; an empty text is the root. Index 0 is unused here and in
// driveExists, since drives count from 1.
char driveDirectory[kDriveCount + 1][kPathCapacity];
int currentDrive = 3;  // counted from 1

unsigned char standardInput[kInputCapacity];
size_t standardInputLength = 0;
size_t standardInputPosition = 0;
bool inputIsTerminal = false;
bool utf8Console = false;
bool rawMode = false;
long cookedKeys = 0;

char console[fake::kConsoleCapacity];
size_t consoleLength = 0;
bool consoleFailed = false;

// openInput and openOutput are indexes into entries, -1 when nothing is open. There is one of
// each, so opening another file replaces the former.
int openInput = -1;
size_t inputPosition = 0;
int openOutput = -1;
// Stays set after a failure until the next outputCreate() that succeeds or the next run, so that
// outputClose() can still report an earlier write.
bool outputFailed = false;

long copies = 0;
char copySource[kPathCapacity];
char copyDestination[kPathCapacity];
size_t consoleLengthAtCopy = 0;

long callsMade = 0;
// Only calls of the kind named by failCall() count here, while callsMade counts them all. A
// failingCall of 0 never matches, as this is at least 1 when compared.
long callsOfFailingKind = 0;
long failingCall = 0;
fake::Call failingKind = fake::Call::Any;
bool faultWasHit = false;

// Set by runStage() and jumped to by platformExit(), which may therefore only be called while a
// stage is running.
std::jmp_buf exitPoint;
int exitStatus = 0;
int runArgumentCount = 0;
char* runArguments[16];
char runArgumentText[16][kPathCapacity];

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Appends one component to an absolute path, or takes the last one off for
// "..". False when ".." finds nothing to take off or the path gets too long.
bool appendComponent(char* path, const char* component, size_t length) {
  // Doubled or trailing separators give empty components, which are dropped like ".".
  if (length == 0 || (length == 1 && component[0] == '.')) return true;
  size_t pathLength = strlen(path);
  if (length == 2 && component[0] == '.' && component[1] == '.') {
    if (pathLength <= 3) return false;  // already at the root
    char* lastSeparator = strrchr(path, '\\');
    // The root keeps its backslash: "C:\MUSIC" is cut after it to "C:\", while "C:\MUSIC\RAY" is
    // cut at its last one to "C:\MUSIC".
    lastSeparator[lastSeparator == path + 2 ? 1 : 0] = '\0';
    return true;
  }
  // The 2 is room for a separator and the closing zero.
  if (pathLength + length + 2 > kPathCapacity) return false;
  if (path[pathLength - 1] != '\\') path[pathLength++] = '\\';
  memcpy(path + pathLength, component, length);
  path[pathLength + length] = '\0';
  return true;
}

// Works on the path in place, so after a false the components before the failing one have already
// been applied.
bool appendComponents(char* path, const char* text) {
  while (*text != '\0') {
    const char* end = text;
    while (*end != '\0' && !isSeparator(*end)) ++end;
    if (!appendComponent(path, text, static_cast<size_t>(end - text))) return false;
    text = *end != '\0' ? end + 1 : end;
  }
  return true;
}

// "X:\DIR\NAME" for a path as the converter's home system would take it.
bool absolutePath(const char* path, char* out) {
  int drive = currentDrive;
  const char* rest = path;
  // "D:SONG.RAY" takes drive 4 and leaves "SONG.RAY", which then starts from that drive's own
  // current directory.
  if (path[0] != '\0' && path[1] == ':') {
    drive = upper(path[0]) - 'A' + 1;
    rest = path + 2;
  }
  // A character that is no letter falls outside 1 to 26 and is refused here, before it can index
  // the tables.
  if (drive < 1 || drive > kDriveCount || !driveExists[drive]) return false;
  snprintf(out, kPathCapacity, "%c:\\", 'A' + drive - 1);
  // With current directory "MUSIC", "RAY\A.RAY" becomes "C:\MUSIC\RAY\A.RAY"; a leading separator
  // skips that directory and gives "C:\RAY\A.RAY".
  if (!isSeparator(rest[0]) && !appendComponents(out, driveDirectory[drive])) return false;
  return appendComponents(out, rest);
}

bool samePath(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (upper(*a) != upper(*b)) return false;
  }
  // True only when both texts ended together; a mere prefix leaves one of them at a character.
  return *a == *b;
}

int findEntry(const char* absolute) {
  for (int i = 0; i < kMaxEntries; ++i) {
    if (entries[i].used && samePath(entries[i].path, absolute)) return i;
  }
  return -1;
}

// A path that cannot be resolved and one that has no entry both give -1.
int findPath(const char* path) {
  char absolute[kPathCapacity];
  return absolutePath(path, absolute) ? findEntry(absolute) : -1;
}

// The entry of a path, made when missing; -1 when the table is full.
int entryFor(const char* path) {
  char absolute[kPathCapacity];
  if (!absolutePath(path, absolute)) return -1;
  int found = findEntry(absolute);
  if (found >= 0) return found;
  for (int i = 0; i < kMaxEntries; ++i) {
    if (!entries[i].used) {
      // The slot becomes an empty, writable file. Old contents may stay in bytes, but a size of 0
      // keeps them from being read.
      memset(&entries[i], 0, sizeof entries[i] - sizeof entries[i].bytes);
      entries[i].used = true;
      snprintf(entries[i].path, kPathCapacity, "%s", absolute);
      return i;
    }
  }
  return -1;
}

// Expects a result of absolutePath(), which has at least the three characters of "C:\" and its
// zero.
bool isRootOfDrive(const char* absolute) { return absolute[2] == '\\' && absolute[3] == '\0'; }

// ============================== Fault injection ============================

// Every call through the seam counts; the one named by failCall() fails.
bool faulty(fake::Call kind) {
  // Callers ask this before their other checks, so that a call counts even when it would fail
  // anyway. After failCall(2, InputRead) the first read passes, the second fails and the third
  // passes again, the count then being 3.
  ++callsMade;
  if (failingKind != fake::Call::Any && kind != failingKind) return false;
  ++callsOfFailingKind;
  if (callsOfFailingKind != failingCall) return false;
  faultWasHit = true;
  return true;
}

// ============================== Console helpers ============================

bool captureConsole(const char* bytes, size_t length) {
  // A block that does not fit is refused whole. The text has no closing zero; consoleLength alone
  // marks its end.
  if (consoleLength + length > sizeof console) return false;
  memcpy(console + consoleLength, bytes, length);
  consoleLength += length;
  return true;
}

// Everything written to the console goes through this buffer, so console and consoleLength show
// only what it has passed on.
CrLfBuffer consoleBuffer = {{}, 0, captureConsole, false};

void putConsoleBytes(const char* bytes, size_t length) { crlfPut(&consoleBuffer, bytes, length); }

// The bytes are unsigned, so 0xFF comes back as 255 and is not taken for the -1 at the end of
// input.
int nextInputByte() {
  if (standardInputPosition >= standardInputLength) return -1;
  return standardInput[standardInputPosition++];
}

// Clears what belongs to one run. Files, drives, captured console text, remaining input and the
// call counts stay, so a test can run the converter repeatedly on the same tables.
void resetRunState() {
  openInput = -1;
  inputPosition = 0;
  openOutput = -1;
  outputFailed = false;
  rawMode = false;
  consoleFailed = false;
  crlfReset(&consoleBuffer, captureConsole);
  resetConverterState();
}

}  // namespace

// ============================== The seam: process ==========================

void platformStart() {}

// Never returns: control goes back to the setjmp() in runStage(), skipping the frames between, and
// the status travels in exitStatus. Lost console output turns a status of 0 into 2, but a status
// that already tells of an error is kept.
void platformExit(int status) {
  consoleEndKeys();
  bool written = consoleFlush();
  outputClose();
  if (!written && status == 0) status = 2;
  exitStatus = status;
  std::longjmp(exitPoint, 1);
}

// ============================== The seam: console ==========================

// Once standard output has failed, nothing more reaches it, as on a real
// descriptor that has gone bad.
static void failConsole() {
  consoleFailed = true;
  consoleBuffer.failed = true;
}

void consoleWrite(const char* bytes, size_t length, bool ownText) {
  // The fault check comes before the test of consoleFailed, so writes after a failure still count
  // as calls.
  if (faulty(fake::Call::ConsoleWrite)) failConsole();
  if (consoleFailed) return;
  // Only the converter's own UTF-8 text is converted; names and numbers already have the bytes
  // they should show.
  if (ownText && !utf8Console) {
    emitShiftJis(bytes, length, putConsoleBytes);
  } else {
    putConsoleBytes(bytes, length);
  }
}

bool consoleFlush() {
  if (faulty(fake::Call::ConsoleFlush)) failConsole();
  bool flushed = crlfFlush(&consoleBuffer);
  return flushed && !consoleFailed;
}

void consoleBeginKeys() {
  // An injected fault leaves raw mode off, so keys then read from a terminal show up in
  // keysReadCooked().
  if (faulty(fake::Call::BeginKeys)) return;
  if (inputIsTerminal) rawMode = true;
}

void consoleEndKeys() { rawMode = false; }

int consoleReadKey() {
  // Flushed before reading, so that a prompt is in the captured text by the time its answer is
  // taken.
  consoleFlush();
  if (faulty(fake::Call::ReadKey)) return -1;
  if (inputIsTerminal && !rawMode) ++cookedKeys;
  return nextInputByte();
}

int consoleReadLine(char* buffer, int size) {
  consoleFlush();
  if (faulty(fake::Call::ReadLine)) return -1;
  // Lines and single keys draw on the same input position, so a test gives the answers to both in
  // one text.
  return readLineBytes(nextInputByte, buffer, size);
}

// ============================== The seam: files ============================

bool inputOpen(const char* path) {
  // A failed open leaves openInput and inputPosition as they were.
  if (faulty(fake::Call::InputOpen)) return false;
  int found = findPath(path);
  if (found < 0 || entries[found].directory) return false;
  openInput = found;
  inputPosition = 0;
  return true;
}

long inputRead(unsigned char* buffer, size_t size) {
  if (faulty(fake::Call::InputRead) || openInput < 0) return -1;
  const Entry& entry = entries[openInput];
  size_t left = entry.size - inputPosition;
  // With 100 bytes in the file and 96 read, a request for 16 gives 4, and the next gives 0 for the
  // end; -1 is kept for errors.
  size_t count = left < size ? left : size;
  memcpy(buffer, entry.bytes + inputPosition, count);
  inputPosition += count;
  return static_cast<long>(count);
}

bool outputCreate(const char* name) {
  // Marked as failed before any check, so that each early return below leaves outputClose()
  // reporting false.
  openOutput = -1;
  outputFailed = true;
  if (faulty(fake::Call::OutputCreate)) return false;
  int found = findPath(name);
  if (found >= 0 && (entries[found].directory || entries[found].readOnly)) return false;
  int entry = entryFor(name);
  if (entry < 0) return false;
  // An existing file is emptied but keeps its slot and path.
  entries[entry].size = 0;
  openOutput = entry;
  outputFailed = false;
  return true;
}

bool outputWrite(const char* bytes, size_t length) {
  if (faulty(fake::Call::OutputWrite) || openOutput < 0) {
    outputFailed = true;
    return false;
  }
  Entry& entry = entries[openOutput];
  // A write that does not fit stores nothing, rather than the part that would.
  if (entry.size + length > sizeof entry.bytes) {
    outputFailed = true;  // the disk is full
    return false;
  }
  memcpy(entry.bytes + entry.size, bytes, length);
  entry.size += length;
  return true;
}

bool outputClose() {
  // With nothing open this repeats the standing result, so platformExit() can call it after an
  // earlier close or when no file was made.
  if (openOutput < 0) return !outputFailed;
  if (faulty(fake::Call::OutputClose)) outputFailed = true;
  openOutput = -1;
  return !outputFailed;
}

// ============================== The seam: directory services ===============

int getCurrentDrive() { return currentDrive - 1; }

bool getCurrentDirectory(int drive, char* area) {
  if (faulty(fake::Call::CurrentDirectory)) return false;
  if (drive < 1 || drive > kDriveCount || !driveExists[drive]) return false;
  // A directory too long for the caller's area is a failure, not a shortened text.
  if (strlen(driveDirectory[drive]) >= kCurrentDirectorySize) return false;
  snprintf(area, kCurrentDirectorySize, "%s", driveDirectory[drive]);
  return true;
}

bool findFirstEntry(const char* path, uint8_t* attributes) {
  if (faulty(fake::Call::FindEntry)) return false;
  char absolute[kPathCapacity];
  if (!absolutePath(path, absolute)) return false;
  // Roots have no entry in the table, so an existing drive's root is answered here.
  if (isRootOfDrive(absolute)) {
    *attributes = kDirectoryAttribute;
    return true;
  }
  int found = findEntry(absolute);
  if (found < 0) return false;
  *attributes = entries[found].directory ? kDirectoryAttribute : 0;
  return true;
}

// ============================== The seam: copy =============================

bool copyFile(const char* source, const char* destination, char* why, size_t whySize) {
  // Recorded before the fault check, so that failed attempts are counted and their paths kept too.
  ++copies;
  snprintf(copySource, sizeof copySource, "%s", source);
  snprintf(copyDestination, sizeof copyDestination, "%s", destination);
  // Text still held in consoleBuffer is not included, so a test can see whether the console was
  // flushed before the copy began.
  consoleLengthAtCopy = consoleLength;
  if (faulty(fake::Call::Copy)) {
    snprintf(why, whySize, "%s", "injected fault");
    return false;
  }
  int from = findPath(source);
  if (from < 0 || entries[from].directory) {
    snprintf(why, whySize, "%s: %s", source, "No such file or directory");
    return false;
  }
  int existing = findPath(destination);
  if (existing >= 0 && (entries[existing].directory || entries[existing].readOnly)) {
    snprintf(why, whySize, "%s: %s", destination, "Permission denied");
    return false;
  }
  int to = entryFor(destination);
  if (to < 0) {
    snprintf(why, whySize, "%s: %s", destination, "No space left on device");
    return false;
  }
  // A file copied onto itself is already complete, and memcpy() must not be given overlapping
  // areas.
  if (to != from) {
    memcpy(entries[to].bytes, entries[from].bytes, entries[from].size);
    entries[to].size = entries[from].size;
  }
  return true;
}

// ============================== The tests' controls ========================

namespace fake {

void reset() {
  // Freeing the slots is enough, since entryFor() clears one when it is taken again.
  for (Entry& entry : entries) entry.used = false;
  memset(driveExists, 0, sizeof driveExists);
  memset(driveDirectory, 0, sizeof driveDirectory);
  driveExists[3] = true;
  currentDrive = 3;
  standardInputLength = 0;
  standardInputPosition = 0;
  inputIsTerminal = false;
  utf8Console = false;
  cookedKeys = 0;
  consoleLength = 0;
  copies = 0;
  copySource[0] = '\0';
  copyDestination[0] = '\0';
  consoleLengthAtCopy = 0;
  callsMade = 0;
  callsOfFailingKind = 0;
  failingCall = 0;
  failingKind = Call::Any;
  faultWasHit = false;
  resetRunState();
}

// The directory comes without its drive, as "MUSIC\RAY", and the drive must be 1 to 26, as it
// indexes the tables unchecked.
void setDrive(int drive, const char* currentDirectory) {
  driveExists[drive] = true;
  snprintf(driveDirectory[drive], kPathCapacity, "%s", currentDirectory);
}

void removeDrive(int drive) { driveExists[drive] = false; }

void setCurrentDrive(int drive) { currentDrive = drive; }

void addFile(const char* path, const char* bytes, size_t length) {
  int entry = entryFor(path);
  if (entry < 0 || length > kFileCapacity) {
    fprintf(stderr, "fake: no room for %s\n", path);
    return;
  }
  // Adding over an existing entry replaces its contents but keeps its read-only mark.
  entries[entry].directory = false;
  memcpy(entries[entry].bytes, bytes, length);
  entries[entry].size = length;
}

void addFile(const char* path, const std::string& bytes) { addFile(path, bytes.data(), bytes.size()); }

// Parent directories are not made, and files do not need them in the table; a test adds those it
// wants findFirstEntry() to see.
void addDirectory(const char* path) {
  int entry = entryFor(path);
  if (entry >= 0) entries[entry].directory = true;
}

// A missing path is made as an empty file first.
void setReadOnly(const char* path) {
  int entry = entryFor(path);
  if (entry >= 0) entries[entry].readOnly = true;
}

void setStandardInput(const std::string& bytes) {
  // Input beyond kInputCapacity is cut off.
  standardInputLength = bytes.size() < kInputCapacity ? bytes.size() : kInputCapacity;
  memcpy(standardInput, bytes.data(), standardInputLength);
  standardInputPosition = 0;
}

void setTerminal(bool isTerminal) { inputIsTerminal = isTerminal; }
void setUtf8Console(bool utf8) { utf8Console = utf8; }

// n counts from 1, starting with the next call of that kind; 0 turns the injection off.
void failCall(long n, Call kind) {
  failingCall = n;
  failingKind = kind;
  callsOfFailingKind = 0;
  faultWasHit = false;
}

int runStage(void (*stage)()) {
  // Reached twice when the stage exits: setjmp() gives 0 at first and 1 after platformExit(),
  // whose status is then returned. A stage that returns by itself gives -1.
  if (setjmp(exitPoint) != 0) return exitStatus;
  stage();
  consoleFlush();
  return -1;
}

int run(int argumentCount, const char* const* arguments) {
  resetRunState();
  // At most 15 of the 16 slots are filled, which leaves one for the closing nullptr.
  runArgumentCount = argumentCount < 15 ? argumentCount : 15;
  for (int i = 0; i < runArgumentCount; ++i) {
    snprintf(runArgumentText[i], kPathCapacity, "%s", arguments[i]);
    runArguments[i] = runArgumentText[i];
  }
  runArguments[runArgumentCount] = nullptr;
  // runStage() takes a plain function pointer, so the lambda cannot capture, and the arguments are
  // passed in statics.
  return runStage([] { runConverter(runArgumentCount, runArguments); });
}

int run(const char* argument) {
  const char* arguments[] = {"ray2mml", argument};
  return run(2, arguments);
}

// Collects over several runs until clearConsoleOutput() or reset().
std::string consoleOutput() { return std::string(console, consoleLength); }
void clearConsoleOutput() { consoleLength = 0; }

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
bool rawModeActive() { return rawMode; }
long keysReadCooked() { return cookedKeys; }
long copyCount() { return copies; }
std::string lastCopySource() { return copySource; }
std::string lastCopyDestination() { return copyDestination; }
// Cut from the present console text, so it must be read before that text is cleared and written
// anew.
std::string consoleShownAtCopy() { return std::string(console, consoleLengthAtCopy); }

}  // namespace fake
