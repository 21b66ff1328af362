// Whether two files hold the same bytes, for the backup that must tell an
// earlier backup of the song from a file of the user's own. Each side reads
// its files its own way; the comparison is the same on every system.
#pragma once

#include <cstddef>

// Up to size bytes into block: the count read, 0 at the end, -1 on an
// error (the side keeps why).
using BlockReader = long (*)(char* block, size_t size);

// 1 when both give the same bytes up to their ends, 0 when they differ,
// -1 when either could not be read.
int sameBytes(BlockReader song, BlockReader other);
