/*
 * Compares text ends and appends test rows to the global event table.
 */
#include "support/test_support.h"

#include "ray/event_table.h"

bool startsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

bool endsWith(const std::string& text, const std::string& end) {
  // The size check comes first, as the subtraction would wrap for a text shorter than end.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// column runs parallel to eventTable.code: both are written at index eventCount.
void appendEntries(const std::vector<TableEntry>& entries, int16_t* column) {
  for (const TableEntry& entry : entries) {
    eventTable.code[eventCount] = entry.code;
    column[eventCount] = entry.value;
    ++eventCount;
  }
}
