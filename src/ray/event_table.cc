/*
 * Holds the program's one song table, its count starting past header entry 0.
 */
#include "ray/event_table.h"

#include <cstring>

EventTable eventTable;
uint16_t eventCount = 1;
int16_t quarterLength = kUnsetQuarterLength;

void resetEventTable() {
  memset(&eventTable, 0, sizeof eventTable);
  eventCount = 1;
  quarterLength = kUnsetQuarterLength;
}
