// One of the converter's own texts in both of the forms the console may
// take. The build makes the table of them (own_texts.h, in the build
// folder) from the catalogue (catalogue.txt); nothing converts at run time.
#pragma once

struct OwnText {
  const char* utf8;      // as the catalogue spells it
  const char* shiftJis;  // code page 932, as the build host's iconv gave it
};

// The name of a text: kOwnTexts[Index], which say() takes by its type so
// that the compiler knows the text of every call.
template <int Index>
struct OwnTextName {};
