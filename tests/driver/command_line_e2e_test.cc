// The command line and the first checks, through the built tool.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/run_tool.h"
#include "support/sjis_text.h"
#include "support/temporary_directory.h"

namespace {

std::string usageFor(const std::string& programName) {
  return shiftJis("使い方\n") + programName +
         shiftJis(" 処理したいアスキーセーブのRAYファイル  \n");
}

}  // namespace

TEST(CommandLine, UsageUnlessExactlyOneArgument) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  writeFile(directory + "/SONG.ASC", "Ray\n100 5 \n060 048\n");
  struct Case {
    std::vector<std::string> arguments;
  } cases[] = {
      {{"ray2mml"}},
      {{"ray2mml", "SONG.ASC", "SONG.ASC"}},
      {{"/usr/local/bin/ray2mml", "a", "b", "c"}},
      {{"変な名前"}},  // the name is shown as its own bytes
  };
  for (const Case& c : cases) {
    ToolRun run = runTool(c.arguments, "", directory);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, usageFor(c.arguments[0]));
    EXPECT_EQ(run.errors, "");
  }
  EXPECT_FALSE(pathExists(directory + "/SONG.mml"));
}

// The system's reason follows on standard error, naming the argument.
TEST(CommandLine, MissingOrUnreadableInputSaysWhy) {
  const int kNobody = 65534;
  // Root reads any file: the unreadable song is tried as an ordinary user,
  // who must reach the folder and the tool.
  bool lockedAsNobody = geteuid() == 0 && !toolIsWindows();
  std::string base = lockedAsNobody ? baseEnterableBy(kNobody) : systemTemporaryDirectory();
  if (base.empty()) base = systemTemporaryDirectory();
  TemporaryDirectory temporary(base);
  const std::string& directory = temporary.path;
  chmod(directory.c_str(), 0755);
  ASSERT_EQ(mkdir((directory + "/ADIR").c_str(), 0777), 0);
  writeFile(directory + "/LOCKED.ASC", "Ray\n100 5 \n060 048\n");
  chmod((directory + "/LOCKED.ASC").c_str(), 0);
  const std::string longName = std::string(300, 'n') + ".asc";
  // Longer than any path the system takes: shown whole all the same.
  std::string longPath;
  while (longPath.size() < 4098) longPath += "a/";
  longPath += "ab";
  const std::string noOptions = " (ray2mml takes the path of one song and no options; see man ray2mml)";
  struct Case {
    std::string argument;
    std::string reason;  // on POSIX
  } cases[] = {
      {"NOSUCH.ASC", strerror(ENOENT)},
      {"ADIR", strerror(EISDIR)},
      {"", strerror(ENOENT)},
      {"--help", strerror(ENOENT) + noOptions},
      {longName, strerror(ENAMETOOLONG)},
      {longPath, strerror(ENAMETOOLONG)},
      {"LOCKED.ASC", strerror(EACCES)},
  };
  bool lockedUntried = false;
  for (const Case& c : cases) {
    bool locked = c.argument == "LOCKED.ASC";
    if (locked && toolIsWindows()) continue;  // wine, run as root, reads it
    if (locked && lockedAsNobody) runToolAsUser(kNobody);
    ToolRun run = runTool({"ray2mml", c.argument}, "", directory);
    runToolAsUser(-1);
    // 125 to 127: the child could not become that user, enter the folder or run the tool.
    if (locked && lockedAsNobody && run.status >= 125) {
      lockedUntried = true;
      continue;
    }
    EXPECT_EQ(run.status, 2) << c.argument;
    EXPECT_EQ(run.output, shiftJis("ファイルが無いみたい(;_;)\n")) << c.argument;
    if (!toolIsWindows()) {
      EXPECT_EQ(run.errors, "ray2mml: " + c.argument + ": " + c.reason + "\n");
    }
  }
  if (lockedUntried) GTEST_SKIP() << "the unreadable song could not be tried as an ordinary user";
}

TEST(CommandLine, InputWithoutTheSignature) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  const std::string refusal =
      shiftJis("アスキーセーブのＲＡＹファイルではない可能性があるので確認して下さい\n");
  for (const char* bytes : {"", "ray\n100 5 \n", "RAY\n100 5 \n", "Ra"}) {
    writeFile(directory + "/SONG.ASC", bytes);
    ToolRun run = runTool({"ray2mml", "SONG.ASC"}, "", directory);
    EXPECT_EQ(run.status, 2) << bytes;
    EXPECT_EQ(run.output, refusal) << bytes;
  }
}

TEST(CommandLine, ReadingMessagesReachAPipeInShiftJisWithCrLf) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  writeFile(directory + "/SONG.ASC", "Ray\r\n100 5 \r\n060 048\r\n");
  ToolRun run = runTool({"ray2mml", "SONG.ASC"}, "\r", directory);
  std::string expected = shiftJis("データを読んでます\n初期音量 100\n初期音色   5\nデータを読みました\n");
  EXPECT_EQ(run.output.substr(0, expected.size()), expected);
}
