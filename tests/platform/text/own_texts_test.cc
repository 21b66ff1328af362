// The table of the converter's own texts that the build makes: every
// Shift_JIS form must be what the system converts its UTF-8 form to (the C
// library's iconv on POSIX, code page 932 on Windows), so that a table left
// stale or edited by hand fails, and both systems give a pipe the same bytes.

#include <gtest/gtest.h>

#include <string>

#include "own_texts.h"
#include "support/sjis_text.h"

namespace {

TEST(OwnTexts, EachShiftJisFormIsTheSystemsConversionOfItsUtf8Form) {
  ASSERT_GT(sizeof kOwnTexts / sizeof kOwnTexts[0], 20u);  // the catalogue's texts, not an empty table
  for (const OwnText& text : kOwnTexts) {
    SCOPED_TRACE(text.utf8);
    // shiftJis() gives line feeds as CR LF, as the console does.
    EXPECT_EQ(crlf(text.shiftJis), shiftJis(text.utf8));
  }
}

}  // namespace
