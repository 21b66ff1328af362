// The reader of the song's text form, on the memory platform.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_platform/memory_platform.h"
#include "support/converter_process.h"
#include "platform/platform.h"
#include "ray/event_table.h"
#include "ray/number_conversion.h"
#include "ray/ray_reader.h"
#include "support/sjis_text.h"

namespace {

// Opens, checks and reads a song as the driver does. Gives -1 when the
// reading returned, else the exit status with which it ended.
int readSong(const std::string& bytes) {
  freshProcess();
  fake::addFile("SONG.RAY", bytes);
  return fake::runStage([] {
    inputOpen("SONG.RAY");
    checkSignature();
    readRay();
  });
}

const std::string kHeader = "Ray text save\n100 5 \n";

// A skipped line long enough that a short line in front of it lies whole in
// the block, with room to spare.
const std::string kSkippedTail = "300 a skipped line that is long enough\n";

}  // namespace

TEST(NumberConversion, FollowsTheSixteenBitRules) {
  struct Case {
    const char* text;
    int16_t value;
  } cases[] = {
      {"", 0},          {"0", 0},           {"48", 48},        {"  48", 48},
      {"\t48", 48},     {" \t+48x", 48},    {"-48", -48},      {"48abc", 48},
      {"abc", 0},       {"+", 0},           {"-", 0},          {"+-5", 0},
      {"- 5", 0},       {"1 2", 1},         {"32767", 32767},  {"32768", -32768},
      {"65535", -1},    {"65536", 0},       {"65537", 1},      {"-32768", -32768},
      {"-65535", 1},    {"060", 60},        {"  5", 5},        {"12\n", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(convertNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberConversion, AFieldOfDigitsIsReadAsTheConversionReadsIt) {
  // Every field of digits and blanks, and fields with anything else in any
  // place: a tab, a sign, a letter, a line feed, the end of the text.
  const char kCharacters[] = {' ', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                              '\t', '+', '-', 'x', '/', ':', '\n', '\0'};
  auto isDigitOrBlank = [](char c) { return c == ' ' || (c >= '0' && c <= '9'); };
  for (char first : kCharacters) {
    for (char second : kCharacters) {
      for (char third : kCharacters) {
        const char field[] = {first, second, third, '\0'};
        bool digits = isDigitOrBlank(first) && isDigitOrBlank(second) && isDigitOrBlank(third);
        int expected = digits ? convertNumber(field) : -1;
        ASSERT_EQ(convertDigitField(field), expected) << testing::PrintToString(std::string(field, 3));
      }
    }
  }
}

TEST(Signature, OnlyRayInExactlyThisCaseOpensTheSong) {
  struct Case {
    const char* bytes;
    size_t length;
    bool accepted;
  } cases[] = {
      {"", 0, false},               // empty file
      {"ray\n", 4, false},          // all small
      {"RAY\n", 4, false},          // all capitals
      {"Ra", 2, false},             // input ends first
      {"Ra\nRay\n", 7, false},      // the line feed counts as a character
      {"\r\nRay\n", 6, false},      // the CR goes, the LF stays
      {"\x1aRay\n", 5, false},      // 1Ah ends the input
      {"Ray", 3, true},             // no line end at all
      {"Ray\n", 4, true},
      {"R\ray\n", 5, true},         // carriage returns are dropped anywhere
      {"Rayfoo bar\n", 11, true},
  };
  const std::string refusal =
      shiftJis("アスキーセーブのＲＡＹファイルではない可能性があるので確認して下さい\n");
  for (const Case& c : cases) {
    int status = readSong(std::string(c.bytes, c.length));
    std::string output = fake::consoleOutput();
    if (c.accepted) {
      EXPECT_EQ(status, -1) << c.bytes;
      EXPECT_EQ(output.find(refusal), std::string::npos) << c.bytes;
    } else {
      EXPECT_EQ(status, 2) << c.bytes;
      EXPECT_EQ(output, refusal) << c.bytes;
    }
  }
}

TEST(Header, TokensEndAtABlankOrTheLineEnd) {
  struct Case {
    const char* afterSignature;
    int16_t volume;
    int16_t tone;
    const char* shown;  // the two values as printed, "%3d" each
  } cases[] = {
      {"\n100 5 \n", 100, 5, "100|  5"},
      {"\n100 5\n", 100, 5, "100|  5"},          // second token ends at the line end
      {"\n100\n", 100, 0, "100|  0"},            // first token ends at the line end
      {"\n100", 100, 0, "100|  0"},              // no line end either
      {"\n100  5 \n", 100, 0, "100|  0"},        // two blanks: empty second token
      {"\n12345 6 \n", 1234, 6, "1234|  6"},     // only four characters are kept
      {"\n1 23456 \n", 1, 2345, "  1|2345"},
      {"\n 7 8 \n", 0, 7, "  0|  7"},            // empty first token
      {"\n-5 3 \n", -5, 3, " -5|  3"},
      {"\n1\t2 3\n", 1, 3, "  1|  3"},           // a tab is part of the token
      {"\n\n", 0, 0, "  0|  0"},
      {"\n", 0, 0, "  0|  0"},                   // the input ends before the header
      {"", 0, 0, "  0|  0"},
      {" junk on line 1\r\n64 2 rest\r\n", 64, 2, " 64|  2"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(readSong(std::string("Ray") + c.afterSignature), -1) << c.afterSignature;
    EXPECT_EQ(eventTable.code[0], c.volume) << c.afterSignature;
    EXPECT_EQ(eventTable.duration[0], c.tone) << c.afterSignature;
    EXPECT_EQ(eventCount, 1) << c.afterSignature;
    std::string shown(c.shown);
    std::string volume = shown.substr(0, shown.find('|'));
    std::string tone = shown.substr(shown.find('|') + 1);
    EXPECT_EQ(fake::consoleOutput(),
              shiftJis("データを読んでます\n初期音量 " + volume + "\n初期音色 " + tone +
                       "\nデータを読みました\n"))
        << c.afterSignature;
  }
}

TEST(EventLines, CodeAndTimeFields) {
  struct Case {
    const char* line;
    int16_t code;
    int16_t duration;
  } cases[] = {
      {"060 100 050\n", 60, 150},
      {"060x100x050\n", 60, 150},        // separators are never examined
      {"060 100 05\n", 60, 100},         // the line feed ends the last field
      {"060 100 050", 60, 150},          // a last line without a line feed
      {"060 100 05", 60, 100},           // ... ends in a field, which does not count
      {"060 4", 60, 0},
      {"060 100 050\r\n", 60, 150},
      {"060\n", 60, 0},
      {"\n", 0, 0},                      // blank line: code 0
      {"text line\n", 0, 0},
      {"254 001\n", 254, 1},
      {"-5  010\n", -5, 10},             // a negative code is stored
      {"060 1\t0\n", 60, 0},             // a tab ends the fields at the first
      {"060   5  12 1 2\n", 60, 18},     // "  5", " 12" and "1 2" (which gives 1)
      {"060     050\n", 60, 50},         // three blanks are a field worth 0
      {"060 100 0a0 050\n", 60, 100},    // a letter ends the fields
      {" 60 048\n", 60, 48},
      {"60  048\n", 60, 48},
  };
  for (const Case& c : cases) {
    // As the last line, and with a line behind it, so that a short line is
    // read both into the line buffer and where it lies in the block.
    std::string line = c.line;
    std::vector<std::string> songs = {kHeader + line};
    if (line.back() == '\n') songs.push_back(kHeader + line + kSkippedTail);
    for (const std::string& song : songs) {
      const std::string trace = testing::PrintToString(song);
      ASSERT_EQ(readSong(song), -1) << trace;
      ASSERT_EQ(eventCount, 2) << trace;
      EXPECT_EQ(eventTable.code[1], c.code) << trace;
      EXPECT_EQ(eventTable.duration[1], c.duration) << trace;
    }
  }
}

TEST(EventLines, AShortLineReadsTheSameWhereverItLies) {
  // Every field of three of these characters, as the code field and as
  // each time field of a short line, ended by LF or CR LF: read as the last line of the song
  // (through the line buffer) and with a line behind it (where it lies in
  // the block), the event is the one the fields give by the conversions
  // (their own tests above), the CRs dropped first.
  const char kCharacters[] = {' ', '0', '4', '9', '\t', '-', '+', 'x', '/', ':', '!', ')', '\xb5', '\r'};
  std::vector<std::string> fields;
  for (char first : kCharacters) {
    for (char second : kCharacters) {
      for (char third : kCharacters) fields.push_back({first, second, third});
    }
  }
  auto expectedEvent = [](const std::string& raw) {
    std::string line;
    for (char c : raw) {
      if (c != '\r') line += c;
    }
    bool plainCode = line.size() >= 3 && convertDigitField(line.c_str()) >= 0;
    int16_t code = plainCode ? static_cast<int16_t>(convertDigitField(line.c_str()))
                             : convertNumber(line.substr(0, 3).c_str());
    if (code >= 255) return std::vector<int16_t>{};
    int duration = 0;
    for (size_t column = 4; column + 3 <= line.size(); column += 4) {
      int value = convertDigitField(line.c_str() + column);
      if (value < 0) break;
      duration += value;
    }
    return std::vector<int16_t>{code, static_cast<int16_t>(duration)};
  };
  auto eventOf = [](const std::string& song) {
    EXPECT_EQ(readSong(song), -1) << testing::PrintToString(song);
    return eventCount == 2 ? std::vector<int16_t>{eventTable.code[1], eventTable.duration[1]} : std::vector<int16_t>{};
  };
  for (const std::string& field : fields) {
    for (const char* end : {"\n", "\r\n"}) {
      for (const std::string& line : {field + "  40   8" + end, "060 " + field + " 12" + end, "060  12 " + field + end,
                                      "060  12 340 " + field + end}) {
        const std::string trace = testing::PrintToString(line);
        std::vector<int16_t> expected = expectedEvent(line);
        ASSERT_EQ(eventOf(kHeader + line), expected) << trace;
        ASSERT_EQ(eventOf(kHeader + line + kSkippedTail), expected) << trace;
      }
    }
  }
}

TEST(EventLines, CodesOf255AndMoreAreNotStored) {
  ASSERT_EQ(readSong(kHeader + "255 100\n300 100 100\n32767 1\n060 048\n"), -1);
  EXPECT_EQ(eventCount, 2);
  EXPECT_EQ(eventTable.code[1], 60);
  EXPECT_EQ(eventTable.duration[1], 48);
}

TEST(EventLines, SkippedLinesKeepTheStreamRules) {
  const std::string longSkipped = "300" + std::string(251, 'x');  // 254 characters
  struct Case {
    std::string lines;
    std::vector<int16_t> codes;  // of the stored events, in order
  } cases[] = {
      {"300 x\r\n060 048\n", {60}},
      {"3\r00 x\n060 048\n", {60}},                      // the CR goes before the code is read
      {"30\r\n060 048\n", {30, 60}},                      // "30" and its line feed: code 30
      {"300" + std::string(300, '\r') + "\n060\n", {60}},   // four characters, however many CRs
      {longSkipped + "\n060\n", {60}},                     // 255 with the line feed: one line
      {longSkipped + "x\n060\n", {0, 60}},                 // 256: the line feed is a line of its own
      {longSkipped + "x300\n060\n", {60}},                 // and so is a continuation, skipped
      {"300 x\x1a" "060 048\n", {}},                        // 1Ah ends the input in a skipped line
      {"300 x", {}},                                       // a last line without its line feed
      {"300\n", {}},
      {"254 x\n255 x\n999 x\n", {254}},
      {"2 55\n25 5\n 255\n", {2, 25, 25}},                 // blanks: none of them 255 or more
      {"+300\n-300\n3000\n", {30, -30}},                   // a sign: "+30" and "-30"
  };
  for (const Case& c : cases) {
    const std::string trace = testing::PrintToString(c.lines);
    ASSERT_EQ(readSong(kHeader + c.lines), -1) << trace;
    std::vector<int16_t> codes(eventTable.code + 1, eventTable.code + eventCount);
    EXPECT_EQ(codes, c.codes) << trace;
  }
}

TEST(EventLines, DurationsWrapModulo65536) {
  std::string line = "060";
  for (int i = 0; i < 60; ++i) line += " 999";  // 59940, past 32767
  ASSERT_EQ(readSong(kHeader + line + "\n"), -1);
  EXPECT_EQ(eventTable.duration[1], static_cast<int16_t>(59940 - 65536));
}

TEST(EventLines, AllStoredInFileOrderAfterTheHeader) {
  ASSERT_EQ(readSong(kHeader + "060 048\n128 024\n133 005\n135 010\n"), -1);
  ASSERT_EQ(eventCount, 5);
  const int16_t codes[] = {100, 60, 128, 133, 135};
  const int16_t durations[] = {5, 48, 24, 5, 10};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(eventTable.code[i], codes[i]) << i;
    EXPECT_EQ(eventTable.duration[i], durations[i]) << i;
  }
}

TEST(TextStream, EndOfFileByteEndsTheInput) {
  ASSERT_EQ(readSong(kHeader + "060 048\n\x1a" "070 048\n"), -1);
  EXPECT_EQ(eventCount, 2);
  ASSERT_EQ(readSong(kHeader + "060 048\x1a 048\n"), -1);  // the rest of its line is gone too
  EXPECT_EQ(eventCount, 2);
  EXPECT_EQ(eventTable.duration[1], 48);
  // Right behind the signature: no header and no events are read.
  ASSERT_EQ(readSong("Ray\x1a\n100 5 \n060 048\n"), -1);
  EXPECT_EQ(eventTable.code[0], 0);
  EXPECT_EQ(eventCount, 1);
}

TEST(TextStream, LongLinesArriveInPiecesOf255) {
  // 255 characters before the line feed: the line feed alone is one more line.
  std::string line = "060";
  while (line.size() < 255) line += " 001";
  line.resize(255);
  ASSERT_EQ(readSong(kHeader + line + "\n070 048\n"), -1);
  ASSERT_EQ(eventCount, 4);
  EXPECT_EQ(eventTable.code[1], 60);
  EXPECT_EQ(eventTable.duration[1], 63);  // fields at columns 4 to 252
  EXPECT_EQ(eventTable.code[2], 0);
  EXPECT_EQ(eventTable.duration[2], 0);
  EXPECT_EQ(eventTable.code[3], 70);

  // A line 1 that long: the header is taken from its continuation, and the
  // real header line becomes the first event.
  std::string firstLine = "Ray" + std::string(300, 'x') + "\n";
  ASSERT_EQ(readSong(firstLine + "100 5 \n"), -1);
  EXPECT_EQ(eventTable.code[0], 0);
  EXPECT_EQ(eventTable.duration[0], 0);
  ASSERT_EQ(eventCount, 2);
  EXPECT_EQ(eventTable.code[1], 100);
  EXPECT_EQ(eventTable.duration[1], 0);
}

TEST(EventLimit, NineHundredNinetyNineEventsFitAndOneMoreStops) {
  std::string song = kHeader + "300 skipped lines do not count\n";
  for (int i = 0; i < 999; ++i) song += "060 048\n";
  ASSERT_EQ(readSong(song), -1);
  EXPECT_EQ(eventCount, kMaxEvents);
  EXPECT_EQ(eventTable.code[999], 60);

  ASSERT_EQ(readSong(song + "062 024\n"), 2);
  EXPECT_EQ(eventCount, kMaxEvents);
  const std::string output = fake::consoleOutput();
  const std::string stop = shiftJis("扱えるイベントは999個までなので処理を中断しますね\n");
  ASSERT_GE(output.size(), stop.size());
  EXPECT_EQ(output.substr(output.size() - stop.size()), stop);
  EXPECT_EQ(output.find(shiftJis("データを読みました")), std::string::npos);
}

TEST(ReadErrors, ASongCutShortIsNotTakenForTheWholeSong) {
  const std::string stop = shiftJis("ファイルを読んでいる途中でエラーになったみたい(;_;)\n");
  // The first read of the file, or a later one after a first block.
  std::string song = kHeader;
  while (song.size() < 6000) song += "060 048\n";
  for (long failing : {1L, 2L}) {
    freshProcess();
    fake::addFile("SONG.RAY", song);
    fake::failCall(failing, fake::Call::InputRead);
    int status = fake::runStage([] {
      inputOpen("SONG.RAY");
      checkSignature();
      readRay();
    });
    EXPECT_TRUE(fake::faultHit()) << failing;
    EXPECT_EQ(status, 2) << failing;
    std::string output = fake::consoleOutput();
    ASSERT_GE(output.size(), stop.size());
    EXPECT_EQ(output.substr(output.size() - stop.size()), stop) << failing;
  }
}
