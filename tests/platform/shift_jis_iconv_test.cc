// The converter's own texts in Shift_JIS through the C library's iconv:
// every character they use has its code page 932 form, texts of any length
// come out whole, and bytes without a form pass unchanged.

#include <iconv.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/shift_jis_iconv.h"
#include "support/own_text_characters.h"
#include "support/shift_jis_emit.h"

namespace {

// The C library's conversion of a text that converts whole.
std::string libraryShiftJis(const std::string& utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return "(no converter)";
  std::string converted(utf8.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* out = &converted[0];
  size_t outLeft = converted.size();
  size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (done == static_cast<size_t>(-1)) return "(does not convert)";
  converted.resize(converted.size() - outLeft);
  return converted;
}

TEST(ShiftJisConversion, EveryCharacterOfTheOwnTextsHasItsCodePage932Form) {
  uint16_t before = 0;
  for (const ShiftJisEntry& entry : kOwnTextCharacters) {
    SCOPED_TRACE(utf8Of(entry.codePoint));
    EXPECT_GT(entry.codePoint, before);  // each character once
    before = entry.codePoint;
    ASSERT_GE(entry.codePoint, 0x800) << "not a three-byte character";
    std::string expected = libraryShiftJis(utf8Of(entry.codePoint));
    std::string bytes = {static_cast<char>(entry.shiftJis >> 8),
                         static_cast<char>(entry.shiftJis & 0xFF)};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(emittedShiftJis(utf8Of(entry.codePoint)), expected);
  }
}

TEST(ShiftJisConversion, TextsComeOutAsTheLibraryConvertsThem) {
  const char* texts[] = {
      "",
      "P:T125 ~\\ 100%",  // ASCII, the two bytes that differ in JIS X 0201 too
      "データを読んでます\n",
      "符点　４分音符は%4d個です\n",
      "アスキーセーブのＲＡＹファイルではない可能性があるので確認して下さい\n",
      "漢字",                  // in no text of the converter
      "初期音量 漢 %3d\n",
      "ｶﾀｶﾅ",                 // half-width katakana, one byte each
      "§",                    // two bytes in UTF-8
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(emittedShiftJis(text), libraryShiftJis(text));
  }
}

TEST(ShiftJisConversion, BytesWithoutAShiftJisFormPassAsTheyAre) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string shiftJis;
  } cases[] = {
      {"a sequence cut short", "\xE3\x81", "\xE3\x81"},
      {"a character, then a sequence cut short", "あ\xE3", "\x82\xA0\xE3"},
      {"a broken sequence", "\xE3\x81\xFF", "\xE3\x81\xFF"},
      {"a character with no Shift_JIS form", "é", "\xC3\xA9"},
      {"one with none between two that have one", "あ\xF0\x9F\x98\x80い",
       "\x82\xA0\xF0\x9F\x98\x80\x82\xA2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(emittedShiftJis(c.utf8), c.shiftJis);
  }
}

}  // namespace
