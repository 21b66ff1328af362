// Formatted messages to standard output, in the converter's own words:
//
//   say(kInitialVolume, volume);
//
// The text is one of the catalogue's (catalogue.txt), named there; the
// build converts the catalogue to Shift_JIS beforehand (own_texts.h), and
// say() sends the form that the console takes: its literal parts leave in
// that form, what %d and %s put in passes as its own bytes. It understands
// %d, %Nd (right-aligned in N columns), %s and %%. The compiler holds each
// call's values to its text's directives: a number for %d and %Nd, a text
// for %s, as many as there are.
#pragma once

#include <type_traits>

#include "own_texts.h"
#include "platform/text/own_text.h"

// Writes the text in the console's form with the values filled in: ints
// for %d and %Nd, zero-terminated texts for %s.
void sayOwnText(const OwnText* text, ...);

// ============================== The compiler's check =======================

enum class SaidValue { Number, Text, Other };

template <typename Value>
constexpr SaidValue saidValueOf() {
  if (std::is_integral_v<Value> && !std::is_same_v<Value, bool> && sizeof(Value) <= sizeof(int)) {
    return SaidValue::Number;
  }
  return std::is_convertible_v<Value, const char*> ? SaidValue::Text : SaidValue::Other;
}

// True when the values, in order, are what the format's directives take.
constexpr bool formatTakes(const char* format, const SaidValue* values, int count) {
  int used = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '%') continue;
    if (*p != 'd' && *p != 's') return false;
    SaidValue wanted = *p == 'd' ? SaidValue::Number : SaidValue::Text;
    if (used == count || values[used] != wanted) return false;
    ++used;
  }
  return used == count;
}

template <int Index, typename... Values>
inline void say(OwnTextName<Index>, Values... values) {
  constexpr SaidValue said[] = {SaidValue::Other, saidValueOf<Values>()...};  // the first holds no value
  static_assert(formatTakes(kOwnTexts[Index].utf8, said + 1, sizeof...(Values)),
                "the values said do not fit the text's directives");
  sayOwnText(&kOwnTexts[Index], values...);
}
