// Every call through the seam failing in turn, over a whole conversion that
// says no once, types a length, copies the song and writes the MML file.

#include <gtest/gtest.h>

#include <string>

#include "support/memory_platform/memory_platform.h"
#include "support/converter_process.h"
#include "support/sjis_text.h"
#include "support/test_support.h"

namespace {

const char kSong[] =
    "Ray text save\n"
    "100 3 \n"
    "133   5\n"
    "060  40   8\n"
    "062  20   4\n"
    "128  96\n"
    "064 192\n";

void setUpConversion() {
  freshProcess();
  fake::setDrive(3, "MUSIC\\RAY");
  fake::addFile("C:\\MUSIC\\RAY\\SONG.RAY", kSong);
  fake::setStandardInput(" \r48\n\r");  // no, 48, yes
}

struct Outcome {
  int status;
  std::string console;
  std::string mml;
  bool mmlExists;
};

Outcome convert(long failingCall) {
  setUpConversion();
  fake::failCall(failingCall);
  Outcome outcome;
  outcome.status = runProcess("SONG.RAY");
  outcome.console = fake::consoleOutput();
  outcome.mmlExists = fake::fileExists("C:\\MUSIC\\RAY\\SONG.mml");
  outcome.mml = fake::fileContents("C:\\MUSIC\\RAY\\SONG.mml");
  return outcome;
}

}  // namespace

TEST(FaultInjection, EveryFailureIsReportedOrHarmless) {
  const Outcome clean = convert(0);
  const std::string closing = shiftJis("mmlファイルに書き込みました\n");
  ASSERT_EQ(clean.status, 0) << clean.console;
  ASSERT_TRUE(endsWith(clean.console, closing));
  ASSERT_TRUE(clean.mmlExists);

  long injected = 0;
  for (long n = 1;; ++n) {
    Outcome outcome = convert(n);
    if (!fake::faultHit()) break;  // the run made fewer than n calls
    ++injected;
    SCOPED_TRACE("failing call " + std::to_string(n));
    if (outcome.status == 0) {
      // Only a failed copy may go unnoticed by the status, and it says so.
      EXPECT_EQ(outcome.mml, clean.mml);
      EXPECT_TRUE(endsWith(outcome.console, closing));
      if (outcome.console != clean.console) {
        EXPECT_NE(outcome.console.find(shiftJis("ascにコピーできませんでした(;_;) ")),
                  std::string::npos)
            << outcome.console;
      }
    } else {
      EXPECT_EQ(outcome.status, 2);
      EXPECT_EQ(outcome.console.find(closing), std::string::npos);
    }
  }
  EXPECT_GT(injected, 20);
  RecordProperty("injected", static_cast<int>(injected));
}
