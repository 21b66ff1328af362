// The checks on the input's name and the ".asc" copy, on the memory platform.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/input_name.h"
#include "path/path_resolver.h"
#include "support/memory_platform/memory_platform.h"
#include "support/converter_process.h"
#include "support/sjis_text.h"

namespace {

const char kSong[] = "Ray\n100 5 \n060 048\n";

const std::string kRefusal = shiftJis("拡張子がmmlなので念のため処理を中断しますね\n");

std::string copyText(const std::string& directory, const std::string& name) {
  return shiftJis("拡張子がRAYなので念のためascにコピーしますね\n") +
         crlf("copy " + directory + name + " " + directory + "*.asc\n\n");
}

// Drive C: at MUSIC\RAY with the song in it, drive A: at its root with one.
void setUpDisks() {
  freshProcess();
  fake::setDrive(1, "");
  fake::setDrive(3, "MUSIC\\RAY");
  fake::addFile("C:\\MUSIC\\RAY\\SONG.RAY", kSong);
  fake::addFile("A:\\SONG.RAY", kSong);
}

// Runs the name checks on an already resolved name, with the song opened
// from the same place; -1 when they returned. On Windows the system names a
// directory as it is shown.
int checkName(const std::string& directory, const std::string& name, const std::string& systemDirectory = "") {
  const std::string& system = systemDirectory.empty() ? directory : systemDirectory;
  snprintf(inputDir, sizeof inputDir, "%s", directory.c_str());
  snprintf(inputSystemDir, sizeof inputSystemDir, "%s", system.c_str());
  snprintf(inputName, sizeof inputName, "%s", name.c_str());
  inputOpen((system + name).c_str());
  return fake::runStage(checkInputName);
}

}  // namespace

TEST(InputName, MmlNamesAreRefusedBeforeAnythingIsRead) {
  for (const char* name : {"SONG.MML", "song.mml", ".MML", "a.Mml"}) {
    setUpDisks();
    std::string path = std::string("C:\\MUSIC\\RAY\\") + name;
    fake::addFile(path.c_str(), kSong);
    EXPECT_EQ(runProcess(name), 2) << name;
    EXPECT_EQ(fake::consoleOutput(), kRefusal) << name;
    EXPECT_EQ(fake::copyCount(), 0) << name;
  }
}

TEST(InputName, RayNamesAreCopiedBesideTheSong) {
  const std::string longDirectory = "C:\\" + std::string(63, 'L') + "\\";  // 67 characters
  struct Case {
    std::string directory;
    std::string name;
    std::string destination;
  } cases[] = {
      {"C:\\MUSIC\\RAY\\", "SONG.RAY", "C:\\MUSIC\\RAY\\SONG.asc"},
      {"C:\\MUSIC\\RAY\\", "song.ray", "C:\\MUSIC\\RAY\\song.asc"},
      {"C:\\MUSIC\\RAY\\", "Song.Ray", "C:\\MUSIC\\RAY\\Song.asc"},
      {"A:\\", "SONG.RAY", "A:\\SONG.asc"},
      {"C:\\MUSIC\\RAY\\", ".RAY", "C:\\MUSIC\\RAY\\.asc"},
      // The longest command of all, 158 characters, is printed whole.
      {longDirectory, "ABCDEFGH.RAY", longDirectory + "ABCDEFGH.asc"},
      // Names go out as their own bytes: no conversion, no formatting.
      {"C:\\MUSIC\\RAY\\", "\x83\x65.RAY", "C:\\MUSIC\\RAY\\\x83\x65.asc"},
      {"C:\\MUSIC\\RAY\\", "%s%d%%.RAY", "C:\\MUSIC\\RAY\\%s%d%%.asc"},
  };
  for (const Case& c : cases) {
    setUpDisks();
    std::string source = c.directory + c.name;
    fake::addFile(source.c_str(), kSong);
    EXPECT_EQ(checkName(c.directory, c.name), -1) << c.name;
    EXPECT_EQ(fake::consoleOutput(), copyText(c.directory, c.name)) << c.name;
    // On the screen before a copy that may be slow.
    EXPECT_EQ(fake::consoleShownAtCopy(), copyText(c.directory, c.name)) << c.name;
    EXPECT_EQ(fake::copyCount(), 1) << c.name;
    EXPECT_EQ(fake::lastCopySource(), source) << c.name;
    EXPECT_EQ(fake::lastCopyDestination(), c.destination) << c.name;
    EXPECT_EQ(fake::fileContents(c.destination.c_str()), kSong) << c.name;
  }
}

TEST(InputName, OnPosixTheCopyIsMadeOnTheSystemsOwnPaths) {
  struct Case {
    std::string name;
    std::string destination;
  } cases[] = {
      {"SONG.RAY", "/home/ann/SONG.asc"},
      // A backslash is a byte of the name: the copy stays beside the song.
      {"x\\S.ray", "/home/ann/x\\S.asc"},
      {"morning-song.ray", "/home/ann/morning-song.asc"},
  };
  for (const Case& c : cases) {
    freshProcess(fake::System::Posix);
    fake::setDrive(3, "home/ann");
    std::string source = "/home/ann/" + c.name;
    fake::addFile(source.c_str(), kSong);
    EXPECT_EQ(checkName("C:\\home\\ann\\", c.name, "/home/ann/"), -1) << c.name;
    EXPECT_EQ(fake::consoleOutput(), copyText("C:\\home\\ann\\", c.name)) << c.name;
    EXPECT_EQ(fake::lastCopySource(), source) << c.name;
    EXPECT_EQ(fake::lastCopyDestination(), c.destination) << c.name;
    EXPECT_EQ(fake::fileContents(c.destination.c_str()), kSong) << c.name;
  }
}

TEST(InputName, OnlyTheSongBeingConvertedIsCopied) {
  setUpDisks();
  fake::addFile("C:\\MUSIC\\RAY\\OTHER.RAY", "Ray other\n");
  inputOpen("C:\\MUSIC\\RAY\\OTHER.RAY");  // what the typed path led to
  snprintf(inputDir, sizeof inputDir, "%s", "C:\\MUSIC\\RAY\\");
  snprintf(inputSystemDir, sizeof inputSystemDir, "%s", "C:\\MUSIC\\RAY\\");
  snprintf(inputName, sizeof inputName, "%s", "SONG.RAY");
  EXPECT_EQ(fake::runStage(checkInputName), -1);
  EXPECT_EQ(fake::consoleOutput(),
            copyText("C:\\MUSIC\\RAY\\", "SONG.RAY") + shiftJis("ascにコピーできませんでした(;_;) ") +
                crlf("C:\\MUSIC\\RAY\\SONG.RAY: not the file being converted\n"));
  EXPECT_FALSE(fake::fileExists("C:\\MUSIC\\RAY\\SONG.ASC"));
}

TEST(InputName, OtherNamesPassSilently) {
  for (const char* name : {"SONG.ASC", "SONG", "*.*", "SONG.RAYX", "SONG.RA", "A.RAY.ASC", ""}) {
    setUpDisks();
    EXPECT_EQ(checkName("C:\\MUSIC\\RAY\\", name), -1) << name;
    EXPECT_EQ(fake::consoleOutput(), "") << name;
    EXPECT_EQ(fake::copyCount(), 0) << name;
  }
}

TEST(InputName, AFailedCopyIsToldAndTheConversionGoesOn) {
  const std::string failure = shiftJis("ascにコピーできませんでした(;_;) ");
  setUpDisks();
  fake::addDirectory("C:\\MUSIC\\RAY\\SONG.ASC");  // the copy cannot take its place
  EXPECT_EQ(checkName("C:\\MUSIC\\RAY\\", "SONG.RAY"), -1);
  EXPECT_EQ(fake::consoleOutput(), copyText("C:\\MUSIC\\RAY\\", "SONG.RAY") + failure +
                                       crlf("C:\\MUSIC\\RAY\\SONG.asc: not a plain file\n"));

  // The whole run reads and finishes after it.
  setUpDisks();
  fake::failCall(1, fake::Call::Copy);
  fake::setStandardInput("\r");
  int status = runProcess("SONG.RAY");
  EXPECT_TRUE(fake::faultHit());
  std::string expected = copyText("C:\\MUSIC\\RAY\\", "SONG.RAY") + failure +
                         crlf("C:\\MUSIC\\RAY\\SONG.asc: Input/output error\n") +
                         shiftJis("データを読んでます\n");
  std::string output = fake::consoleOutput();
  EXPECT_EQ(output.substr(0, expected.size()), expected);
  const std::string closing = shiftJis("mmlファイルに書き込みました\n");
  ASSERT_GE(output.size(), closing.size());
  EXPECT_EQ(output.substr(output.size() - closing.size()), closing);
  EXPECT_EQ(status, 0);
}

// The extension follows the last dot, and Windows reads a name without its
// trailing dots and blanks, as it opens the file. The copy line shows the
// name as typed.
TEST(InputName, NamesAreReadAsTheSystemReadsThem) {
  struct Case {
    fake::System system;
    const char* name;
    const char* outcome;  // "refused", "no copy", or the copy's name
  } cases[] = {
      {fake::System::Windows, "A.B.RAY", "A.B.asc"},
      {fake::System::Posix, "My.Song.ray", "My.Song.asc"},
      {fake::System::Posix, "e.asc.mml", "refused"},
      {fake::System::Posix, "song.v2.asc", "no copy"},
      {fake::System::Windows, "T.ray.", "T.asc"},
      {fake::System::Windows, "T.ray . .", "T.asc"},
      {fake::System::Windows, "X.mml.", "refused"},
      {fake::System::Windows, "X.mml ", "refused"},
      {fake::System::Posix, "T.ray.", "no copy"},
      {fake::System::Posix, "X.mml.", "no copy"},
  };
  for (const Case& c : cases) {
    bool posix = c.system == fake::System::Posix;
    std::string directory = posix ? "C:\\home\\ann\\" : "C:\\MUSIC\\RAY\\";
    std::string systemDirectory = posix ? "/home/ann/" : directory;
    freshProcess(c.system);
    fake::setDrive(3, posix ? "home/ann" : "MUSIC\\RAY");
    fake::addFile((systemDirectory + c.name).c_str(), kSong);
    int ended = checkName(directory, c.name, systemDirectory);
    std::string outcome = c.outcome;
    if (outcome == "refused") {
      EXPECT_EQ(ended, 2) << c.name;
      EXPECT_EQ(fake::consoleOutput(), kRefusal) << c.name;
    } else if (outcome == "no copy") {
      EXPECT_EQ(ended, -1) << c.name;
      EXPECT_EQ(fake::copyCount(), 0) << c.name;
    } else {
      EXPECT_EQ(ended, -1) << c.name;
      EXPECT_EQ(fake::consoleOutput(), copyText(directory, c.name)) << c.name;
      EXPECT_EQ(fake::lastCopyDestination(), systemDirectory + outcome) << c.name;
    }
  }
}

TEST(InputName, AnArgumentThatCannotBeResolvedEndsTheRun) {
  const std::string longName = std::string(256, 'N');
  const std::string deep = std::string(250, 'D') + "\\SONG.RAY";  // beyond MAX_PATH from MUSIC\RAY
  for (const std::string& argument : {longName, deep}) {
    setUpDisks();
    fake::addFile(("C:\\MUSIC\\RAY\\" + argument).c_str(), kSong);
    EXPECT_EQ(runProcess(argument.c_str()), 2) << argument;
    EXPECT_EQ(fake::consoleOutput(), "parse error\r\n") << argument;
    EXPECT_EQ(fake::copyCount(), 0) << argument;
  }
}
