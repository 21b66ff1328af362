// The song and the MML file of the Windows platform on the real file
// system: bytes pass exactly as they are, in both directions, and an old
// MML file ends up holding exactly the new bytes.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "mml/output_file.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "support/win32_scratch.h"

namespace {

std::string readWhole() {
  std::string bytes;
  unsigned char block[7];  // small, so that a song takes several reads
  long got;
  while ((got = inputRead(block, sizeof block)) > 0) bytes.append(reinterpret_cast<char*>(block), static_cast<size_t>(got));
  EXPECT_EQ(got, 0);
  return bytes;
}

bool writeOutput(const std::string& path, const std::string& text) {
  if (!outputCreate(path.c_str())) return false;
  bool written = outputWrite(text.data(), text.size());
  return outputFinish() && written;
}

TEST(Win32Files, TheSongIsReadByteForByte) {
  std::string scratch = makeScratchDirectory();
  // Text-mode reading would drop the CRs and stop at the 1Ah; that is done
  // above the platform, the same on every system.
  const char bytes[] = "Ray\r\n100 5 \r\n\x1a" "060 048\n\0\xff";
  const std::string song(bytes, sizeof bytes - 1);
  writeBytes(scratch + "\\SONG.RAY", song);
  ASSERT_TRUE(inputOpen((scratch + "\\SONG.RAY").c_str()));
  EXPECT_EQ(readWhole(), song);
}

TEST(Win32Files, WhatCannotBeOpenedIsNoSong) {
  std::string scratch = makeScratchDirectory();
  makeDirectory(scratch + "\\ADIR");
  writeBytes(scratch + "\\AUX.ASC", "Ray\n");  // named like a device, which the system opens instead
  for (const std::string& path : {scratch + "\\ADIR", scratch + "\\NOSUCH.RAY", scratch + "\\NOSUCH\\A.RAY",
                                  scratch + "\\AUX.ASC", std::string("COM1.RAY"), std::string("nul")}) {
    EXPECT_FALSE(inputOpen(path.c_str())) << path;
  }
}

TEST(Win32Files, TheMmlFileHoldsExactlyTheNewBytes) {
  const std::string text = "P:T125 V100 @3;\r\nP:C D E ;\n";  // a lone LF stays one
  struct Case {
    const char* what;
    bool exists;
    std::string before;
    std::string text;
  } cases[] = {
      {"no file yet", false, "", text},
      {"a longer old file", true, std::string(9000, 'x'), text},
      {"a shorter old file", true, "P:T1", text},
      {"an old file and nothing new", true, "an older conversion", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = makeScratchDirectory() + "\\SONG.mml";
    if (c.exists) writeBytes(path, c.before);
    EXPECT_TRUE(writeOutput(path, c.text));
    EXPECT_EQ(readBytes(path), c.text);
    EXPECT_EQ(namesIn(path.substr(0, path.rfind('\\'))), Names{"SONG.mml"});  // no temporary file
  }
}

TEST(Win32Files, AnMmlFileThatFailsOrIsLeftUnfinishedLeavesTheOlderOne) {
  std::string scratch = makeScratchDirectory();
  std::string path = scratch + "\\SONG.mml";
  writeBytes(path, "an older conversion");
  ASSERT_TRUE(outputCreate(path.c_str()));
  EXPECT_TRUE(outputWrite("P:T1", 4));
  outputDiscard();
  EXPECT_EQ(readBytes(path), "an older conversion");
  EXPECT_EQ(namesIn(scratch), Names{"SONG.mml"});
}

TEST(Win32Files, AnMmlFileThatCannotBeCreatedFailsEveryStep) {
  std::string scratch = makeScratchDirectory();
  makeDirectory(scratch + "\\SONG.mml");
  writeBytes(scratch + "\\KEPT.mml", "an older conversion");
  SetFileAttributesA((scratch + "\\KEPT.mml").c_str(), FILE_ATTRIBUTE_READONLY);
  for (const std::string& path : {scratch + "\\NOSUCH\\SONG.mml", scratch + "\\SONG.mml",
                                  scratch + "\\KEPT.mml", scratch + "\\NUL.mml"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(outputCreate(path.c_str()));
    EXPECT_FALSE(outputWrite("P:", 2));
    EXPECT_FALSE(outputFinish());
  }
  EXPECT_EQ(readBytes(scratch + "\\KEPT.mml"), "an older conversion");
  SetFileAttributesA((scratch + "\\KEPT.mml").c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
