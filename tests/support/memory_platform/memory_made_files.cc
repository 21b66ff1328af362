// The memory platform's steps for the files the tool makes: what stands at
// a name, where a path leads, the temporary files, and a file written in
// place. Each step that can fail keeps its reason as a system would give
// it, for noteFileFailure and failureText.

#include <cstdio>
#include <cstring>

#include "support/memory_platform/memory_internal.h"

namespace fake {

namespace {

// A failing step overwrites this and a successful one leaves it alone, so it has to be read
// through noteFileFailure or failureText before another step fails. Only the pointer is kept, so a
// reason must outlive the step; those given here are string literals.
const char* lastFailure = "";  // the last step's reason; "" when it gave none

bool failWith(const char* reason) {
  lastFailure = reason;
  return false;
}

// A step's failure with its own result.
template <typename Result>
Result failing(Result result, const char* reason) {
  lastFailure = reason;
  return result;
}

// The bytes stay outside the entries table until temporaryPutInPlace copies them there, so
// look-ups by path do not see a temporary file.
struct Temporary {
  bool held;
  char destination[kPathSize];
  size_t size;
  unsigned char bytes[kFileCapacity];
};

Temporary temporaries[kTemporarySlotCount];
// An index into entries, or -1 while no file is open in place; it can be compared with openInput
// to tell whether both are one file.
int inPlaceEntry = -1;
size_t songPosition = 0;

struct Appearing {
  bool armed;
  char path[kPathSize];
  char bytes[kFileCapacity];
  size_t size;
};
Appearing appearing;

// The entry a path leads to, links followed; -1 when it leads nowhere.
int followed(const char* path) {
  int found = findPath(path);
  // Eight links in a row still resolve. A ninth, or a loop such as a to b to a, leaves found on a
  // link when the hops run out, which the next line turns into -1.
  for (int hops = 0; found >= 0 && entries[found].link && hops < 8; ++hops) found = findPath(entries[found].target);
  return found >= 0 && entries[found].link ? -1 : found;
}

// Whether the directory that holds path takes new files.
bool directoryTakesFiles(const char* path) {
  static char parent[kPathSize];
  if (!absolutePath(path, parent)) return true;
  char* last = strrchr(parent, pathRules().separator);
  if (last == nullptr) return true;
  size_t cut = static_cast<size_t>(last - parent);
  size_t root = pathRules().drives ? 3 : 1;
  // The root keeps its separator, as findEntry needs it: "C:\A.MML" has its cut at 2, below 3, and
  // gives "C:\", while "C:\MUSIC\A.MML" is cut at 8 and gives "C:\MUSIC".
  parent[cut < root ? root : cut] = '\0';
  int found = findEntry(parent);
  // A parent without an entry takes files, so a test need not add directories first; only
  // setReadOnly makes one refuse.
  return found < 0 || !entries[found].readOnly;
}

}  // namespace

void resetMadeFiles() {
  lastFailure = "";
  for (Temporary& temporary : temporaries) temporary.held = false;
  inPlaceEntry = -1;
  songPosition = 0;
  appearing.armed = false;
}

// Bytes beyond the capacity are cut off. A second call before the put replaces the first.
void appearBeforeNextPut(const char* path, const std::string& bytes) {
  appearing.armed = true;
  snprintf(appearing.path, sizeof appearing.path, "%s", path);
  appearing.size = bytes.size() < sizeof appearing.bytes ? bytes.size() : sizeof appearing.bytes;
  memcpy(appearing.bytes, bytes.data(), appearing.size);
}

}  // namespace fake

using fake::entries;

FileFacts fileAt(const char* path) {
  FileFacts facts = {Standing::Nothing, false, 0644};
  if (fake::faulty(fake::Call::Look)) {
    fake::failWith("Input/output error");
    facts.standing = Standing::Unknown;
    return facts;
  }
  int found = fake::findPath(path);
  if (found < 0) return facts;
  const fake::Entry& entry = entries[found];
  // findPath does not follow links, so a link is reported as itself, even when its target is
  // missing.
  if (entry.link) {
    facts.standing = Standing::Link;
  } else if (entry.directory) {
    facts.standing = Standing::Other;
    fake::failWith("Is a directory");
  } else {
    facts.standing = Standing::PlainFile;
    facts.writable = !entry.readOnly;
    // The look itself succeeds, but the reason is kept so that a caller who gives up on an
    // unwritable file can still report why.
    if (entry.readOnly) fake::failWith("Permission denied");
  }
  return facts;
}

Lead whereLeads(const char* path, uint32_t* mode) {
  *mode = 0644;
  if (fake::faulty(fake::Call::Look)) return fake::failing(Lead::Failed, "Input/output error");
  int found = fake::followed(path);
  if (found < 0) {
    fake::failWith("No such file or directory");
    return Lead::Failed;
  }
  if (entries[found].directory) return Lead::NotPlain;
  // Entries are compared by index, not by name, so a link to the song or, on Windows, its name in
  // other case still counts as the song.
  if (found != fake::openInput) return Lead::AnotherFile;
  fake::recordCopySource(path);
  return Lead::TheSong;
}

// Gives 1 for equal bytes, 0 for different ones and -1 when they cannot be compared. Comparing the
// sizes first keeps memcmp within both files' contents.
int holdsTheSongsBytes(const char* path) {
  if (fake::faulty(fake::Call::Look) || fake::openInput < 0) return fake::failing(-1, "Input/output error");
  int found = fake::findPath(path);
  if (found < 0) return fake::failing(-1, "No such file or directory");
  const fake::Entry& there = entries[found];
  const fake::Entry& song = entries[fake::openInput];
  return there.size == song.size && memcmp(there.bytes, song.bytes, song.size) == 0 ? 1 : 0;
}

// This second reading has its own position, so it does not move the one that inputRead uses.
bool songReadAgainBegin() {
  fake::songPosition = 0;
  return !fake::faulty(fake::Call::Copy) || fake::failWith("Input/output error");
}

long songReadAgain(char* block, size_t size) {
  if (fake::faulty(fake::Call::Copy) || fake::openInput < 0) return fake::failing(-1, "Input/output error");
  return static_cast<long>(fake::readSong(&fake::songPosition, block, size));
}

void songReadAgainEnd() {}

namespace {

fake::Call kindOf(int slot) { return slot == kCopyTemporary ? fake::Call::Copy : fake::Call::OutputCreate; }
fake::Call writeKindOf(int slot) { return slot == kCopyTemporary ? fake::Call::Copy : fake::Call::OutputWrite; }
fake::Call closeKindOf(int slot) { return slot == kCopyTemporary ? fake::Call::Copy : fake::Call::OutputClose; }

}  // namespace

Made temporaryCreate(int slot, const char* name, uint32_t, bool) {
  fake::Temporary& temporary = fake::temporaries[slot];
  temporary.held = false;
  // Recorded before anything can fail, so copyCount also counts a backup whose creation then
  // fails.
  if (slot == kCopyTemporary) fake::recordCopy(name);
  if (fake::faulty(kindOf(slot))) return fake::failing(Made::Failed, "Input/output error");
  static char absolute[fake::kPathSize];
  if (!fake::absolutePath(name, absolute)) return fake::failing(Made::Failed, "No such file or directory");
  // NotHere is kept for a directory that takes no new file; the other failures give Failed.
  if (!fake::directoryTakesFiles(name)) return fake::failing(Made::NotHere, "Permission denied");
  temporary.held = true;
  temporary.size = 0;
  snprintf(temporary.destination, sizeof temporary.destination, "%s", absolute);
  return Made::Yes;
}

bool temporaryWrite(int slot, const char* bytes, size_t length) {
  fake::Temporary& temporary = fake::temporaries[slot];
  if (fake::faulty(writeKindOf(slot)) || !temporary.held) return fake::failWith("Input/output error");
  // size never exceeds the capacity, so the subtraction cannot wrap. A block that does not fit is
  // refused whole.
  if (length > sizeof temporary.bytes - temporary.size) return fake::failWith("No space left on device");
  memcpy(temporary.bytes + temporary.size, bytes, length);
  temporary.size += length;
  return true;
}

bool temporaryClose(int slot) { return !fake::faulty(closeKindOf(slot)) || fake::failWith("Input/output error"); }

// Shares its fault kind with temporaryClose: when slot 0's or another output's close comes first,
// failCall(2, Call::OutputClose) hits the put that follows.
Put temporaryPutInPlace(int slot, bool replace) {
  fake::Temporary& temporary = fake::temporaries[slot];
  if (fake::faulty(closeKindOf(slot)) || !temporary.held) return fake::failing(Put::Failed, "Input/output error");
  // The file appears after the fault check and before the look for a taken name, so without
  // replace a file at the destination gives Taken. It appears once only.
  if (fake::appearing.armed) {
    fake::appearing.armed = false;
    fake::addFile(fake::appearing.path, fake::appearing.bytes, fake::appearing.size);
  }
  // The temporary file stays held here, so it can still be put in place with replace, or removed.
  if (!replace && fake::findEntry(temporary.destination) >= 0) return fake::failing(Put::Taken, "File exists");
  int entry = fake::entryFor(temporary.destination);
  if (entry < 0) return fake::failing(Put::Failed, "No space left on device");
  fake::Entry& placed = entries[entry];
  // The entry may have been a link or read-only. A link is itself replaced and its target stays
  // untouched.
  placed.link = false;
  placed.directory = false;
  placed.readOnly = false;
  memcpy(placed.bytes, temporary.bytes, temporary.size);
  placed.size = temporary.size;
  temporary.held = false;
  return Put::Done;
}

void temporaryRemove(int slot) { fake::temporaries[slot].held = false; }

bool inPlaceOpen(const char* name) {
  // Cleared first, so that after a failed open the other steps do not act on the file opened
  // before.
  fake::inPlaceEntry = -1;
  if (fake::faulty(fake::Call::OutputCreate)) return fake::failWith("Input/output error");
  int found = fake::findPath(name);
  if (found < 0) return fake::failWith("No such file or directory");
  if (entries[found].link) return fake::failWith("Too many levels of symbolic links");
  if (entries[found].directory) return fake::failWith("Is a directory");
  if (entries[found].readOnly) return fake::failWith("Permission denied");
  fake::inPlaceEntry = found;
  return true;
}

bool inPlaceIsTheSong() { return fake::inPlaceEntry >= 0 && fake::inPlaceEntry == fake::openInput; }

bool inPlaceLength(uint64_t* length) {
  if (fake::faulty(fake::Call::OutputWrite) || fake::inPlaceEntry < 0) return fake::failWith("Input/output error");
  *length = entries[fake::inPlaceEntry].size;
  return true;
}

bool inPlaceRead(char* bytes, size_t length) {
  if (fake::faulty(fake::Call::OutputWrite) || fake::inPlaceEntry < 0) return fake::failWith("Input/output error");
  const fake::Entry& entry = entries[fake::inPlaceEntry];
  if (length > entry.size) return fake::failWith("Input/output error");
  memcpy(bytes, entry.bytes, length);
  return true;
}

bool inPlaceWrite(const char* bytes, size_t length) {
  if (fake::faulty(fake::Call::OutputWrite) || fake::inPlaceEntry < 0) return fake::failWith("Input/output error");
  fake::Entry& entry = entries[fake::inPlaceEntry];
  if (length > sizeof entry.bytes) return fake::failWith("No space left on device");
  memcpy(entry.bytes, bytes, length);
  // Writing starts at the first byte and never shortens the file: 10 bytes over 25 leave the size
  // at 25, until inPlaceSetLength(10) cuts the old tail.
  if (length > entry.size) entry.size = length;
  return true;
}

// Only checks that the length would fit; neither the size nor the bytes change.
bool inPlaceReserve(uint64_t length) {
  if (fake::faulty(fake::Call::OutputWrite)) return fake::failWith("No space left on device");
  return length <= fake::kFileCapacity || fake::failWith("No space left on device");
}

bool inPlaceSetLength(uint64_t length) {
  if (fake::faulty(fake::Call::OutputWrite) || fake::inPlaceEntry < 0) return fake::failWith("Input/output error");
  if (length > fake::kFileCapacity) return fake::failWith("File too large");
  fake::Entry& entry = entries[fake::inPlaceEntry];
  // Bytes past the size may be left from longer contents, so growing the file must clear them.
  if (length > entry.size) memset(entry.bytes + entry.size, 0, length - entry.size);
  entry.size = static_cast<size_t>(length);
  return true;
}

void inPlaceGuard(const char*, size_t, uint64_t) {}
void inPlaceUnguard() {}

bool inPlaceClose() {
  bool open = fake::inPlaceEntry >= 0;
  fake::inPlaceEntry = -1;
  // The file counts as closed even when the close fails. With nothing open this succeeds without
  // counting a call.
  return !open || !fake::faulty(fake::Call::OutputClose) || fake::failWith("Input/output error");
}

void noteFileFailure(const char* name) {
  fake::noteFailure(name, fake::lastFailure);
}

void noteFileRefusal(const char* name, const char* reason) { fake::noteFailure(name, reason); }

void noteFileTooLarge(const char* name) { fake::noteFailure(name, "File too large"); }

void failureText(char* text, size_t size) { snprintf(text, size, "%s", fake::lastFailure); }
