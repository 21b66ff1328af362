#include "path/wildcard_matcher.h"

int16_t matchWildcard(const char*, const char*) { return 1; }
