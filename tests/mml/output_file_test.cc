// The MML file's cases, run by the shipped code over the memory platform's
// steps: what may be replaced, what is refused, and the file written in
// place where its directory takes no new file.

#include "mml/output_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/converter_process.h"
#include "support/memory_platform/memory_platform.h"

namespace {

const char kSong[] = "Ray\n100 5 \n060 048\n";
const char kSongPath[] = "/home/ann/SONG.RAY";
const char kOlder[] = "the older MML file, longer than the new one\n";

const char* outputName = "";
std::string newBytes;

// Writes the output as the writer does; a failure ends the run with the
// line that names the file.
void writeOutput() {
  if (!outputCreate(outputName)) platformExitAfterFailure(2);
  if (!outputWrite(newBytes.data(), newBytes.size()) || !outputFinish()) platformExitAfterFailure(2);
}

enum class There { Nothing, OlderFile, ReadOnlyFile, Directory, Link, TheSong };

}  // namespace

TEST(OutputFile, WhatStandsAtTheNameDecides) {
  const std::string longer(64, 'L');
  struct Case {
    const char* label;
    There there;
    bool directoryTakesNoFile;
    const char* newText;
    int faultingWrite;  // the step of writing that fails, counted from 1, or 0
    int status;         // -1: written
    std::string errors;
    std::string after;  // the bytes at the name afterwards
  } cases[] = {
      {"a new file", There::Nothing, false, "P:T", 0, -1, "", "P:T"},
      {"an older file replaced", There::OlderFile, false, "P:T", 0, -1, "", "P:T"},
      {"a read-only file kept", There::ReadOnlyFile, false, "P:T", 0, 2,
       "ray2mml: /home/ann/SONG.mml: Permission denied\n", kOlder},
      {"a directory", There::Directory, false, "P:T", 0, 2, "ray2mml: /home/ann/SONG.mml: Is a directory\n", ""},
      {"a link replaced", There::Link, false, "P:T", 0, -1, "", "P:T"},
      {"no new file, nothing there", There::Nothing, true, "P:T", 0, 2,
       "ray2mml: /home/ann/SONG.mml: Permission denied\n", ""},
      {"in place, shorter", There::OlderFile, true, "P:T", 0, -1, "", "P:T"},
      {"in place, longer", There::OlderFile, true, longer.c_str(), 0, -1, "", longer},
      {"in place, the song itself", There::TheSong, true, "P:T", 0, 2,
       "ray2mml: /home/ann/SONG.mml: is the song itself\n", kSong},
      // The steps: the length, the older bytes read, the room, the new
      // bytes, the new length. From the room on, the older bytes go back.
      {"in place, no room", There::OlderFile, true, longer.c_str(), 3, 2,
       "ray2mml: /home/ann/SONG.mml: No space left on device\n", kOlder},
      {"in place, a write fails", There::OlderFile, true, "P:T", 4, 2,
       "ray2mml: /home/ann/SONG.mml: Input/output error\n", kOlder},
      {"in place, the cut fails", There::OlderFile, true, "P:T", 5, 2,
       "ray2mml: /home/ann/SONG.mml: Input/output error\n", kOlder},
  };
  for (const Case& c : cases) {
    freshProcess(fake::System::Posix);
    fake::setDrive(3, "home/ann");
    fake::addDirectory("/home/ann");
    fake::addFile("/home/ann/LINKED", "linked\n");
    const char* name = "/home/ann/SONG.mml";
    const char* song = kSongPath;
    switch (c.there) {
      case There::Nothing: break;
      case There::OlderFile: fake::addFile(name, kOlder); break;
      case There::ReadOnlyFile:
        fake::addFile(name, kOlder);
        fake::setReadOnly(name);
        break;
      case There::Directory: fake::addDirectory(name); break;
      case There::Link: fake::addLink(name, "/home/ann/LINKED"); break;
      case There::TheSong: song = name; break;
    }
    fake::addFile(song, kSong);
    if (c.directoryTakesNoFile) fake::setReadOnly("/home/ann");
    ASSERT_TRUE(inputOpen(song));
    if (c.faultingWrite > 0) fake::failCall(c.faultingWrite, fake::Call::OutputWrite);
    outputName = name;
    newBytes = c.newText;
    EXPECT_EQ(fake::runStage(writeOutput), c.status) << c.label;
    EXPECT_EQ(fake::errorOutput(), c.errors) << c.label;
    EXPECT_EQ(fake::fileContents(name), c.after) << c.label;
    EXPECT_EQ(fake::fileContents("/home/ann/LINKED"), "linked\n") << c.label;
  }
}
