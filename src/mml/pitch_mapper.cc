#include "mml/pitch_mapper.h"

void derivePitchAndOctave() {}
