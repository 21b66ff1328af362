// The resolver of the typed path, on the memory platform's drives.

#include <gtest/gtest.h>

#include <string>

#include "path/path_resolver.h"
#include "platform/fake_platform.h"

namespace {

constexpr int kDriveA = 1;
constexpr int kDriveC = 3;

// Drive C: is current, at MUSIC\RAY; drive A: stands at its root; there is
// no drive Q.
void setUpDisks(const char* currentDirectoryOfC = "MUSIC\\RAY") {
  fake::reset();
  fake::setDrive(kDriveA, "");
  fake::setDrive(kDriveC, currentDirectoryOfC);
  fake::setCurrentDrive(kDriveC);
  fake::addFile("C:\\MUSIC\\RAY\\SONG.RAY", "Ray\n");
  fake::addDirectory("C:\\MUSIC\\RAY\\SUBDIR");
  fake::addDirectory("C:\\MUSIC\\RAY\\SUB?");  // would be taken as a directory if looked up
  fake::addDirectory("C:\\MUSIC\\X");
  fake::addFile("C:\\MUSIC\\X\\SONG.RAY", "Ray\n");
  fake::addFile("A:\\SONG.RAY", "Ray\n");
}

struct Resolved {
  int16_t result;
  std::string directory;  // all of the buffer, zero bytes included
  std::string name;
};

// Resolves into zero-filled buffers, as the converter's own are at start.
Resolved resolve(const std::string& path) {
  char directory[kMaxDirLength + 1] = {};
  char name[kMaxNameLength + 2] = {};
  int16_t result = resolvePath(directory, name, path.c_str());
  return {result, std::string(directory, sizeof directory), std::string(name, sizeof name)};
}

std::string padded(const std::string& text, size_t size) { return text + std::string(size - text.size(), '\0'); }

struct Case {
  const char* path;
  int16_t result;
  const char* directory;
  const char* name;
};

void expectResolved(const Case& c) {
  Resolved got = resolve(c.path);
  EXPECT_EQ(got.result, c.result) << c.path;
  EXPECT_EQ(got.directory, padded(c.directory, kMaxDirLength + 1)) << c.path;
  EXPECT_EQ(got.name, padded(c.name, kMaxNameLength + 2)) << c.path;
}

}  // namespace

TEST(PathResolver, ResolvesArgumentsAgainstDrivesAndCurrentDirectories) {
  setUpDisks();
  const Case cases[] = {
      {"SONG.RAY", 0, "C:\\MUSIC\\RAY\\", "SONG.RAY"},
      {"song.ray", 0, "C:\\MUSIC\\RAY\\", "song.ray"},
      {"A:SONG.RAY", 0, "A:\\", "SONG.RAY"},
      {"a:song.ray", 0, "A:\\", "song.ray"},
      {"..\\X\\SONG.RAY", 0, "C:\\MUSIC\\X\\", "SONG.RAY"},
      {"../X/SONG.RAY", 0, "C:\\MUSIC\\X\\", "SONG.RAY"},
      {"C:/MUSIC/X/SONG.RAY", 0, "C:\\MUSIC\\X\\", "SONG.RAY"},
      {"\\MUSIC\\RAY\\SONG.RAY", 0, "C:\\MUSIC\\RAY\\", "SONG.RAY"},
      {".\\SONG.RAY", 0, "C:\\MUSIC\\RAY\\", "SONG.RAY"},
      {"X\\..\\SONG.RAY", 0, "C:\\MUSIC\\RAY\\", "SONG.RAY"},
      {"NOSUCH\\NEW.RAY", 0, "C:\\MUSIC\\RAY\\NOSUCH\\", "NEW.RAY"},
      {"C:\\", 0, "C:\\", "*.*"},
      {"C:", 0, "C:\\MUSIC\\RAY\\", "*.*"},
      {"SUBDIR", 0, "C:\\MUSIC\\RAY\\SUBDIR\\", "*.*"},
      {"subdir", 0, "C:\\MUSIC\\RAY\\subdir\\", "*.*"},
      {"SUBDIR\\", 0, "C:\\MUSIC\\RAY\\SUBDIR\\", "*.*"},
      {"..\\X", 0, "C:\\MUSIC\\X\\", "*.*"},
      {"*.RAY", 0, "C:\\MUSIC\\RAY\\", "*.RAY"},
      {"NOSUCH\\*.RAY", 0, "C:\\MUSIC\\RAY\\NOSUCH\\", "*.RAY"},
      {"SUB?", 0, "C:\\MUSIC\\RAY\\", "SUB?"},  // a pattern is never looked up
      {"", 0, "C:\\MUSIC\\RAY\\", "*.*"},
      {"Q:\\SONG.RAY", 0, "Q:\\", "SONG.RAY"},  // an absolute path asks no drive
      {"Q:SONG.RAY", 1, "Q:\\", "SONG.RAY"},
      {"Q:", 1, "Q:\\", ""},
      {"..\\..\\SONG.RAY", 0, "C:\\", "SONG.RAY"},
      {"..\\..\\..\\SONG.RAY", 1, "C:\\", "SONG.RAY"},
      {"A:..\\SONG.RAY", 1, "A:\\", "SONG.RAY"},
      {"LONGDIRNAME\\SONG.RAY", 1, "C:\\MUSIC\\RAY\\LONGDIRN", "SONG.RAY"},
      {"SUB.DIR\\A.RAY", 0, "C:\\MUSIC\\RAY\\SUB.DIR\\", "A.RAY"},  // 8 with the dot
      {"ABCDEFGH.XYZ\\A.RAY", 1, "C:\\MUSIC\\RAY\\ABCDEFGH", "A.RAY"},
      {"ABCDEFGH.RAY", 0, "C:\\MUSIC\\RAY\\", "ABCDEFGH.RAY"},
      {"ABCDEFGHIJKLM", 1, "", ""},  // refused before anything is written
      {"SUBDIR\\ABCDEFGHIJKLM", 1, "", ""},
      {"A\\\\B.RAY", 1, "C:\\MUSIC\\RAY\\A\\", "B.RAY"},
      {"C:\\\\B.RAY", 1, "C:\\", "B.RAY"},  // empty right after the drive's separator
      {"...\\A.RAY", 1, "C:\\MUSIC\\RAY\\", "A.RAY"},
      {".X\\A.RAY", 1, "C:\\MUSIC\\RAY\\", "A.RAY"},
      // The colon ends the directory part, but inside it only a second
      // character is a drive's colon.
      {"AB:C", 0, "C:\\MUSIC\\RAY\\AB:\\", "C"},
      {"@:SONG.RAY", 0, "C:\\MUSIC\\RAY\\", "SONG.RAY"},  // "@" is drive 0, the current one
      // The scan knows no double-byte characters: a second byte 5Ch splits.
      {"\x83\x5c.RAY", 0, "C:\\MUSIC\\RAY\\\x83\\", ".RAY"},
      {"\x95\x5c\\SONG.RAY", 1, "C:\\MUSIC\\RAY\\\x95\\", "SONG.RAY"},
  };
  for (const Case& c : cases) expectResolved(c);
}

TEST(PathResolver, LongCurrentDirectoriesStopAtSixtySevenCharacters) {
  const std::string sixty(60, 'D');
  const std::string root64 = "C:\\" + sixty + "\\";  // 64 characters
  struct LongCase {
    std::string currentDirectory;
    Case c;
  };
  const std::string inputDir67 = root64 + "HH\\";
  const std::string incomplete = root64 + "HHH";
  const std::string sixtyThree(63, 'E');
  const std::string full = "C:\\" + sixtyThree + "\\";
  const LongCase cases[] = {
      {sixty, {"HH\\SONG.RAY", 0, inputDir67.c_str(), "SONG.RAY"}},
      {sixty, {"HHH\\SONG.RAY", 1, incomplete.c_str(), "SONG.RAY"}},
      {sixtyThree, {"SONG.RAY", 0, full.c_str(), "SONG.RAY"}},
      {sixtyThree, {"H\\SONG.RAY", 1, full.c_str(), "SONG.RAY"}},
      // More than the home system ever reports: refused, never cut.
      {std::string(64, 'F'), {"SONG.RAY", 1, "C:\\", "SONG.RAY"}},
  };
  ASSERT_EQ(inputDir67.size(), 67u);
  for (const LongCase& l : cases) {
    setUpDisks(l.currentDirectory.c_str());
    expectResolved(l.c);
  }
}

TEST(PathResolver, AFailingLookUpOrCurrentDirectoryIsHandled) {
  // A failed look-up takes the last component as a file name.
  setUpDisks();
  fake::failCall(1, fake::Call::FindEntry);
  expectResolved({"SUBDIR", 0, "C:\\MUSIC\\RAY\\", "SUBDIR"});
  EXPECT_TRUE(fake::faultHit());

  setUpDisks();
  fake::failCall(1, fake::Call::CurrentDirectory);
  expectResolved({"", 1, "C:\\", ""});
  EXPECT_TRUE(fake::faultHit());
}

TEST(PathResolver, FullDirectoryAndDriveDirectoryOnTheirOwn) {
  setUpDisks();
  char output[kMaxDirLength + 1] = {};
  EXPECT_STREQ(driveDirectory(output, 0), "C:\\MUSIC\\RAY\\");
  EXPECT_STREQ(driveDirectory(output, kDriveA), "A:\\");
  EXPECT_EQ(driveDirectory(output, 17), nullptr);  // Q:
  EXPECT_STREQ(output, "Q:\\");
  EXPECT_STREQ(fullDirectory(output, "a:/b/./c/"), "A:\\b\\c\\");
  EXPECT_STREQ(fullDirectory(output, ""), "C:\\MUSIC\\RAY\\");
  EXPECT_EQ(fullDirectory(output, "\\.."), nullptr);
}

TEST(PathResolver, TheTypedPathIsLeftAsItWas) {
  setUpDisks();
  char path[] = "..\\X\\SONG.RAY";
  char directory[kMaxDirLength + 1] = {};
  char name[kMaxNameLength + 2] = {};
  ASSERT_EQ(resolvePath(directory, name, path), 0);
  EXPECT_STREQ(path, "..\\X\\SONG.RAY");
}
