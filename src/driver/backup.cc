// The ".asc" backup, on every system: carried out by the tool and never
// through a shell, so that no file name can run anything, and so that it
// never destroys a file. The steps are the seam's (platform.h, "Files").

#include "driver/backup.h"

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

namespace {

constexpr size_t kBlockSize = 8192;

bool fail(char* why, size_t whySize, const char* path, const char* reason) {
  snprintf(why, whySize, "%s: %s", path, reason);
  return false;
}

bool failAsTheSystemSays(char* why, size_t whySize, const char* path) {
  char reason[1024];
  failureText(reason, sizeof reason);
  return fail(why, whySize, path, reason);
}

enum class Copy { Made, Failed, SomethingAppeared };

// The song into a new temporary file beside the backup's name, which then
// replaces what stands there (a link) or takes a name that nothing has. The
// copy is as private as the song: made with its permission bits, less what
// the system takes off a new file.
Copy copyIntoPlace(const char* source, const char* destination, bool replace, uint32_t songMode, char* why,
                   size_t whySize) {
  if (temporaryCreate(kCopyTemporary, destination, songMode, false) != Made::Yes) {
    failAsTheSystemSays(why, whySize, destination);
    return Copy::Failed;
  }
  static char block[kBlockSize];
  bool copied = songReadAgainBegin() || failAsTheSystemSays(why, whySize, source);
  while (copied) {
    long got = songReadAgain(block, sizeof block);
    if (got < 0) copied = failAsTheSystemSays(why, whySize, source);
    if (got <= 0) break;
    if (!temporaryWrite(kCopyTemporary, block, static_cast<size_t>(got))) {
      copied = failAsTheSystemSays(why, whySize, destination);
    }
  }
  songReadAgainEnd();
  if (!temporaryClose(kCopyTemporary) && copied) copied = failAsTheSystemSays(why, whySize, destination);
  Copy result = copied ? Copy::Made : Copy::Failed;
  if (copied) {
    Put put = temporaryPutInPlace(kCopyTemporary, replace);
    if (put != Put::Done) {
      result = put == Put::Taken ? Copy::SomethingAppeared : Copy::Failed;
      failAsTheSystemSays(why, whySize, destination);
    }
  }
  if (result != Copy::Made) temporaryRemove(kCopyTemporary);
  return result;
}

}  // namespace

bool copyFile(const char* source, const char* destination, char* why, size_t whySize) {
  // Only the file being converted, and only a plain one: the path the copy
  // was formed from is read as text, and through a symbolic link followed
  // by ".." it can name another; a pipe or a device would block, or hand
  // the copy bytes that the conversion needs.
  uint32_t songMode = 0;
  Lead lead = whereLeads(source, &songMode);
  if (lead == Lead::Failed) return failAsTheSystemSays(why, whySize, source);
  if (lead == Lead::NotPlain) return fail(why, whySize, source, "not a plain file");
  if (lead != Lead::TheSong) return fail(why, whySize, source, "not the file being converted");

  // What stands at the backup's name decides, looked at afresh when a file
  // appears there while the copy is made.
  for (int look = 0; look < 2; ++look) {
    uint32_t ignored = 0;
    if (whereLeads(destination, &ignored) == Lead::TheSong) return fail(why, whySize, destination, "is the song itself");
    FileFacts there = fileAt(destination);
    switch (there.standing) {
      case Standing::Unknown:
        return failAsTheSystemSays(why, whySize, destination);
      case Standing::Nothing: {
        Copy copy = copyIntoPlace(source, destination, false, songMode, why, whySize);
        if (copy == Copy::SomethingAppeared) continue;
        return copy == Copy::Made;
      }
      case Standing::Link:
        // Replaced by a plain copy; what it points to is untouched.
        return copyIntoPlace(source, destination, true, songMode, why, whySize) == Copy::Made;
      case Standing::Other:
        return fail(why, whySize, destination, "not a plain file");
      case Standing::PlainFile:
        break;
    }
    int holds = holdsTheSongsBytes(destination);
    if (holds < 0) return failAsTheSystemSays(why, whySize, destination);
    if (holds == 0) return fail(why, whySize, destination, "exists and differs from the song");
    return true;  // an earlier backup of this very song
  }
  return false;  // why tells what kept appearing
}
