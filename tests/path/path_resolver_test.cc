// The resolver of the typed path, on the memory platform playing Windows
// and playing POSIX, each with its own path rules.

#include <gtest/gtest.h>

#include <string>

#include "path/path_resolver.h"
#include "support/memory_platform/memory_platform.h"
#include "support/converter_process.h"

namespace {

constexpr int kDriveA = 1;
constexpr int kDriveC = 3;

// Windows: drive C: is current, at MUSIC\RAY; drive A: stands at its root;
// there is no drive Q.
void setUpWindows(const std::string& currentDirectoryOfC = "MUSIC\\RAY") {
  freshProcess(fake::System::Windows);
  fake::setDrive(kDriveA, "");
  fake::setDrive(kDriveC, currentDirectoryOfC.c_str());
  fake::setCurrentDrive(kDriveC);
  fake::addFile("C:\\MUSIC\\RAY\\SONG.RAY", "Ray\n");
  fake::addDirectory("C:\\MUSIC\\RAY\\SUBDIR");
  fake::addDirectory("C:\\MUSIC\\RAY\\SUB?");  // would be taken as a directory if looked up
  fake::addDirectory("C:\\MUSIC\\X");
  fake::addFile("C:\\MUSIC\\X\\SONG.RAY", "Ray\n");
  fake::addFile("A:\\SONG.RAY", "Ray\n");
}

// POSIX: one tree, the current directory /home/ann.
void setUpPosix(const std::string& currentDirectory = "home/ann") {
  freshProcess(fake::System::Posix);
  fake::setDrive(kDriveC, currentDirectory.c_str());
  fake::addFile("/home/ann/SONG.RAY", "Ray\n");
  fake::addDirectory("/home/ann/SUBDIR");
  fake::addDirectory("/home/X");
}

struct Resolved {
  int16_t result;
  std::string directory;  // all of the buffer, zero bytes included
  std::string systemDirectory;
  std::string name;
};

// Resolves into zero-filled buffers, as the converter's own are at start.
Resolved resolve(const std::string& path) {
  static char directory[kPathBufferSize];
  static char systemDirectory[kPathBufferSize];
  static char name[kMaxNameLength + 2];
  memset(directory, 0, sizeof directory);
  memset(systemDirectory, 0, sizeof systemDirectory);
  memset(name, 0, sizeof name);
  int16_t result = resolvePath(directory, systemDirectory, name, path.c_str());
  return {result, std::string(directory, sizeof directory), std::string(systemDirectory, sizeof systemDirectory),
          std::string(name, sizeof name)};
}

// The text of a buffer up to its first zero, and whether all behind is zero.
std::string textOf(const std::string& buffer) { return buffer.substr(0, buffer.find('\0')); }
bool zeroBehindText(const std::string& buffer) {
  return buffer.find_first_not_of('\0', textOf(buffer).size()) == std::string::npos;
}

struct Case {
  std::string path;
  int16_t result;
  std::string directory;  // as shown
  std::string name;
  std::string systemDirectory = "";  // "" for the same as shown
};

void expectResolved(const Case& c) {
  Resolved got = resolve(c.path);
  std::string trace = c.path.size() > 80 ? c.path.substr(0, 80) + "..." : c.path;
  EXPECT_EQ(got.result, c.result) << trace;
  EXPECT_EQ(textOf(got.directory), c.directory) << trace;
  EXPECT_TRUE(zeroBehindText(got.directory)) << trace;
  EXPECT_EQ(textOf(got.name), c.name) << trace;
  EXPECT_TRUE(zeroBehindText(got.name)) << trace;
  if (c.result == 0) {
    const std::string& system = c.systemDirectory.empty() ? c.directory : c.systemDirectory;
    EXPECT_EQ(textOf(got.systemDirectory), system) << trace;
  }
}

// A relative path of directories of at most 200 bytes that makes the
// directory exactly length characters long, from one of from characters.
std::string directoriesToReach(size_t from, size_t length, char separator) {
  std::string path;
  char letter = 'a';
  while (from < length) {
    size_t component = length - from - 1 < 200 ? length - from - 1 : 200;
    path += std::string(component, letter++) + separator;
    from += component + 1;
  }
  return path;
}

const std::string kSo = "\x83\x5c";     // ソ, whose second byte is "\"
const std::string kHyou = "\x95\x5c";   // 表

}  // namespace

TEST(PathResolverWindows, ResolvesArgumentsAgainstDrivesAndCurrentDirectories) {
  setUpWindows();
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
      // The colon ends the directory part, but inside it only a second
      // character is a drive's colon.
      {"AB:C", 0, "C:\\MUSIC\\RAY\\AB:\\", "C"},
      {"@:SONG.RAY", 0, "C:\\MUSIC\\RAY\\", "SONG.RAY"},  // "@" is drive 0, the current one
      // Names as Windows has them: long, beginning with a dot, separators
      // repeated.
      {"C:\\Users\\ann\\Downloads\\morning-song.asc", 0, "C:\\Users\\ann\\Downloads\\", "morning-song.asc"},
      {"LONGDIRNAME\\SONG.RAY", 0, "C:\\MUSIC\\RAY\\LONGDIRNAME\\", "SONG.RAY"},
      {"ABCDEFGHIJKLM", 0, "C:\\MUSIC\\RAY\\", "ABCDEFGHIJKLM"},
      {".cache\\songs\\Hidden.RAY", 0, "C:\\MUSIC\\RAY\\.cache\\songs\\", "Hidden.RAY"},
      {"...\\A.RAY", 0, "C:\\MUSIC\\RAY\\...\\", "A.RAY"},
      {"A\\\\B.RAY", 0, "C:\\MUSIC\\RAY\\A\\", "B.RAY"},
      {"C:\\\\B.RAY", 0, "C:\\", "B.RAY"},
      {"SUBDIR/\\/", 0, "C:\\MUSIC\\RAY\\SUBDIR\\", "*.*"},
      // Under code page 932 a second byte 5Ch is no separator.
      {kSo + ".RAY", 0, "C:\\MUSIC\\RAY\\", kSo + ".RAY"},
      {kHyou + "\\SONG.RAY", 0, "C:\\MUSIC\\RAY\\" + kHyou + "\\", "SONG.RAY"},
      {kSo + "\\" + kHyou + "\\..\\S.RAY", 0, "C:\\MUSIC\\RAY\\" + kSo + "\\", "S.RAY"},
  };
  for (const Case& c : cases) expectResolved(c);
}

TEST(PathResolverWindows, OutsideCodePage932EveryByteStandsAlone) {
  setUpWindows();
  fake::setDoubleByteNames(false);
  const Case cases[] = {
      {kSo + ".RAY", 0, "C:\\MUSIC\\RAY\\\x83\\", ".RAY"},
      {kHyou + "\\SONG.RAY", 0, "C:\\MUSIC\\RAY\\\x95\\", "SONG.RAY"},
  };
  for (const Case& c : cases) expectResolved(c);
}

TEST(PathResolverPosix, OnlySlashSeparatesAndThereAreNoDrives) {
  setUpPosix();
  const Case cases[] = {
      {"SONG.RAY", 0, "C:\\home\\ann\\", "SONG.RAY", "/home/ann/"},
      {"A:SONG.ASC", 0, "C:\\home\\ann\\", "A:SONG.ASC", "/home/ann/"},
      {"x\\S.ray", 0, "C:\\home\\ann\\", "x\\S.ray", "/home/ann/"},
      {"..\\X\\SONG.RAY", 0, "C:\\home\\ann\\", "..\\X\\SONG.RAY", "/home/ann/"},
      {"AB:C", 0, "C:\\home\\ann\\", "AB:C", "/home/ann/"},
      // A name holding "\" stays one name; only the shown form writes "\"
      // after it.
      {"a\\b/SONG.RAY", 0, "C:\\home\\ann\\a\\b\\", "SONG.RAY", "/home/ann/a\\b/"},
      {"../X/SONG.RAY", 0, "C:\\home\\X\\", "SONG.RAY", "/home/X/"},
      {"/home/X/SONG.RAY", 0, "C:\\home\\X\\", "SONG.RAY", "/home/X/"},
      {"//home//X//SONG.RAY", 0, "C:\\home\\X\\", "SONG.RAY", "/home/X/"},
      {"Downloads/SONG.ASC", 0, "C:\\home\\ann\\Downloads\\", "SONG.ASC", "/home/ann/Downloads/"},
      {"songs//SONG.ASC", 0, "C:\\home\\ann\\songs\\", "SONG.ASC", "/home/ann/songs/"},
      {".cache/x/Hidden.RAY", 0, "C:\\home\\ann\\.cache\\x\\", "Hidden.RAY", "/home/ann/.cache/x/"},
      {".../SONG.ASC", 0, "C:\\home\\ann\\...\\", "SONG.ASC", "/home/ann/.../"},
      {"./SUBDIR/../SONG.RAY", 0, "C:\\home\\ann\\", "SONG.RAY", "/home/ann/"},
      {"morning-song.asc", 0, "C:\\home\\ann\\", "morning-song.asc", "/home/ann/"},
      {"SUBDIR", 0, "C:\\home\\ann\\SUBDIR\\", "*.*", "/home/ann/SUBDIR/"},
      {"subdir", 0, "C:\\home\\ann\\", "subdir", "/home/ann/"},  // names compare exactly
      {"SUBDIR/", 0, "C:\\home\\ann\\SUBDIR\\", "*.*", "/home/ann/SUBDIR/"},
      {"/", 0, "C:\\", "*.*", "/"},
      {"", 0, "C:\\home\\ann\\", "*.*", "/home/ann/"},
      {"*.RAY", 0, "C:\\home\\ann\\", "*.RAY", "/home/ann/"},
      {"../../SONG.RAY", 0, "C:\\", "SONG.RAY", "/"},
      {"../../../SONG.RAY", 1, "C:\\", "SONG.RAY"},
  };
  for (const Case& c : cases) expectResolved(c);
}

TEST(PathResolverPosix, NamesAndDirectoriesAsLongAsTheSystemTakes) {
  const std::string name255(251, 'n');
  const std::string component255(255, 'c');
  // The current directory /home/ann/ is 10 characters.
  const std::string toLimit = directoriesToReach(10, 4095, '/');
  const std::string pastLimit = directoriesToReach(10, 4096, '/');
  const std::string current300 = "home/" + std::string(150, 'v') + "/" + std::string(144, 'w');
  const Case cases[] = {
      {name255 + ".ray", 0, "C:\\home\\ann\\", name255 + ".ray", "/home/ann/"},
      {name255 + "x.ray", 1, "", ""},  // 256 bytes: refused before anything is written
      {component255 + "/S.RAY", 0, "C:\\home\\ann\\" + component255 + "\\", "S.RAY",
       "/home/ann/" + component255 + "/"},
      {component255 + "c/S.RAY", 1, "C:\\home\\ann\\" + component255, "S.RAY"},
  };
  setUpPosix();
  for (const Case& c : cases) expectResolved(c);

  Resolved atLimit = resolve(toLimit + "S.RAY");
  EXPECT_EQ(atLimit.result, 0);
  EXPECT_EQ(strlen(atLimit.systemDirectory.c_str()), 4095u);
  EXPECT_EQ(strlen(atLimit.directory.c_str()), 4097u);  // "C:" ahead of "/"
  EXPECT_EQ(resolve(pastLimit + "S.RAY").result, 1);

  ASSERT_EQ(current300.size(), 300u);
  setUpPosix(current300);
  const std::string shown300 = "C:\\home\\" + std::string(150, 'v') + "\\" + std::string(144, 'w') + "\\";
  expectResolved({"S.RAY", 0, shown300, "S.RAY", "/" + current300 + "/"});
}

TEST(PathResolverWindows, NamesAndDirectoriesAsLongAsTheSystemTakes) {
  const std::string name255(251, 'n');
  const std::string component255(255, 'c');
  const std::string so255 = [] {
    std::string so;
    for (int i = 0; i < 255; ++i) so += kSo;
    return so;
  }();
  // "C:\MUSIC\RAY\" is 13 characters; MAX_PATH allows 259.
  const std::string toLimit = directoriesToReach(13, 259, '\\');
  const std::string pastLimit = directoriesToReach(13, 260, '\\');
  setUpWindows();
  const Case cases[] = {
      {name255 + ".ray", 0, "C:\\MUSIC\\RAY\\", name255 + ".ray"},
      {name255 + "x.ray", 1, "", ""},
      {"A:\\" + component255 + "\\S.RAY", 0, "A:\\" + component255 + "\\", "S.RAY"},  // 259 characters
      {"A:\\" + component255 + "c\\S.RAY", 1, "A:\\" + component255, "S.RAY"},
      // A Shift_JIS pair counts as one character, however many bytes.
      {"A:\\" + so255 + "\\S.RAY", 0, "A:\\" + so255 + "\\", "S.RAY"},
      {toLimit + "S.RAY", 0, "C:\\MUSIC\\RAY\\" + toLimit, "S.RAY"},
  };
  for (const Case& c : cases) expectResolved(c);
  EXPECT_EQ(resolve(pastLimit + "S.RAY").result, 1);

  // A current directory of 300 bytes is beyond what the ANSI calls take.
  setUpWindows(std::string(150, 'v') + "\\" + std::string(149, 'w'));
  EXPECT_EQ(resolve("S.RAY").result, 1);
  setUpWindows(std::string(255, 'w'));
  expectResolved({"S.RAY", 0, "C:\\" + std::string(255, 'w') + "\\", "S.RAY"});
}

TEST(PathResolver, AFailingLookUpOrCurrentDirectoryIsHandled) {
  // A failed look-up takes the last component as a file name.
  setUpWindows();
  fake::failCall(1, fake::Call::FindEntry);
  expectResolved({"SUBDIR", 0, "C:\\MUSIC\\RAY\\", "SUBDIR"});
  EXPECT_TRUE(fake::faultHit());

  setUpWindows();
  fake::failCall(1, fake::Call::CurrentDirectory);
  expectResolved({"", 1, "C:\\", ""});
  EXPECT_TRUE(fake::faultHit());

  setUpPosix();
  fake::failCall(1, fake::Call::CurrentDirectory);
  expectResolved({"SONG.RAY", 1, "C:\\", "SONG.RAY"});
  EXPECT_TRUE(fake::faultHit());
}

TEST(PathResolver, FullDirectoryAndDriveDirectoryOnTheirOwn) {
  setUpWindows();
  static char output[kPathBufferSize];
  static char system[kPathBufferSize];
  EXPECT_STREQ(driveDirectory(output, system, 0), "C:\\MUSIC\\RAY\\");
  EXPECT_STREQ(driveDirectory(output, system, kDriveA), "A:\\");
  EXPECT_EQ(driveDirectory(output, system, 17), nullptr);  // Q:
  EXPECT_STREQ(output, "Q:\\");
  EXPECT_STREQ(fullDirectory(output, system, "a:/b/./c/"), "A:\\b\\c\\");
  EXPECT_STREQ(system, "A:\\b\\c\\");
  EXPECT_STREQ(fullDirectory(output, system, ""), "C:\\MUSIC\\RAY\\");
  EXPECT_EQ(fullDirectory(output, system, "\\.."), nullptr);

  setUpPosix();
  EXPECT_STREQ(fullDirectory(output, system, "b/./c/"), "C:\\home\\ann\\b\\c\\");
  EXPECT_STREQ(system, "/home/ann/b/c/");
  EXPECT_STREQ(driveDirectory(output, system, 0), "C:\\home\\ann\\");
  EXPECT_STREQ(system, "/home/ann/");
}

TEST(PathResolver, TheTypedPathIsLeftAsItWas) {
  setUpWindows();
  char path[] = "..\\X\\SONG.RAY";
  ASSERT_EQ(resolve(path).result, 0);
  EXPECT_STREQ(path, "..\\X\\SONG.RAY");
}
