#include "platform/same_bytes.h"

#include <cstring>

namespace {

constexpr size_t kBlockSize = 8192;

char ours[kBlockSize];
char theirs[kBlockSize];

// As many bytes as wanted, unless the end comes first.
long readUpTo(BlockReader reader, char* block, size_t wanted) {
  size_t have = 0;
  while (have < wanted) {
    long more = reader(block + have, wanted - have);
    if (more < 0) return -1;
    if (more == 0) break;
    have += static_cast<size_t>(more);
  }
  return static_cast<long>(have);
}

}  // namespace

int sameBytes(BlockReader song, BlockReader other) {
  for (;;) {
    long got = song(ours, sizeof ours);
    if (got < 0) return -1;
    // A file that goes on is read as far as the song goes, and one byte
    // more tells whether it goes further.
    size_t wanted = got > 0 ? static_cast<size_t>(got) : 1;
    long have = readUpTo(other, theirs, wanted);
    if (have < 0) return -1;
    if (got == 0) return have == 0 ? 1 : 0;
    if (static_cast<size_t>(have) != wanted || memcmp(ours, theirs, wanted) != 0) return 0;
  }
}
