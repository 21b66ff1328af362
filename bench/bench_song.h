// The song the benchmarks convert: 999 events, as long as a song can be.
#pragma once

#include <string>

// Notes over four octaves in six lengths, rests, and now and then a tone or
// a volume change; CR LF line ends, as the song's home system saves them.
// bench/whole-process writes the same bytes.
std::string benchSong();
