// The character set that the terminals speak, on POSIX: the codeset of the
// locale that the environment chooses. A locale that the system has not
// generated cannot be set, yet its name still says what the terminal
// speaks (LANG=en_US.UTF-8 on a system without it): the codeset of that
// name is taken then.

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "platform/posix/posix_internal.h"

namespace {

// The codeset of a locale name, as in "ja_JP.UTF-8@modifier": between the
// dot and the at sign or the end. Written "UTF-8" or "utf8", in any case.
bool codesetIsUtf8(const char* localeName) {
  const char* dot = strchr(localeName, '.');
  if (dot == nullptr) return false;
  const char* codeset = dot + 1;
  size_t length = strcspn(codeset, "@");
  return (length == 5 && strncasecmp(codeset, "UTF-8", 5) == 0) ||
         (length == 4 && strncasecmp(codeset, "UTF8", 4) == 0);
}

// The name that setlocale would have taken: the first of these that is set
// and not empty.
bool environmentNamesUtf8() {
  const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* variable : variables) {
    const char* value = getenv(variable);
    if (value != nullptr && value[0] != '\0') return codesetIsUtf8(value);
  }
  return false;
}

bool decided = false;
bool utf8 = false;

}  // namespace

bool posixTerminalSpeaksUtf8() {
  if (!decided) {
    decided = true;
    if (setlocale(LC_CTYPE, "") != nullptr) {
      utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    } else {
      utf8 = environmentNamesUtf8();
    }
  }
  return utf8;
}
