// Formatted messages to standard output, in the converter's own words:
//
//   say("初期音量 %3d\n", volume);
//
// The format is one of the converter's own texts, written in UTF-8 where it
// is said: a string literal, or adjacent ones that the compiler joins, with
// no escape but \n and \r. The build reads every say() call in the sources
// (not those in comments or in other literals) and converts its text to
// Shift_JIS beforehand (own_texts.h), and say() sends the form that the
// console takes: its literal parts leave in that form, what %d and %s put
// in passes as its own bytes. It understands %d, %Nd (right-aligned in N
// columns), %s and %%.
//
// say is a macro so that the text is looked up while compiling: a text that
// is missing from the table stops the build where it is said, and the
// compiler still checks the arguments against the format.
#pragma once

#include <type_traits>

#include "own_texts.h"
#include "platform/text/own_text.h"

// Declared and never defined: a lookup that comes to it while the compiler
// evaluates it stops the build, naming it.
int ownTextMissingFromTheGeneratedTable();

constexpr bool sameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

constexpr int ownTextIndex(const char* utf8) {
  for (int i = 0; i < static_cast<int>(sizeof kOwnTexts / sizeof kOwnTexts[0]); ++i) {
    if (sameText(kOwnTexts[i].utf8, utf8)) return i;
  }
  return ownTextMissingFromTheGeneratedTable();
}

// What say() comes to: the text's table entry, then its UTF-8 form once
// more, for the compiler's format check only.
void sayOwnText(const OwnText& text, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The first argument of a list of one or more (with one more after it, so
// that a list of one stays standard).
#define RAY2MML_FIRST_ARGUMENT(...) RAY2MML_FIRST_ARGUMENT_OF(__VA_ARGS__, unused)
#define RAY2MML_FIRST_ARGUMENT_OF(first, ...) first

#define say(...)                                                                                            \
  sayOwnText(kOwnTexts[std::integral_constant<int, ownTextIndex(RAY2MML_FIRST_ARGUMENT(__VA_ARGS__))>::value], \
             __VA_ARGS__)
