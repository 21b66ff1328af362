// A file name as the system reads it: its extension follows its last dot,
// and on Windows its trailing dots and blanks are dropped when the file is
// opened ("T.ray." opens T.ray). A name has at most one dot on the
// converter's home system, where first and last dot are the same.
#pragma once

#include <cstddef>

// The length of the name's base: everything before the last dot of the
// name as the system reads it, or all of it when it has no dot. The MML
// file and the ".asc" copy are both named by it.
size_t baseNameLength(const char* name);

// The name as the system reads it from its last dot on (".RAY" of
// "My.Song.RAY"), or the whole of it when it has no dot: what a pattern
// such as "*.ray" is held against. Kept until the next call.
const char* extensionPart(const char* name);
