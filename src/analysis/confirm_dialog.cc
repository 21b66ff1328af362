// The report of a classification pass, the Yes/No choice and the entry of
// a new quarter length.

#include "analysis/confirm_dialog.h"

#include "analysis/full_width_digits.h"
#include "analysis/length_classifier.h"
#include "platform/text/say.h"
#include "platform/platform.h"
#include "ray/event_table.h"
#include "ray/number_conversion.h"

namespace {

constexpr int kReturnKey = 13;  // accepts the choice shown
constexpr int kEntryBufferSize = 40;  // 39 characters and the zero

// Without input the dialogue can never end; waiting on would hang, and
// going on would write a file the user never agreed to.
[[noreturn]] void stopAtEndOfInput() {
  consoleEndKeys();
  say(kInputEnded);
  platformExit(2);
}

void sayReport(int16_t q, int16_t tempo) {
  say(kQuarterLength, q);
  say(kTempo, tempo);
  // Labels padded with ideographic spaces so that the counts line up.
  say(kWholeNotes, classCounts[Whole]);
  say(kDottedHalfNotes, classCounts[DottedHalf]);
  say(kHalfNotes, classCounts[Half]);
  say(kDottedQuarterNotes, classCounts[DottedQuarter]);
  say(kQuarterNotes, classCounts[Quarter]);
  say(kDottedEighthNotes, classCounts[DottedEighth]);
  say(kEighthNotes, classCounts[Eighth]);
  say(kDottedSixteenthNotes, classCounts[DottedSixteenth]);
  say(kSixteenthNotes, classCounts[Sixteenth]);
  say(kShorterNotes, classCounts[Shorter]);
  say(kIsThatRight);
  say(kChooseWithSpaceAndReturn);
}

}  // namespace

int16_t classifyAndConfirm(const int16_t* duration, int16_t q) {
  int16_t tempo = classifyLengths(duration, q);
  sayReport(q, tempo);
  // The writer divides by the accepted length, so 0 is never offered for
  // acceptance: the entry follows the report at once.
  if (q == 0) return 0;
  return askYesNo();
}

int16_t askYesNo() {
  // Raw from the first choice text on, so that keys typed ahead are
  // neither echoed nor turned into signals.
  consoleBeginKeys();
  int16_t yes = 0;
  int key = 0;
  do {
    // Each text ends in a carriage return and covers the one before.
    if (yes == 0) {
      say(kChoiceYes);
      yes = 1;
    } else {
      say(kChoiceNo);
      yes = 0;
    }
    key = consoleReadKey();
    if (key < 0) stopAtEndOfInput();
  } while (key != kReturnKey);
  consoleEndKeys();
  return yes;
}

void askQuarterLength() {
  char entry[kEntryBufferSize];
  int16_t value = 0;
  while (value == 0) {
    say(kAskQuarterLength);
    say(kOnlyDigitsPromised);
    // The rest of a longer line is read and dropped by the console.
    if (consoleReadLine(entry, kEntryBufferSize) < 0) stopAtEndOfInput();
    narrowFullWidthDigits(entry);
    value = convertNumber(entry);
  }
  quarterLength = value;
}
