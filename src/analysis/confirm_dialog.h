// The dialogue that shows what a quarter length makes of the song and lets
// the user accept it or type another.
#pragma once

#include <cstdint>

// One pass: classifies, reports, asks. Gives 1 when the user accepts q.
int16_t classifyAndConfirm(const int16_t* duration, int16_t q);

// The Yes/No choice: 1 for yes, 0 for no.
int16_t askYesNo();

// Asks until the user types a quarter length other than 0.
void askQuarterLength();
