// The MML file on the memory platform: its name, its header and its song
// line, and what happens when it cannot be written.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mml/mml_writer.h"
#include "mml/pitch_mapper.h"
#include "path/path_resolver.h"
#include "support/memory_platform/memory_platform.h"
#include "support/converter_process.h"
#include "ray/event_table.h"
#include "support/sjis_text.h"
#include "support/test_support.h"

namespace {

// Events by code and lengthClass; for a tone or volume change, lengthClass
// is its parameter.
using Events = std::vector<TableEntry>;

// Fills the globals that the stages read, as if a song had been loaded. Entry 0 is no event: its
// code holds the starting volume and its duration the starting tone, both for the header, and the
// events follow from entry 1.
void setUpTable(int16_t quarter, int16_t volume, int16_t tone, const Events& events) {
  freshProcess();
  snprintf(inputName, sizeof inputName, "%s", "SONG.ASC");
  eventTable.code[0] = volume;
  eventTable.duration[0] = tone;
  // The second number of each event goes straight into lengthClass, so the cases choose the length
  // class themselves and no duration is classified here.
  appendEntries(events, eventTable.lengthClass);
  quarterLength = quarter;
}

// The last stages of the driver, in its order. Gives -1 when they all
// returned, else the exit status with which one of them ended.
int writeStages() {
  // writeMml needs the file opened by createOutputFile and the octaves and pitch classes set by
  // derivePitchAndOctave, so it runs after both; finishMml completes what it wrote.
  return fake::runStage([] {
    createOutputFile();
    derivePitchAndOctave();
    writeMml();
    finishMml();
  });
}

std::string writeSong(int16_t quarter, int16_t volume, int16_t tone,
                      const Events& events) {
  setUpTable(quarter, volume, tone, events);
  // An ASSERT would return without a value, which a function giving a string cannot do, so a
  // failure is noted and the caller still compares the contents.
  EXPECT_EQ(writeStages(), -1);
  return fake::fileContents("SONG.mml");
}

// T is 6000 / 48 = 125. The closing "P:" opens the song line, so a case adds only its events and
// ";".
const std::string kHeader = "P:T125 V12 @3;\r\nP:";  // quarter 48, volume 12, tone 3

}  // namespace

// Codes 60, 62 and 66 lie in octave 6, two above the starting 4, so only the first gets marks:
// ">>C D8 F+4. ". Then come "R2 @5 ". Code 55 is in octave 5, giving "<G1 ", and after "V10 " code
// 72 in octave 7 gives ">>C32. ". With 18 bytes of header and the ";" that makes 52.
TEST(MmlText, TheWorkedSongGivesItsFiftyTwoBytes) {
  std::string file = writeSong(48, 12, 3,
                               {{60, 4}, {62, 6}, {66, 3}, {128, 2}, {133, 5}, {55, 0}, {135, 10},
                                {72, 9}});
  const unsigned char expected[] = {
      0x50, 0x3A, 0x54, 0x31, 0x32, 0x35, 0x20, 0x56, 0x31, 0x32, 0x20, 0x40, 0x33,
      0x3B, 0x0D, 0x0A, 0x50, 0x3A, 0x3E, 0x3E, 0x43, 0x20, 0x44, 0x38, 0x20, 0x46,
      0x2B, 0x34, 0x2E, 0x20, 0x52, 0x32, 0x20, 0x40, 0x35, 0x20, 0x3C, 0x47, 0x31,
      0x20, 0x56, 0x31, 0x30, 0x20, 0x3E, 0x3E, 0x43, 0x33, 0x32, 0x2E, 0x20, 0x3B,
  };
  EXPECT_EQ(file, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(MmlText, ASongWithoutEventsIsTheHeaderAndTheClosingMark) {
  std::string file = writeSong(48, 12, 3, {});
  EXPECT_EQ(file, kHeader + ";");
  // 14 bytes of header text, 2 for CR LF, 2 for "P:" and 1 for ";".
  EXPECT_EQ(file.size(), 19u);
}

// A note's octave is code / 12 + 1, and its marks are the distance from the last written note, or
// from octave 4 for the first: 127 is in octave 11, ten above code 0. Length classes run from long
// to short, with 0 a whole, 4 the quarter that needs no number, and odd classes dotted. For codes
// 133 and 135 the same field is a plain parameter, written without the length table.
TEST(MmlText, SongLine) {
  struct Case {
    const char* what;
    Events events;
    const char* line;  // between "P:" and ";"
  } cases[] = {
      {"a quarter in the starting octave has no marks and no number", {{36, 4}}, "C "},
      {"octave 1 first: three marks down", {{0, 4}}, "<<<C "},
      {"octave 11 after octave 1: ten marks up", {{0, 4}, {127, 4}}, "<<<C >>>>>>>>>>G "},
      {"down again from the top", {{127, 4}, {0, 4}}, ">>>>>>>G <<<<<<<<<<C "},
      {"a rest first stays in the starting octave", {{128, 4}, {36, 4}}, "R C "},
      {"rests never get marks; the next note counts from the last one",
       {{60, 4}, {128, 6}, {72, 4}},
       ">>C R8 >C "},
      {"every length a note or rest can have",
       {{128, 0}, {128, 1}, {128, 2}, {128, 3}, {128, 4}, {128, 5}, {128, 6}, {128, 7}, {128, 8},
        {128, 9}},
       "R1 R2. R2 R4. R R8. R8 R16. R16 R32. "},
      {"the names of one octave, sharps as +",
       {{36, 4}, {37, 4}, {38, 4}, {39, 4}, {40, 4}, {41, 4}, {42, 4}, {43, 4}, {44, 4},
        {45, 4}, {46, 4}, {47, 4}},
       "C C+ D D+ E F F+ G G+ A A+ B "},
      {"tone and volume keep their raw parameter", {{133, 0}, {135, 10}}, "@0 V10 "},
      {"a quarter-sized parameter is still written", {{133, 4}, {135, 4}}, "@4 V4 "},
      {"parameters beyond the length table", {{133, 12}, {135, -1}, {133, 32767}},
       "@12 V-1 @32767 "},
      {"codes without a written form are left out altogether",
       {{36, 4}, {129, 2}, {130, 0}, {131, 3}, {132, 11}, {134, 5}, {136, 10}, {254, 1},
        {-5, 4}, {-32768, 0}, {38, 6}},
       "C D8 "},
      {"their raw durations never reach the length table", {{130, 12}, {-1, -7}, {254, 999}}, ""},
      {"a note after a left-out code still counts from the last note",
       {{60, 4}, {129, 4}, {36, 4}},
       ">>C <<C "},
      {"a note whose length is outside the table is left out", {{36, 12}, {128, -1}, {38, 4}}, "D "},
  };
  for (const Case& c : cases) {
    // writeSong sets the table up anew for each case, so the count of octaves starts at 4 again
    // every time.
    EXPECT_EQ(writeSong(48, 12, 3, c.events), kHeader + c.line + ";") << c.what;
  }
}

// T is 6000 divided by the quarter length, whole numbers only and with the length read as unsigned
// 16 bits: 6000 / 7 gives 857, and -1 becomes 65535 and gives 0. Volume and tone stay signed,
// hence V-5 and @-32768.
TEST(MmlText, Header) {
  struct Case {
    int16_t quarter;
    int16_t volume;
    int16_t tone;
    const char* header;
  } cases[] = {
      {48, 12, 3, "P:T125 V12 @3;"},
      {96, 12, 3, "P:T62 V12 @3;"},      // truncated
      {7, 12, 3, "P:T857 V12 @3;"},
      {1, 12, 3, "P:T6000 V12 @3;"},
      {6000, 12, 3, "P:T1 V12 @3;"},
      {6001, 12, 3, "P:T0 V12 @3;"},
      {32767, 12, 3, "P:T0 V12 @3;"},
      {-100, 12, 3, "P:T0 V12 @3;"},     // taken unsigned: 65436
      {-1, 12, 3, "P:T0 V12 @3;"},
      {0, 12, 3, "P:T0 V12 @3;"},        // never accepted; no division by zero
      {48, -5, -32768, "P:T125 V-5 @-32768;"},
      {48, 1234, 0, "P:T125 V1234 @0;"},
  };
  for (const Case& c : cases) {
    // The note is given as class 4 directly, so it stays "C " whatever the quarter length; only T
    // depends on that length.
    EXPECT_EQ(writeSong(c.quarter, c.volume, c.tone, {{36, 4}}),
              std::string(c.header) + "\r\nP:C ;")
        << c.quarter;
  }
}

TEST(MmlText, ALongSongStaysOnOneLine) {
  Events events;
  // Even places hold code 36 in octave 4 and odd ones code 60 in octave 6, so each note after the
  // first needs two marks. The file comes to 5012 bytes, with the header's CR LF as its only line
  // break.
  for (int i = 0; i < 999; ++i) events.push_back({static_cast<int16_t>(i % 2 == 0 ? 36 : 60), 6});
  std::string file = writeSong(48, 12, 3, events);
  std::string line;
  for (int i = 0; i < 999; ++i) line += i == 0 ? "C8 " : (i % 2 == 1 ? ">>C8 " : "<<C8 ");
  EXPECT_EQ(file, kHeader + line + ";");
}

TEST(OutputFile, NamedAfterTheInputsBase) {
  struct Case {
    const char* inputName;
    const char* outputName;
  } cases[] = {
      {"SONG.ASC", "SONG.mml"},
      {"song.ray", "song.mml"},
      {"SONG.", "SONG.mml"},
      {"SONG", "SONG.mml"},              // no "." at all: the whole name
      {"A.B", "A.mml"},
      {"A.B.C", "A.B.mml"},  // the extension follows the last dot
      {"song.v2.asc", "song.v2.mml"},
      {"2024.05.01 rehearsal.asc", "2024.05.01 rehearsal.mml"},
      {"ABCDEFGH.TXT", "ABCDEFGH.mml"},
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL.mml"},
      {"*.*", "*.mml"},
  };
  for (const Case& c : cases) {
    setUpTable(48, 12, 3, {});
    // This must follow setUpTable, which puts SONG.ASC into inputName.
    snprintf(inputName, sizeof inputName, "%s", c.inputName);
    EXPECT_EQ(writeStages(), -1) << c.inputName;
    EXPECT_STREQ(outputName, c.outputName);
    EXPECT_EQ(fake::fileContents(c.outputName), kHeader + ";") << c.inputName;
    // The whole console output is compared: none of the four stages prints the closing message, so
    // the name line stands alone.
    EXPECT_EQ(fake::consoleOutput(),
              shiftJis("書き出しファイルは") + c.outputName + shiftJis(" \n\n"))
        << c.inputName;
  }
}

TEST(OutputFile, GoesToTheCurrentDirectoryAndEmptiesAnOldFile) {
  setUpTable(48, 12, 3, {{36, 4}});
  fake::setDrive(3, "MUSIC");
  // 200 bytes against the 21 of the new file, so any remainder of the old one would show.
  fake::addFile("C:\\MUSIC\\SONG.mml", std::string(200, 'x'));
  EXPECT_EQ(writeStages(), -1);
  EXPECT_EQ(fake::fileContents("C:\\MUSIC\\SONG.mml"), kHeader + "C ;");
  EXPECT_FALSE(fake::fileExists("C:\\SONG.mml"));
}

// The whole run on the memory platform, for the failures: the closing
// message must never follow them.
TEST(OutputFile, AFileThatCannotBeWrittenEndsTheRunWithStatusTwo) {
  // The first two put something in the way at the output's name; the other three make the first
  // platform call of their kind fail.
  enum class Fault { Directory, ReadOnly, Create, FirstWrite, Close };
  struct Case {
    const char* what;
    Fault fault;
    const char* reason;  // on standard error, after the name
  } cases[] = {
      {"a directory of that name", Fault::Directory, "Is a directory"},
      {"a read-only file of that name", Fault::ReadOnly, "Permission denied"},
      {"creating fails", Fault::Create, "Input/output error"},
      {"writing fails", Fault::FirstWrite, "Input/output error"},
      {"closing fails", Fault::Close, "Input/output error"},
  };
  const std::string failure =
      shiftJis("書き出しファイルはSONG.mml \n\nmmlファイルに書き込めなかったみたい(;_;)\n");
  for (const Case& c : cases) {
    freshProcess();
    fake::addFile("SONG.ASC", std::string("Ray\n12 3 \n060  48\n128  24\n"));
    fake::setStandardInput("\r");
    // The name has to stay free in the directory case, since the switch below makes a directory of
    // it.
    if (c.fault != Fault::Directory) fake::addFile("SONG.mml", std::string("old"));
    switch (c.fault) {
      case Fault::Directory: fake::addDirectory("SONG.mml"); break;
      case Fault::ReadOnly: fake::setReadOnly("SONG.mml"); break;
      case Fault::Create: fake::failCall(1, fake::Call::OutputCreate); break;
      case Fault::FirstWrite: fake::failCall(1, fake::Call::OutputWrite); break;
      case Fault::Close: fake::failCall(1, fake::Call::OutputClose); break;
    }
    EXPECT_EQ(runProcess("SONG.ASC"), 2) << c.what;
    std::string output = fake::consoleOutput();
    ASSERT_GE(output.size(), failure.size()) << c.what;
    // A whole run prints other text first, so only the end is compared; ending with the failure
    // text also means nothing was printed after it.
    EXPECT_EQ(output.substr(output.size() - failure.size()), failure) << c.what;
    EXPECT_EQ(output.find(shiftJis("mmlファイルに書き込みました")), std::string::npos) << c.what;
    EXPECT_EQ(fake::errorOutput(), std::string("ray2mml: SONG.mml: ") + c.reason + "\n") << c.what;
    // Whatever failed, an older file of the name is as it was.
    if (c.fault == Fault::Directory) {
      EXPECT_TRUE(fake::isDirectory("SONG.mml"));
    } else {
      // In the write and close cases the output had already been created, so this shows that
      // starting on a new file does not cost the old bytes.
      EXPECT_EQ(fake::fileContents("SONG.mml"), "old") << c.what;
    }
  }
}

TEST(OutputFile, AWholeRunEndsWithTheClosingMessage) {
  freshProcess();
  fake::addFile("SONG.ASC", std::string("Ray\n12 3 \n060  48\n"));
  fake::setStandardInput("\r");
  EXPECT_EQ(runProcess("SONG.ASC"), 0);
  std::string closing = shiftJis("書き出しファイルはSONG.mml \n\nmmlファイルに書き込みました\n");
  std::string output = fake::consoleOutput();
  ASSERT_GE(output.size(), closing.size());
  EXPECT_EQ(output.substr(output.size() - closing.size()), closing);
  // The song's single event lasts 48, which becomes the quarter length, so the header is the one
  // with T125.
  EXPECT_EQ(fake::fileContents("SONG.mml").substr(0, kHeader.size()), kHeader);
}
