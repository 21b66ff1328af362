// Directory services of the Windows platform on the real system, and the
// path resolver on top of them: drive letters and current directories as
// Windows keeps them, and FindFirstFile telling a directory from a file.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "path/path_resolver.h"
#include "platform/platform.h"
#include "support/win32_scratch.h"

namespace {

int driveOf(const std::string& path) { return (path[0] & ~0x20) - 'A' + 1; }

// The current directory the platform reports for the drive of path, in an
// area of size bytes.
std::string reported(const std::string& path, size_t size = kPathBufferSize) {
  static char area[kPathBufferSize];
  memset(area, '#', sizeof area);
  if (!getCurrentDirectory(driveOf(path), area, size)) return "(failed)";
  return area;
}

TEST(Win32Directory, TheCurrentDirectoryComesWithoutDriveAndLeadingBackslash) {
  std::string scratch = makeScratchDirectory();
  makeDirectory(scratch + "\\sub");
  makeDirectory(scratch + "\\sub\\deeper");
  std::string root = scratch.substr(0, 3);
  struct Case {
    std::string directory;
    std::string expected;
  } cases[] = {
      {scratch, scratch.substr(3)},
      {scratch + "\\sub\\deeper", scratch.substr(3) + "\\sub\\deeper"},
      {root, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    CurrentDirectory current(c.directory);
    EXPECT_EQ(getCurrentDrive(), driveOf(c.directory) - 1);
    EXPECT_EQ(reported(c.directory), c.expected);
  }
}

TEST(Win32Directory, ALongCurrentDirectoryIsReportedWholeWhereItFits) {
  std::string scratch = makeScratchDirectory();
  size_t used = scratch.size() + 1;  // with the "\" to come
  if (used + 150 > MAX_PATH - 1) GTEST_SKIP() << "the temporary directory is too deep";
  std::string deep = scratch + "\\" + std::string(150, 'f');
  makeDirectory(deep);
  CurrentDirectory current(deep);
  std::string relative = deep.substr(3);
  EXPECT_EQ(reported(deep), relative);
  EXPECT_EQ(reported(deep, relative.size() + 1), relative);
  EXPECT_EQ(reported(deep, relative.size()), "(failed)");  // refused, never cut
}

TEST(Win32Directory, ADriveThatDoesNotExistHasNoCurrentDirectory) {
  DWORD drives = GetLogicalDrives();
  int missing = 0;
  for (int drive = 26; drive >= 1 && missing == 0; --drive) {
    if ((drives & (1u << (drive - 1))) == 0) missing = drive;
  }
  ASSERT_NE(missing, 0);
  static char area[kPathBufferSize];
  for (int drive : {missing, 0, 27, -1}) {
    EXPECT_FALSE(getCurrentDirectory(drive, area, sizeof area)) << drive;
  }
}

TEST(Win32Directory, TheLookUpTellsDirectoriesFromFiles) {
  std::string scratch = makeScratchDirectory();
  makeDirectory(scratch + "\\SUB");
  writeBytes(scratch + "\\SONG.RAY", "Ray\n");
  writeBytes(scratch + "\\SUB\\LOCKED.RAY", "Ray\n");
  SetFileAttributesA((scratch + "\\SUB\\LOCKED.RAY").c_str(), FILE_ATTRIBUTE_READONLY);
  CurrentDirectory current(scratch);
  struct Case {
    std::string path;
    bool found;
    uint8_t attributes;  // of the home system's bits, those that matter here
  } cases[] = {
      {"SUB", true, kDirectoryAttribute},
      {"sub", true, kDirectoryAttribute},   // names are compared without regard to case
      {scratch + "\\SUB", true, kDirectoryAttribute},
      {"SONG.RAY", true, 0},
      {"song.ray", true, 0},
      {"SUB/LOCKED.RAY", true, 0x01},       // read-only, forward slash and all
      {"..\\" + scratch.substr(scratch.rfind('\\') + 1) + "\\SONG.RAY", true, 0},
      {"NOSUCH", false, 0},
      {"NOSUCH\\SONG.RAY", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    uint8_t attributes = 0xEE;
    EXPECT_EQ(findFirstEntry(c.path.c_str(), &attributes), c.found);
    if (c.found) {
      EXPECT_EQ(attributes & (kDirectoryAttribute | 0x01), c.attributes);
    }
  }
}

// The resolver asks these services, so its answers must name the real
// drive and the real current directory.
TEST(Win32Directory, TheResolverWorksOnTheRealDrives) {
  std::string scratch = makeScratchDirectory();
  makeDirectory(scratch + "\\SUBDIR");
  writeBytes(scratch + "\\SONG.RAY", "Ray\n");
  CurrentDirectory current(scratch);
  std::string here = scratch + "\\";
  std::string drive = scratch.substr(0, 2);
  std::string parent = here.substr(0, here.rfind('\\', here.size() - 2) + 1);
  struct Case {
    std::string argument;
    int result;
    std::string directory;
    std::string name;
  } cases[] = {
      {"SONG.RAY", 0, here, "SONG.RAY"},
      {"sub\\SONG.RAY", 0, here + "sub\\", "SONG.RAY"},
      {"sub/SONG.RAY", 0, here + "sub\\", "SONG.RAY"},
      {"SUBDIR", 0, here + "SUBDIR\\", "*.*"},
      {"..\\SONG.RAY", 0, parent, "SONG.RAY"},
      {here + "SONG.RAY", 0, here, "SONG.RAY"},
      {drive + "SONG.RAY", 0, here, "SONG.RAY"},  // the drive's own current directory
      {"", 0, here, "*.*"},
      {"Downloads\\morning-song.asc", 0, here + "Downloads\\", "morning-song.asc"},
      {".cache\\\\x\\Hidden.RAY", 0, here + ".cache\\x\\", "Hidden.RAY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    static char directory[kPathBufferSize];
    static char systemDirectory[kPathBufferSize];
    static char name[kMaxNameLength + 2];
    EXPECT_EQ(resolvePath(directory, systemDirectory, name, c.argument.c_str()), c.result);
    EXPECT_EQ(std::string(directory), c.directory);
    EXPECT_EQ(std::string(systemDirectory), c.directory);  // Windows names it as it is shown
    EXPECT_EQ(std::string(name), c.name);
  }
}

// A name counts as Windows counts it, in UTF-16 units: a character beyond
// the first 65536 is two of them, and any other one, one (carried in up to
// three bytes of UTF-8).
TEST(Win32Directory, NamesAreCountedInUtf16Units) {
  std::string scratch = makeScratchDirectory();
  CurrentDirectory current(scratch);
  std::string here = scratch + "\\";
  auto times = [](const std::string& text, size_t count) {
    std::string all;
    for (size_t i = 0; i < count; ++i) all += text;
    return all;
  };
  const std::string note = "\xf0\x9f\x8e\xb5";  // 🎵, two units
  const std::string morning = "\xe6\x9c\x9d";     // 朝, one unit
  struct Case {
    const char* what;
    std::string argument;
    int result;
    std::string directory;  // "" where nothing is told
    std::string name;
  } cases[] = {
      {"255 letters", std::string(255, 'n'), 0, here, std::string(255, 'n')},
      {"256 letters", std::string(256, 'n'), 1, "", ""},
      {"127 pairs and a letter", times(note, 127) + "n", 0, here, times(note, 127) + "n"},
      {"128 pairs", times(note, 128), 1, "", ""},
      {"255 characters of three bytes", times(morning, 255), 0, here, times(morning, 255)},
      {"256 characters of three bytes", times(morning, 256), 1, "", ""},
      {"a folder of 255 units", times(note, 127) + "n\\S.RAY", 0, here + times(note, 127) + "n\\", "S.RAY"},
      {"a folder of 256 units", times(note, 128) + "\\S.RAY", 1, "", "S.RAY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static char directory[kPathBufferSize];
    static char systemDirectory[kPathBufferSize];
    static char name[kMaxNameLength + 2];
    directory[0] = name[0] = '\0';
    EXPECT_EQ(resolvePath(directory, systemDirectory, name, c.argument.c_str()), c.result);
    if (c.result == 0) {
      EXPECT_EQ(std::string(directory), c.directory);
    }
    EXPECT_EQ(std::string(name), c.name);
  }
}

}  // namespace
