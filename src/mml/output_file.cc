// The MML file's rules, on every system: what may be replaced, what is
// refused, and the one case written in place, with the older bytes held to
// go back. The steps are the seam's (platform.h, "Files").

#include "mml/output_file.h"

#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace {

bool outputOpen = false;
bool outputFailed = false;
bool outputInPlace = false;  // no temporary file: the older file is written
const char* outputPath = "";  // as the converter named it, for a failure's reason

// Written in place: the new bytes, held until the end; the older bytes that
// they cover, from the moment a byte may change until the file is whole.
char heldNew[kMaxOutputBytes];
size_t heldNewLength = 0;
char heldOlder[kMaxOutputBytes];

bool fail() {
  outputFailed = true;
  noteFileFailure(outputPath);
  return false;
}

// An output refused before it was begun: nothing of it stays open.
bool refuse() {
  outputOpen = false;
  return fail();
}

// The one case without a temporary file: a directory that takes no new
// file, with a writable file of the name in it. Nothing of it changes
// before outputFinish.
bool beginInPlace() {
  outputInPlace = true;
  heldNewLength = 0;
  if (!inPlaceOpen(outputPath)) return refuse();
  // A hard link to the song, say: written in place, it would be the song
  // overwritten by its own MML.
  if (inPlaceIsTheSong()) {
    inPlaceClose();
    outputOpen = false;
    outputFailed = true;
    noteFileRefusal(outputPath, "is the song itself");
    return false;
  }
  return true;
}

// The older bytes that the new ones cover are read first; from then until
// the file has its new length, whatever fails or ends the tool puts them
// back and the older length with them. Room is made before a byte changes,
// so that a full disk fails with nothing but the length changed.
bool writeInPlace() {
  uint64_t olderLength = 0;
  if (!inPlaceLength(&olderLength)) return fail();
  size_t heldOlderLength = heldNewLength;
  if (olderLength < heldOlderLength) heldOlderLength = static_cast<size_t>(olderLength);
  if (!inPlaceRead(heldOlder, heldOlderLength)) return fail();
  inPlaceGuard(heldOlder, heldOlderLength, olderLength);
  uint64_t newLength = heldNewLength;
  bool written = inPlaceReserve(newLength) && inPlaceWrite(heldNew, heldNewLength) && inPlaceSetLength(newLength);
  if (!written) {
    fail();
    inPlaceWrite(heldOlder, heldOlderLength);
    inPlaceSetLength(olderLength);
  }
  inPlaceUnguard();
  return written;
}

}  // namespace

bool outputCreate(const char* name) {
  outputPath = name;
  outputOpen = false;
  outputFailed = false;
  outputInPlace = false;
  FileFacts there = fileAt(name);
  if (there.standing == Standing::Other) return refuse();  // a FIFO, a device, a directory
  bool replacing = there.standing == Standing::PlainFile;
  if (replacing && !there.writable) return refuse();  // read-only: the user keeps it

  // A file written over keeps its permissions, as an editor's save does,
  // and its bytes are never open to more users than it is: the temporary
  // file is made with exactly them. A new one has what the system gives.
  outputOpen = true;
  Made made = temporaryCreate(kMmlTemporary, name, replacing ? there.mode : kNewFileMode, replacing);
  if (made == Made::NotHere && replacing) return beginInPlace();
  if (made != Made::Yes) return refuse();
  return true;
}

bool outputWrite(const char* bytes, size_t length) {
  if (outputFailed) return false;
  if (!outputOpen) {
    outputFailed = true;
    return false;
  }
  if (outputInPlace) {
    if (length > sizeof heldNew - heldNewLength) {
      outputFailed = true;
      noteFileTooLarge(outputPath);
      return false;
    }
    memcpy(heldNew + heldNewLength, bytes, length);
    heldNewLength += length;
    return true;
  }
  return temporaryWrite(kMmlTemporary, bytes, length) || fail();
}

bool outputFinish() {
  if (!outputOpen) return false;
  outputOpen = false;
  if (outputInPlace) {
    if (!outputFailed) writeInPlace();
    if (!inPlaceClose() && !outputFailed) fail();
    return !outputFailed;
  }
  if (!temporaryClose(kMmlTemporary) && !outputFailed) fail();
  if (!outputFailed && temporaryPutInPlace(kMmlTemporary, true) != Put::Done) fail();
  if (outputFailed) temporaryRemove(kMmlTemporary);
  return !outputFailed;
}

void outputDiscard() {
  if (!outputOpen) return;
  outputOpen = false;
  if (outputInPlace) {
    inPlaceClose();
  } else {
    temporaryRemove(kMmlTemporary);
  }
}

void resetOutputFile() {
  outputOpen = false;
  outputFailed = false;
  outputInPlace = false;
  heldNewLength = 0;
}
