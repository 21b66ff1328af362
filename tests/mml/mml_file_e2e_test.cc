// The MML file written by the built tool: the whole song, what stays
// untouched when the run stops early, and files that cannot be written.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sjis_text.h"
#include "support/temporary_directory.h"
#include "support/test_support.h"

namespace {

// Each case runs the built tool in a fresh temporary directory and compares the MML file's bytes
// and the end of standard output with the expected ones. A carriage return as input lets a run go
// on to writing, while empty input stops it before the output's name is shown. The message helpers
// are joined to form that end: nameLine with closing after a success, nameLine with unwritten
// after a failure.
const std::string kFixtures = std::string(RAY2MML_SOURCE_DIR) + "/tests/mml/fixtures/";

const std::string kAccept = "\r";

std::string nameLine() { return shiftJis("書き出しファイルはSONG.mml \n\n"); }
std::string closing() { return shiftJis("mmlファイルに書き込みました\n"); }
std::string unwritten() { return shiftJis("mmlファイルに書き込めなかったみたい(;_;)\n"); }

// Puts SONG.ASC with these bytes into directory.
void putSong(const std::string& directory, const std::string& song) { writeFile(directory + "/SONG.ASC", song); }

}  // namespace

TEST(MmlFile, AWholeSongIsConvertedByteForByte) {
  const std::string expected = readFile(kFixtures + "whole_song.mml");
  // An empty expected text would make the comparisons below worthless, so the test stops here.
  ASSERT_FALSE(expected.empty());
  // An old file of that name, shorter or longer, must leave nothing behind.
  for (const std::string& old : {std::string(), std::string("P:T1"), std::string(4000, 'x')}) {
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    putSong(directory, readFile(kFixtures + "whole_song.asc"));
    // The empty string stands for no older file at all: SONG.mml is then absent before the run.
    if (!old.empty()) writeFile(directory + "/SONG.mml", old);
    ToolRun run = runTool({"ray2mml", "SONG.ASC"}, kAccept, directory);
    EXPECT_EQ(run.status, 0) << old.size();
    EXPECT_EQ(readFile(directory + "/SONG.mml"), expected) << old.size();
    EXPECT_TRUE(endsWith(run.output, nameLine() + closing())) << run.output;
    EXPECT_EQ(run.errors, "");
  }
}

TEST(MmlFile, EventsWithoutAWrittenFormAreLeftOut) {
  // Code 129 counts towards the quarter length all the same: 48 here.
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  putSong(directory, "Ray\n12 3 \n129 048\n036 048\n130 999\n-1  005\n200 001\n254 012\n134 004\n");
  ToolRun run = runTool({"ray2mml", "SONG.ASC"}, kAccept, directory);
  EXPECT_EQ(run.status, 0);
  // 6000 / 48 gives T125, and the song's opening 12 and 3 give V12 and @3. Of the seven events
  // only code 36 is written: a C in the starting octave, a quarter long, so it has neither octave
  // marks nor a number.
  EXPECT_EQ(readFile(directory + "/SONG.mml"), "P:T125 V12 @3;\r\nP:C ;");
}

TEST(MmlFile, WrittenToTheCurrentDirectoryWhereverTheSongLies) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  ASSERT_EQ(mkdir((directory + "/music").c_str(), 0777), 0);
  writeFile(directory + "/music/tune.asc", "Ray\n12 3 \n036 048\n");
  ToolRun run = runTool({"ray2mml", "music/tune.asc"}, kAccept, directory);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(directory + "/tune.mml"), "P:T125 V12 @3;\r\nP:C ;");
  EXPECT_FALSE(pathExists(directory + "/music/tune.mml"));
}

TEST(MmlFile, AnOldFileIsKeptWhenTheInputEndsBeforeAcceptance) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  putSong(directory, "Ray\n12 3 \n036 048\n");
  writeFile(directory + "/SONG.mml", "an older conversion");
  ToolRun run = runTool({"ray2mml", "SONG.ASC"}, "", directory);
  EXPECT_EQ(readFile(directory + "/SONG.mml"), "an older conversion");
  // The name line is missing too, so the run stopped before the output stage and the old bytes did
  // not merely survive a failed write.
  EXPECT_EQ(run.output.find(nameLine()), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(closing()), std::string::npos) << run.output;
}

TEST(MmlFile, AFileThatCannotBeWrittenEndsTheRunWithStatusTwo) {
  enum class Target { Directory, OverTheSizeLimit };
  for (Target target : {Target::Directory, Target::OverTheSizeLimit}) {
    bool limited = target == Target::OverTheSizeLimit;
    if (limited && toolIsWindows()) continue;  // a file size limit is POSIX's
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    putSong(directory, "Ray\n12 3 \n036 048\n");
    std::string output = directory + "/SONG.mml";
    if (!limited) {
      // A directory refuses to be opened for writing even by root, whom permission bits would not
      // stop.
      ASSERT_EQ(mkdir(output.c_str(), 0777), 0);
    }
    // Past the limit a write fails (EFBIG) instead of ending the tool.
    std::vector<std::string> wrapper;
    // The last "sh" becomes $0, so the tool's command line arrives whole as "$@". exec puts the
    // tool in the shell's place, which makes the status seen its own. A limit of 0 forbids even
    // one byte in a regular file but does not touch pipes, so the messages still get through.
    if (limited) wrapper = {"sh", "-c", "ulimit -f 0 && exec \"$@\"", "sh"};
    StartedTool started = startTool({"ray2mml", "SONG.ASC"}, kAccept, directory, wrapper);
    ToolRun run = finishTool(&started, 10000);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(endsWith(run.output, nameLine() + unwritten())) << run.output;
    EXPECT_EQ(run.output.find(closing()), std::string::npos) << run.output;
    if (limited) {
      EXPECT_EQ(run.errors, "ray2mml: SONG.mml: File too large\n");
      // Only the song may remain: a partly written SONG.mml or a temporary file left behind would
      // show up here.
      EXPECT_EQ(namesIn(directory), Names{"SONG.ASC"});
    }
  }
}
