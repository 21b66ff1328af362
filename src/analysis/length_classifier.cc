#include "analysis/length_classifier.h"

int16_t classCounts[kLengthClassCount];

int16_t classifyLengths(const int16_t*, int16_t) { return 0; }
