#include "bench_song.h"

#include <cstdio>

namespace {

constexpr int kEvents = 999;

// Each length as its two time fields: quarter, eighth, half, dotted
// quarter, sixteenth, dotted eighth (a quarter is 48).
const int kFirstField[] = {40, 20, 80, 60, 10, 30};
const int kSecondField[] = {8, 4, 16, 12, 2, 6};

}  // namespace

std::string benchSong() {
  std::string song = "Ray text save: BENCH\r\n100 3 \r\n";
  char line[32];
  for (int i = 1; i <= kEvents; ++i) {
    int form = i % 6;
    if (i % 100 == 1) {
      snprintf(line, sizeof line, "133 %3d\r\n", 1 + i / 100 % 8);
    } else if (i % 100 == 51) {
      snprintf(line, sizeof line, "135 %3d\r\n", 70 + i / 100 % 4 * 10);
    } else if (i % 8 == 0) {
      snprintf(line, sizeof line, "128 %3d %3d\r\n", kFirstField[form % 2], kSecondField[form % 2]);
    } else {
      snprintf(line, sizeof line, "%03d %3d %3d\r\n", 36 + i * 7 % 48, kFirstField[form],
               kSecondField[form]);
    }
    song += line;
  }
  return song;
}
