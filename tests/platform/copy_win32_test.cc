// The ".asc" backup of the Windows platform on the real file system: the
// bytes arrive unchanged, a file already at its name is kept, names full of
// the command interpreter's special characters are only names, and a
// failure says which file and why.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/backup.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "support/win32_scratch.h"

namespace {

const char kSongBytes[] = "Ray\r\n100 5 \r\n060 048\r\n\x1a\0tail";
const std::string kSong(kSongBytes, sizeof kSongBytes - 1);

struct Copied {
  bool ok;
  std::string why;
};

// Copies with song opened as the file being converted, as the converter
// opens it before the copy; by default that is the source.
Copied copy(const std::string& source, const std::string& destination, const std::string& song = "") {
  inputOpen((song.empty() ? source : song).c_str());
  char why[512] = "(untouched)";
  bool ok = copyFile(source.c_str(), destination.c_str(), why, sizeof why);
  return {ok, why};
}

TEST(Win32Copy, AFileAlreadyThereIsKept) {
  struct Case {
    const char* what;
    bool exists;
    std::string before;
    bool ok;
  } cases[] = {
      {"nothing yet", false, "", true},
      {"an earlier backup of the song", true, kSong, true},
      {"an empty file", true, "", false},
      {"the user's own file", true, "an old and much longer file of something else", false},
      {"the song and one byte more", true, kSong + "x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string scratch = makeScratchDirectory();
    writeBytes(scratch + "\\SONG.RAY", kSong);
    if (c.exists) writeBytes(scratch + "\\SONG.asc", c.before);
    Copied copied = copy(scratch + "\\SONG.RAY", scratch + "\\SONG.asc");
    EXPECT_EQ(copied.ok, c.ok);
    if (!c.ok) {
      EXPECT_EQ(copied.why, scratch + "\\SONG.asc: exists and differs from the song");
    }
    EXPECT_EQ(readBytes(scratch + "\\SONG.asc"), c.exists ? c.before : kSong);
    EXPECT_EQ(readBytes(scratch + "\\SONG.RAY"), kSong);
    EXPECT_EQ(namesIn(scratch), (Names{"SONG.RAY", "SONG.asc"}));
  }
}

// Through cmd.exe, "&" would start a second command, "%PATH%" would be
// replaced and "^" would vanish.
TEST(Win32Copy, NamesWithTheInterpretersSpecialCharactersAreJustNames) {
  for (const char* base : {"A&B", "C^D", "%PATH%", "E;F", "(G)", "H I", "!J!"}) {
    SCOPED_TRACE(base);
    std::string scratch = makeScratchDirectory();
    std::string song = std::string(base) + ".ray";
    std::string copyName = std::string(base) + ".asc";
    writeBytes(scratch + "\\" + song, kSong);
    EXPECT_TRUE(copy(scratch + "\\" + song, scratch + "\\" + copyName).ok);
    EXPECT_EQ(readBytes(scratch + "\\" + copyName), kSong);
    EXPECT_EQ(namesIn(scratch), (Names{song, copyName}));
  }
}

TEST(Win32Copy, AFailureNamesTheFileAndTheSystemsReason) {
  std::string scratch = makeScratchDirectory();
  writeBytes(scratch + "\\SONG.RAY", kSong);
  makeDirectory(scratch + "\\ADIR.asc");
  // An older copy that may not be replaced must come through as it was.
  const std::string older = "an older copy";
  writeBytes(scratch + "\\KEPT.asc", older);
  SetFileAttributesA((scratch + "\\KEPT.asc").c_str(), FILE_ATTRIBUTE_READONLY);
  struct Case {
    const char* what;
    std::string source;
    std::string destination;
    std::string named;
  } cases[] = {
      {"no song", scratch + "\\NOSUCH.RAY", scratch + "\\NOSUCH.asc", scratch + "\\NOSUCH.RAY"},
      {"no such directory", scratch + "\\SONG.RAY", scratch + "\\NOSUCH\\SONG.asc", scratch + "\\NOSUCH\\SONG.asc"},
      {"a directory in the way", scratch + "\\SONG.RAY", scratch + "\\ADIR.asc", scratch + "\\ADIR.asc"},
      {"a read-only older copy", scratch + "\\SONG.RAY", scratch + "\\KEPT.asc", scratch + "\\KEPT.asc"},
      {"a device", scratch + "\\SONG.RAY", scratch + "\\COM1.asc", scratch + "\\COM1.asc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Copied copied = copy(c.source, c.destination);
    EXPECT_FALSE(copied.ok);
    ASSERT_GT(copied.why.size(), c.named.size() + 2) << copied.why;
    EXPECT_EQ(copied.why.substr(0, c.named.size() + 2), c.named + ": ");
    EXPECT_EQ(copied.why.find_first_of("\r\n"), std::string::npos) << copied.why;
  }
  // No temporary file is left behind.
  EXPECT_EQ(namesIn(scratch), (Names{"ADIR.asc", "KEPT.asc", "SONG.RAY"}));
  EXPECT_EQ(readBytes(scratch + "\\KEPT.asc"), older);
  SetFileAttributesA((scratch + "\\KEPT.asc").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The path the copy is formed from is text; only the very file that is
// being converted may become its backup.
TEST(Win32Copy, OnlyTheSongBeingConvertedIsCopied) {
  std::string scratch = makeScratchDirectory();
  writeBytes(scratch + "\\SONG.RAY", kSong);
  writeBytes(scratch + "\\OTHER.RAY", kSong);  // the same bytes, not the same file
  Copied copied = copy(scratch + "\\OTHER.RAY", scratch + "\\OTHER.asc", scratch + "\\SONG.RAY");
  EXPECT_FALSE(copied.ok);
  EXPECT_EQ(copied.why, scratch + "\\OTHER.RAY: not the file being converted");
  EXPECT_EQ(namesIn(scratch), (Names{"OTHER.RAY", "SONG.RAY"}));
}

TEST(Win32Copy, AReasonThatDoesNotFitIsCutAndTerminated) {
  std::string scratch = makeScratchDirectory();
  char why[12];
  memset(why, '#', sizeof why);
  std::string missing = scratch + "\\NOSUCH.RAY";
  inputOpen(missing.c_str());
  EXPECT_FALSE(copyFile(missing.c_str(), (scratch + "\\NOSUCH.asc").c_str(), why, sizeof why));
  EXPECT_EQ(std::string(why), missing.substr(0, sizeof why - 1));
}

}  // namespace
