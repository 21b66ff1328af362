// The first guess at the quarter-note length: the average duration of the
// notes and rests.
#pragma once

void estimateQuarterLength();
