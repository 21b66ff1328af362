// Formatted messages to standard output.
//
// say() takes a format in the converter's own text (UTF-8 in the source) and
// understands %d, %Nd (right-aligned in N columns), %s and %%. The literal
// parts of the format are the converter's own words and leave in the
// console's encoding; what %d and %s put in passes as its own bytes.
#pragma once

void say(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
