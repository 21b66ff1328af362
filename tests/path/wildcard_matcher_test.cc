// The name matcher: its single forward pass, case folding and limits.

#include <gtest/gtest.h>

#include <string>

#include "path/wildcard_matcher.h"

TEST(WildcardMatcher, MatchesInOneForwardPass) {
  struct Case {
    const char* pattern;
    const char* name;
    int16_t result;
  } cases[] = {
      {"*.mml", "SONG.MML", 0},
      {"*.mml", "song.mml", 0},
      {"*.MML", "Song.Mml", 0},
      {"*.mml", "SONG.RAY", 1},
      {"*.ray", "SONG.RAY", 0},
      {"*.ray", "A.B.RAY", 1},    // "*" stops at the first "."
      {"*.ray", "SONG.RAYX", 1},  // the name is longer than the pattern
      {"*.ray", "SONG.RA", 1},    // the pattern is longer than the name
      {"*.ray", "SONG", 1},       // taken as "SONG."
      {"*.ray", ".RAY", 0},       // "*" may take only the "."
      {"*.*", "README", 0},
      {"*.*", "", 0},
      {"*.mml", "*.*", 1},
      {"SONG.*", "SONG", 0},  // taken as "SONG."; what is left is "*"
      {"SONG.*", "SONG.RAY", 0},
      {"S*.RAY", "SONG.RAY", 0},
      {"S*", "SONG.RAY", 0},  // a final "*" takes the rest
      {"*", "", 0},
      {"*.", "SONG", 0},
      {"*.", "ABCDEFGHIJKL", 0},  // the appended "." still fits
      {"?", "A", 0},
      {"?", "", 1},
      {"??", "A", 1},
      {"S?NG.RAY", "SONG.RAY", 0},
      {"A*B", "AXB", 0},
      {"A*B", "AXBYB", 1},  // "*" stops at the first B
      {"*B", "ABB", 1},
      {"**", "AB", 1},  // the second "*" is looked for literally
      {"*?", "AB", 1},  // so is a "?" after a "*"
      {"*?", "A?", 0},
      {"", "", 0},
      {"", "A", 1},
      {"ABCDEFGHIJKLM", "abcdefghijklm", 0},  // longer than the home system's names
      {"[a]", "[A]", 0},  // only letters fold
      {"@", "`", 1},
      {"\x83\x65.RAY", "\x83\x65.ray", 0},      // テ.RAY and テ.ray
      {"\x83\x45.RAY", "\x83\x65.RAY", 1},      // ウ and テ: second bytes are never folded
      {"*.RAY", "\x83\x65.RAY", 0},
      {"?.RAY", "\x83\x65.RAY", 1},             // "?" takes one byte
      {"??.RAY", "\x83\x65.RAY", 0},
      {"*\x83\x65.RAY", "AB\x83\x65.RAY", 0},   // *テ.RAY and ABテ.RAY
      {"\xe0\x41", "\xe0\x61", 1},              // the upper range of lead bytes
      {"\xfc\x41", "\xfc\x61", 1},
      {"\x80\x41", "\x80\x61", 0},              // 80h, A0h and FDh lead nothing
      {"\xa0\x41", "\xa0\x61", 0},
      {"\xfd\x41", "\xfd\x61", 0},
      {"\x83\x61\x61", "\x83\x61\x41", 0},      // the byte after a pair folds again
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchWildcard(c.pattern, c.name), c.result) << '"' << c.pattern << "\" \"" << c.name << '"';
  }
}

TEST(WildcardMatcher, TakesNamesAsLongAsAFileNameMayBe) {
  const std::string base251(251, 'n');
  const std::string name255 = base251 + ".RAY";
  const std::string name256 = base251 + "x.RAY";
  struct Case {
    std::string pattern;
    std::string name;
    int16_t result;
  } cases[] = {
      {"*.ray", name255, 0},
      {"*.mml", name255, 1},
      {name255, name255, 0},
      {"*.ray", name256, -1},  // nothing is compared
      {name256, "A", -1},
      {name256, name256, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchWildcard(c.pattern.c_str(), c.name.c_str()), c.result) << c.pattern.size() << " " << c.name.size();
  }
}
