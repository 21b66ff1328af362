// One of the converter's own texts in both of the forms the console may
// take. The build makes the table of them (own_texts.h, in the build
// folder) from the texts that the sources say; nothing converts at run time.
#pragma once

struct OwnText {
  const char* utf8;      // as the source says it
  const char* shiftJis;  // code page 932, as the build host's iconv gave it
};
