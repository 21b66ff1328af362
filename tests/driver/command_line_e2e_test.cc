// The command line and the first checks, through the built tool.

#include <gtest/gtest.h>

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

TEST(CommandLine, MissingOrUnreadableInput) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  ASSERT_EQ(system(("mkdir " + directory + "/ADIR").c_str()), 0);
  for (const char* argument : {"NOSUCH.ASC", "ADIR", ""}) {
    ToolRun run = runTool({"ray2mml", argument}, "", directory);
    EXPECT_EQ(run.status, 2) << argument;
    EXPECT_EQ(run.output, shiftJis("ファイルが無いみたい(;_;)\n")) << argument;
  }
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
