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
  say("\n入力が終わったみたいなので処理を中断しますね\n");
  platformExit(2);
}

void sayReport(int16_t q, int16_t tempo) {
  say("４分音符の長さを%4dとしますと\n", q);
  say("テンポはt=%4dとなります\n", tempo);
  // Labels padded with ideographic spaces so that the counts line up.
  say("　　　全　音符は%4d個です\n", classCounts[Whole]);
  say("符点　２分音符は%4d個です\n", classCounts[DottedHalf]);
  say("　　　２分音符は%4d個です\n", classCounts[Half]);
  say("符点　４分音符は%4d個です\n", classCounts[DottedQuarter]);
  say("　　　４分音符は%4d個です\n", classCounts[Quarter]);
  say("符点　８分音符は%4d個です\n", classCounts[DottedEighth]);
  say("　　　８分音符は%4d個です\n", classCounts[Eighth]);
  say("符点１６分音符は%4d個です\n", classCounts[DottedSixteenth]);
  say("　　１６分音符は%4d個です\n", classCounts[Sixteenth]);
  say("それ以下の音符は%4d個です\n", classCounts[Shorter]);
  say("\nってことでよろしいですか？\n");
  say("スペースとリターンできめてね？\n");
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
      say("は　い\r");
      yes = 1;
    } else {
      say("いいえ\r");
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
    say("では、適正な４分音符の長さはいくらか入力して下さい\n");
    say("「３桁以下の数字」以外を入れたときの動作は保証できません\n");
    // The rest of a longer line is read and dropped by the console.
    if (consoleReadLine(entry, kEntryBufferSize) < 0) stopAtEndOfInput();
    narrowFullWidthDigits(entry);
    value = convertNumber(entry);
  }
  quarterLength = value;
}
