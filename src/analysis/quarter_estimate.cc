#include "analysis/quarter_estimate.h"

#include "ray/event_table.h"

void estimateQuarterLength() { quarterLength = 48; }
