// The report, the Yes/No choice and the entry of a quarter length, on the
// memory console: single stages and whole runs driven by scripted keys.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/confirm_dialog.h"
#include "support/memory_platform/memory_platform.h"
#include "support/converter_process.h"
#include "ray/event_table.h"
#include "support/sjis_text.h"
#include "support/test_support.h"

namespace {

// ------------------------------------------------------------ Expected text

const char* const kCountLabels[] = {
    "　　　全　音符は", "符点　２分音符は", "　　　２分音符は", "符点　４分音符は",
    "　　　４分音符は", "符点　８分音符は", "　　　８分音符は", "符点１６分音符は",
    "　　１６分音符は", "それ以下の音符は",
};

// Numbers are padded on the left to four columns and take more room when they need it: 48 becomes
// two blanks and 48, while -32768 comes out as its six characters. The buffer holds the longest
// 32-bit int, eleven characters, and its terminating zero.
std::string field4(int value) {
  char text[16];
  snprintf(text, sizeof text, "%4d", value);
  return text;
}

// Quarter length, tempo and the ten counts, in UTF-8.
std::string report(int q, int tempo, const std::vector<int>& counts) {
  std::string text = "４分音符の長さを" + field4(q) + "としますと\nテンポはt=" + field4(tempo) + "となります\n";
  // The counts are matched to the labels by position, Whole first, so a list must follow the order
  // of the length classes and must not be longer than the label table.
  for (size_t c = 0; c < counts.size(); ++c) text += kCountLabels[c] + field4(counts[c]) + "個です\n";
  return text;
}

// The leading line feed makes the blank line between the last count and the question.
const std::string kQuestion = "\nってことでよろしいですか？\nスペースとリターンできめてね？\n";
const std::string kPrompts =
    "では、適正な４分音符の長さはいくらか入力して下さい\n"
    "「３桁以下の数字」以外を入れたときの動作は保証できません\n";
// The leading line feed matters after a choice: its text ends in a carriage return alone, so the
// message would otherwise be written over it.
const std::string kStopped = "\n入力が終わったみたいなので処理を中断しますね\n";

// The choice texts for so many keys read, Return included.
std::string choice(int keys) {
  std::string text;
  // A text is shown before its key is read, beginning with Yes and changing with each toggle. Two
  // keys therefore give Yes, No. The carriage return without a line feed lets the next text
  // overwrite the last.
  for (int k = 0; k < keys; ++k) text += k % 2 == 0 ? "は　い\r" : "いいえ\r";
  return text;
}

// One pair of prompt lines goes with one attempt to read a line, including an attempt that finds
// the input ended.
std::string prompts(int attempts) {
  std::string text;
  for (int a = 0; a < attempts; ++a) text += kPrompts;
  return text;
}

// The song of the runs: quarters, an eighth and a dotted quarter of a
// 48-tick quarter, which is also their average.
const char kSong[] = "Ray\n100 5 \n060 048\n062 048\n064 024\n065 072\n";
// Positions follow the length classes. For a quarter of 48 the 72 is a dotted quarter (3), the two
// 48s are quarters (4) and the 24 is an eighth (6).
const std::vector<int> kCounts48 = {0, 0, 0, 1, 2, 0, 1, 0, 0, 0};
// With a quarter of 96 the same durations move to shorter classes: 72 is a dotted eighth (5), the
// two 48s are eighths (6) and 24 is a sixteenth (8).
const std::vector<int> kCounts96 = {0, 0, 0, 0, 0, 1, 2, 0, 1, 0};
// The tempo is 6000 divided by the quarter length and truncated: 6000 / 48 is 125, and 6000 / 96
// is 62.5, shown as 62. These strings are built at start-up from the constants above and must stay
// below them.
const std::string kReport48 = report(48, 125, kCounts48) + kQuestion;
const std::string kReport96 = report(96, 62, kCounts96) + kQuestion;

// ------------------------------------------------------------ Running stages

int16_t stageResult = 0;

// The same durations as in kSong, put straight into the table for tests that skip the reader. One
// note code is enough, because the class of a note depends on its duration alone.
void loadSong() { appendEntries({{60, 48}, {60, 48}, {60, 24}, {60, 72}}, eventTable.duration); }

// Sets up a terminal whose keys come from input.
void startConsole(const std::string& input) {
  freshProcess();
  fake::setTerminal(true);
  fake::setStandardInput(input);
}

}  // namespace

// ============================================================ The report

TEST(ConfirmReport, OnePassWritesExactlyTheseBytes) {
  startConsole("\r");
  loadSong();
  // A stage that returns normally gives -1 here, and one that ends the process gives its exit
  // status. The lambda captures nothing, so the stage's own result is handed out through
  // stageResult.
  ASSERT_EQ(fake::runStage([] { stageResult = classifyAndConfirm(eventTable.duration, 48); }), -1);
  EXPECT_EQ(stageResult, 1);
  // Written out in full instead of being built by report and choice, so that a mistake in those
  // helpers cannot hide in both the expected and the actual text.
  const std::string expected =
      "４分音符の長さを  48としますと\n"
      "テンポはt= 125となります\n"
      "　　　全　音符は   0個です\n"
      "符点　２分音符は   0個です\n"
      "　　　２分音符は   0個です\n"
      "符点　４分音符は   1個です\n"
      "　　　４分音符は   2個です\n"
      "符点　８分音符は   0個です\n"
      "　　　８分音符は   1個です\n"
      "符点１６分音符は   0個です\n"
      "　　１６分音符は   0個です\n"
      "それ以下の音符は   0個です\n"
      "\n"
      "ってことでよろしいですか？\n"
      "スペースとリターンできめてね？\n"
      "は　い\r";
  std::string output = fake::consoleOutput();
  // The console gets Shift_JIS with CR LF line ends. The raw bytes checked next do not depend on
  // the shiftJis helper.
  EXPECT_EQ(output, shiftJis(expected));
  // Three ideographic spaces and the character for "whole", in Shift_JIS.
  EXPECT_NE(output.find("\r\n\x81\x40\x81\x40\x81\x40\x91\x53\x81\x40\x89\xb9"), std::string::npos);
}

TEST(ConfirmReport, FieldsWidenForLongNumbers) {
  startConsole("\r");
  loadSong();
  // The lowest 16-bit value turns the class bounds negative, so the four positive durations all
  // count as Whole, and 6000 / -32768 truncates to a tempo of 0.
  ASSERT_EQ(fake::runStage([] { classifyAndConfirm(eventTable.duration, -32768); }), -1);
  EXPECT_EQ(fake::consoleOutput(),
            shiftJis(report(-32768, 0, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + kQuestion + choice(1)));
}

// With a quarter length of 0 every class bound is 0, so the four notes count as Whole and the
// tempo is shown as 0. The stage then returns 0, the same as No, without showing a choice,
// although a Return is waiting that would have accepted it.
TEST(ConfirmReport, AQuarterLengthOfZeroIsShownButNeverOffered) {
  startConsole("\r");
  loadSong();
  ASSERT_EQ(fake::runStage([] { stageResult = classifyAndConfirm(eventTable.duration, 0); }), -1);
  EXPECT_EQ(stageResult, 0);
  EXPECT_EQ(fake::consoleOutput(), shiftJis(report(0, 0, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + kQuestion));
  EXPECT_EQ(fake::keysReadCooked(), 0);
  EXPECT_FALSE(fake::rawModeActive());
}

// ============================================================ The choice

TEST(YesNoChoice, EveryByteButReturnToggles) {
  struct Case {
    const char* what;
    std::string keys;
    int result;  // -1: the input ends first
    // Counts attempts to read, so the one that finds the input ended is included: with no input at
    // all it is 1, and one choice text has been shown.
    int keysRead;
  } cases[] = {
      {"Return", "\r", 1, 1},
      {"Space, Return", " \r", 0, 2},
      {"Space, Space, Return", "  \r", 1, 3},
      {"a cursor key's two bytes", std::string("\0\x48\r", 3), 1, 3},
      {"Ctrl+C", "\x03\r", 0, 2},
      {"a line feed is no Return", "\n\r", 0, 2},
      {"keys behind Return stay unread", "\r \r", 1, 1},
      {"no key at all", "", -1, 1},
      {"input ends on No", " ", -1, 2},
  };
  for (const Case& c : cases) {
    startConsole(c.keys);
    int status = fake::runStage([] { stageResult = askYesNo(); });
    // When the input ends, askYesNo does not return, and stageResult still holds the value of an
    // earlier row; only the exit status and the output are checked.
    if (c.result < 0) {
      EXPECT_EQ(status, 2) << c.what;
      EXPECT_EQ(fake::consoleOutput(), shiftJis(choice(c.keysRead) + kStopped)) << c.what;
    } else {
      EXPECT_EQ(status, -1) << c.what;
      EXPECT_EQ(stageResult, c.result) << c.what;
      EXPECT_EQ(fake::consoleOutput(), shiftJis(choice(c.keysRead))) << c.what;
    }
    EXPECT_EQ(fake::keysReadCooked(), 0) << c.what;
    // This holds for the rows that end with status 2 as well: raw mode has to be left before the
    // process stops.
    EXPECT_FALSE(fake::rawModeActive()) << c.what;
  }
}

TEST(YesNoChoice, AKeyThatCannotBeReadStopsTheChoice) {
  startConsole(" \r");
  // The Return is there, but the second read fails, and that must be treated like an ended input.
  // The No text was already on the screen, hence two texts. Without the fault these keys would
  // simply answer No.
  fake::failCall(2, fake::Call::ReadKey);
  EXPECT_EQ(fake::runStage([] { askYesNo(); }), 2);
  EXPECT_TRUE(fake::faultHit());
  EXPECT_EQ(fake::consoleOutput(), shiftJis(choice(2) + kStopped));
  EXPECT_FALSE(fake::rawModeActive());
}

// ============================================================ The entry

TEST(QuarterEntry, AsksUntilTheLineGivesAValueOtherThanZero) {
  struct Case {
    const char* what;
    std::string lines;
    // Zero can mark an ended input because the entry never yields it: a line that converts to 0 is
    // asked for again.
    int value;  // 0: the input ends first
    // The number of times the prompts appear. A lone "0" without line feed gives 2: the first read
    // takes the zero, the second finds the end.
    int attempts;
  } cases[] = {
      {"a number", "96\n", 96, 1},
      {"CR LF", "96\r\n", 96, 1},
      {"blanks, tab, plus sign and letters", " \t+48x\n", 48, 1},
      {"a minus sign is taken", "-48\n", -48, 1},
      {"four digits are taken", "1234\n", 1234, 1},
      {"a last line without line feed", "96", 96, 1},
      {"empty line", "\n96\n", 96, 2},
      {"zero", "0\n96\n", 96, 2},
      {"a letter", "a\n96\n", 96, 2},
      {"65536 wraps to zero", "65536\n96\n", 96, 2},
      {"three wrong lines", "\n0\nx\n7\n", 7, 4},
      // 37 blanks and "12" make the 39 characters that are converted.
      {"only 39 characters count", std::string(37, ' ') + "12345\n", 12, 1},
      // ４８ as an input method types it, in either form a console gives.
      {"full-width digits in UTF-8", "\xEF\xBC\x94\xEF\xBC\x98\n", 48, 1},
      {"full-width digits in Shift_JIS", "\x82\x53\x82\x57\n", 48, 1},
      {"full-width and ASCII digits, after blanks and a sign", " -\xEF\xBC\x94" "8\x82\x57\n", -488, 1},
      {"０ and ９ in either form", "\xEF\xBC\x99\x82\x4F\xEF\xBC\x90\x82\x58\n", 9009, 1},
      {"a full-width colon ends the number", "48\xEF\xBC\x9A\xEF\xBC\x94\n", 48, 1},
      // ＋, and the characters just beside ０ and ９ in each form.
      {"a full-width sign is no sign", "\xEF\xBC\x8B\xEF\xBC\x94\n96\n", 96, 2},
      {"no digits beside the digits", "\xEF\xBC\x8F\n\xEF\xBC\x9A\n\x82\x4E\n\x82\x59\n96\n", 96, 5},
      {"a digit cut off at the end of the line", "\xEF\xBC\n96\n", 96, 2},
      {"nothing typed", "", 0, 1},
      {"input ends after an empty line", "\n", 0, 2},
      {"input ends after a zero without line feed", "0", 0, 2},
  };
  for (const Case& c : cases) {
    startConsole(c.lines);
    // The entered value is left in the global quarterLength, which is why it is checked there
    // below.
    int status = fake::runStage(askQuarterLength);
    if (c.value == 0) {
      EXPECT_EQ(status, 2) << c.what;
      EXPECT_EQ(fake::consoleOutput(), shiftJis(prompts(c.attempts) + kStopped)) << c.what;
    } else {
      EXPECT_EQ(status, -1) << c.what;
      EXPECT_EQ(quarterLength, c.value) << c.what;
      EXPECT_EQ(fake::consoleOutput(), shiftJis(prompts(c.attempts))) << c.what;
    }
  }
}

TEST(QuarterEntry, ALineThatCannotBeReadStopsTheEntry) {
  startConsole("0\n96\n");
  // The first line, 0, makes the tool ask again; the second read then fails with 96 still waiting.
  // The prompts have appeared twice by then, and the 96 must not be taken.
  fake::failCall(2, fake::Call::ReadLine);
  EXPECT_EQ(fake::runStage(askQuarterLength), 2);
  EXPECT_TRUE(fake::faultHit());
  EXPECT_EQ(fake::consoleOutput(), shiftJis(prompts(2) + kStopped));
}

// ============================================================ Whole runs

TEST(ConfirmLoop, KeyScriptsFromTheEstimateToTheAcceptedLength) {
  struct Case {
    const char* what;
    const char* song;
    // Single keys and whole lines share one stream. In " \r96\n\r" Space and Return answer No,
    // "96\n" is the entry, and the last Return accepts the new report.
    std::string keys;
    std::string dialogue;  // from the first report on
    int accepted;          // the accepted quarter length; 0: the input ends first
  } cases[] = {
      {"Return accepts the estimate", kSong, "\r", kReport48 + choice(1), 48},
      {"No, then 96", kSong, " \r96\n\r",
       kReport48 + choice(2) + prompts(1) + kReport96 + choice(1), 96},
      {"Space, Space, Return", kSong, "  \r", kReport48 + choice(3), 48},
      {"a two-byte key, then Return", kSong, std::string("\0\x4d\r", 3), kReport48 + choice(3), 48},
      {"Ctrl+C toggles", kSong, "\x03\r" "96\n\r",
       kReport48 + choice(2) + prompts(1) + kReport96 + choice(1), 96},
      {"No twice", kSong, " \r96\n \r-48\n\r",
       kReport48 + choice(2) + prompts(1) + kReport96 + choice(2) + prompts(1) +
           report(-48, -125, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + kQuestion + choice(1),
       -48},
      {"empty and zero entries ask again", kSong, " \r\n0\n65536\nq\n 96 \n\r",
       kReport48 + choice(2) + prompts(5) + kReport96 + choice(1), 96},
      {"the rest of a long entry is dropped", kSong, " \r" + std::string(37, ' ') + "96345\n\r",
       kReport48 + choice(2) + prompts(1) + kReport96 + choice(1), 96},
      {"input ends during the choice", kSong, "", kReport48 + choice(1) + kStopped, 0},
      {"input ends on No", kSong, "  ", kReport48 + choice(3) + kStopped, 0},
      {"input ends during the entry", kSong, " \r", kReport48 + choice(2) + prompts(1) + kStopped, 0},
      {"input ends after a zero entry", kSong, " \r0\n",
       kReport48 + choice(2) + prompts(2) + kStopped, 0},
      {"a last entry without line feed counts", kSong, " \r96",
       kReport48 + choice(2) + prompts(1) + kReport96 + choice(1) + kStopped, 0},
      {"an estimate of 0 goes straight to the entry", "Ray\n100 5 \n060 000\n128 000\n", "96\n\r",
       report(0, 0, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + kQuestion + prompts(1) +
           report(96, 62, {0, 0, 0, 0, 0, 0, 0, 0, 0, 2}) + kQuestion + choice(1),
       96},
      {"no events: an estimate of 0", "Ray\n100 5 \n133 005\n", "",
       report(0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + kQuestion + prompts(1) + kStopped, 0},
  };
  for (const Case& c : cases) {
    startConsole(c.keys);
    fake::addFile("SONG.ASC", c.song);
    int status = runProcess("SONG.ASC");
    std::string output = fake::consoleOutput();
    // What the run prints before the first report is skipped.
    size_t start = output.find(shiftJis("４分音符の長さを"));
    ASSERT_NE(start, std::string::npos) << c.what;
    std::string expected = shiftJis(c.dialogue);
    // A stopped run must end exactly with the expected dialogue and leave no MML file. An accepted
    // one goes on to write the song, so there only the beginning of the remaining output is
    // compared.
    if (c.accepted == 0) {
      EXPECT_EQ(status, 2) << c.what;
      EXPECT_EQ(output.substr(start), expected) << c.what;
      EXPECT_FALSE(fake::fileExists("SONG.mml")) << c.what;
    } else {
      EXPECT_EQ(output.compare(start, expected.size(), expected), 0) << c.what << "\n" << output;
      EXPECT_EQ(quarterLength, c.accepted) << c.what;
    }
    EXPECT_EQ(fake::keysReadCooked(), 0) << c.what;
    EXPECT_FALSE(fake::rawModeActive()) << c.what;
  }
}

TEST(ConfirmLoop, TheAcceptedPassLeavesItsClasses) {
  startConsole(" \r96\n\r");
  fake::addFile("SONG.ASC", kSong);
  runProcess("SONG.ASC");
  ASSERT_EQ(quarterLength, 96);
  // Entry 0 is the header, so the events start at 1, and eventCount includes that header entry.
  // The first pass, at 48, had given 4, 4, 6, 3; the values here show that the second pass
  // replaced them.
  EXPECT_EQ(std::vector<int16_t>(eventTable.lengthClass + 1, eventTable.lengthClass + eventCount),
            (std::vector<int16_t>{6, 6, 8, 5}));  // Eighth, Eighth, Sixteenth, DottedEighth
}

// The answer is No and the input ends at the entry. The old file must survive this, so the output
// file may not be opened or emptied before a quarter length has been accepted.
TEST(ConfirmLoop, AnEndedInputLeavesAnExistingMmlFileAlone) {
  startConsole(" \r");
  fake::addFile("SONG.ASC", kSong);
  fake::addFile("SONG.mml", "old song\r\n");
  EXPECT_EQ(runProcess("SONG.ASC"), 2);
  EXPECT_EQ(fake::fileContents("SONG.mml"), "old song\r\n");
}
