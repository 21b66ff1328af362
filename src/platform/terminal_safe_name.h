// A name as a terminal may be shown it. A file or directory name can hold
// any byte but "/" and the zero, and a control byte among them (ESC, BEL, a
// carriage return) would work on the terminal instead of being shown: set
// its title, clear its screen, overwrite the line. So on a terminal each
// such byte is shown as "?"; a pipe or a file gets the name as it is.
#pragma once

#include <cstddef>

#include "platform/byte_sink.h"

// Hands the name's bytes to sink, each byte below 20h and 7Fh as "?", and
// on a terminal that speaks UTF-8 each C1 control (C2 80 to C2 9F) as one
// "?" too. Every other byte passes as it is, so Shift_JIS and UTF-8
// characters show as they are. False when the sink failed.
bool putTerminalSafeName(const char* bytes, size_t length, bool utf8Terminal, ByteSink sink);
