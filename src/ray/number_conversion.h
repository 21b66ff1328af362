// The one number conversion of the converter, for every number of the song
// file and for the typed quarter length: leading blanks and tabs skipped, an
// optional sign, then decimal digits up to the first other character. Digits
// accumulate modulo 65536 and the result is read as signed; no digits give 0.
#pragma once

#include <cstdint>

int16_t convertNumber(const char* text);
