// Sorts every event's duration into one of ten length classes against a
// quarter-note length, and counts the events of each class.
#pragma once

#include <cstdint>

enum LengthClass : int16_t {
  Whole = 0,
  DottedHalf,
  Half,
  DottedQuarter,
  Quarter,
  DottedEighth,
  Eighth,
  DottedSixteenth,
  Sixteenth,
  Shorter,
};
constexpr int kLengthClassCount = 10;

extern int16_t classCounts[kLengthClassCount];

// Rewrites lengthClass of every event for the quarter length q, rebuilds
// classCounts and gives the tempo.
int16_t classifyLengths(const int16_t* duration, int16_t q);
