// The MML file of the POSIX platform on the real file system: an old file of
// that name ends up holding exactly the new bytes, whatever it held before.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "support/run_tool.h"
#include "support/temporary_directory.h"

namespace {

const std::string kText = "P:T125 V100 @3;\r\nP:C D E ;";

bool writeOutput(const std::string& path, const std::string& text) {
  if (!outputCreate(path.c_str())) return false;
  bool written = outputWrite(text.data(), text.size());
  return outputClose() && written;
}

TEST(PosixOutputFile, HoldsExactlyTheNewBytesWhateverWasThereBefore) {
  struct Case {
    const char* what;
    bool exists;
    std::string before;
    std::string text;
  } cases[] = {
      {"no file yet", false, "", kText},
      {"a longer old file", true, std::string(9000, 'x'), kText},
      {"a shorter old file", true, "P:T1", kText},
      {"an old file of the same length", true, std::string(kText.size(), 'x'), kText},
      {"an old file and nothing new", true, "an older conversion", ""},
      {"an empty old file", true, "", kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory directory;
    std::string path = directory.path + "/SONG.mml";
    if (c.exists) writeFile(path, c.before);
    EXPECT_TRUE(writeOutput(path, c.text));
    EXPECT_EQ(readFile(path), c.text);
  }
}

TEST(PosixOutputFile, AWriteInTwoPiecesEndsBehindTheSecond) {
  TemporaryDirectory directory;
  std::string path = directory.path + "/SONG.mml";
  writeFile(path, std::string(100, 'x'));
  ASSERT_TRUE(outputCreate(path.c_str()));
  EXPECT_TRUE(outputWrite("P:T", 3));
  EXPECT_TRUE(outputWrite("125;", 4));
  EXPECT_TRUE(outputClose());
  EXPECT_EQ(readFile(path), "P:T125;");
}

TEST(PosixOutputFile, ADeviceIsWrittenWithoutBeingCut) {
  TemporaryDirectory directory;
  std::string path = directory.path + "/SONG.mml";
  ASSERT_EQ(symlink("/dev/null", path.c_str()), 0);
  EXPECT_TRUE(writeOutput(path, kText));
  struct stat status;
  ASSERT_EQ(stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST(PosixOutputFile, AFifoIsWrittenOnlyWhenSomebodyReadsIt) {
  TemporaryDirectory directory;
  std::string path = directory.path + "/SONG.mml";
  ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
  alarm(10);  // an opening that waits fails the test instead of hanging it
  EXPECT_FALSE(outputCreate(path.c_str()));
  EXPECT_FALSE(outputClose());

  int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(writeOutput(path, kText));
  alarm(0);
  char got[64] = {};
  EXPECT_EQ(read(reader, got, sizeof got), static_cast<ssize_t>(kText.size()));
  EXPECT_EQ(std::string(got), kText);
  close(reader);
}

TEST(PosixOutputFile, AFailedWriteIsReportedAtTheClose) {
  TemporaryDirectory directory;
  std::string path = directory.path + "/SONG.mml";
  ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
  ASSERT_TRUE(outputCreate(path.c_str()));
  EXPECT_FALSE(outputWrite(kText.data(), kText.size()));
  EXPECT_FALSE(outputClose());
}

}  // namespace
