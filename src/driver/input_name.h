// The checks on the input's name, between the signature and the reading:
// the argument is split into inputDir and inputName, a name like "*.mml" is
// refused, and a name like "*.ray" is first copied to "*.asc" beside it.
#pragma once

#include <cstdint>

// Resolves the first argument into inputDir and inputName. Gives 0, or 1
// after printing "parse error".
int16_t resolveArgument(char** arguments);

// Refuses a "*.mml" name (status 2) and copies a "*.ray" input to "*.asc".
void checkInputName();
