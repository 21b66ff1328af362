// The checks on the input's name, and the ".asc" copy that keeps the user's
// song safe before anything else happens to it.

#include "driver/input_name.h"

#include <cstddef>
#include <cstdio>

#include "driver/backup.h"
#include "path/file_name.h"
#include "path/path_resolver.h"
#include "path/wildcard_matcher.h"
#include "platform/text/say.h"
#include "platform/platform.h"

namespace {

// The longest texts the buffers can hold, one byte left for the zero.
constexpr size_t kDirMax = sizeof inputDir - 1;
constexpr size_t kNameMax = sizeof inputName - 1;

constexpr size_t kSourceSize = kDirMax + kNameMax + 1;
constexpr size_t kDestinationSize = kDirMax + kNameMax + 4 + 1;  // ".asc" may be longer than the extension
constexpr size_t kReasonSize = kSourceSize + 256;

// The copy sits beside the song, with the name's base and ".asc". Both
// paths are the system's own, never taken from the text shown.
void formCopyPaths(char* source, char* destination) {
  snprintf(source, kSourceSize, "%s%s", inputSystemDir, inputName);
  int baseLength = static_cast<int>(baseNameLength(inputName));
  snprintf(destination, kDestinationSize, "%s%.*s.asc", inputSystemDir, baseLength, inputName);
}

void copyToAsc() {
  static char source[kSourceSize];
  static char destination[kDestinationSize];
  static char reason[kReasonSize];
  reason[0] = '\0';
  formCopyPaths(source, destination);
  // A copy can take its time: what has been said is on the screen first.
  consoleFlush();
  if (!copyFile(source, destination, reason, sizeof reason)) {
    say(kCopyFailed, reason);
  }
}

}  // namespace

int16_t resolveArgument(char** arguments) {
  if (resolvePath(inputDir, inputSystemDir, inputName, arguments[1]) == 0) return 0;
  say(kParseError);
  return 1;
}

void checkInputName() {
  // The extension is what follows the last dot, as the system reads the
  // name: "My.Song.ray" is backed up, "song.v2.asc" is not refused.
  const char* extension = extensionPart(inputName);
  if (matchWildcard("*.mml", extension) == 0) {
    say(kMmlNameRefused);
    platformExit(2);
  }
  if (matchWildcard("*.ray", extension) != 0) return;

  say(kCopyingToAsc);
  say(kCopyCommand, inputDir, inputName, inputDir);
  copyToAsc();
}
