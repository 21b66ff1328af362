// Gives every event its note within the octave and its octave.
#pragma once

void derivePitchAndOctave();
