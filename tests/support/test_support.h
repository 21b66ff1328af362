// Small helpers that tests of every kind share: text ends, the names in a
// directory and an event table filled from a list.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

bool startsWith(const std::string& text, const std::string& start);
bool endsWith(const std::string& text, const std::string& end);

// ============================================================ Directories

using Names = std::set<std::string>;

// The names in a directory, "." and ".." left out, in byte order. A
// directory that cannot be listed fails the test and gives no names. Each
// system's side defines it (test_support_posix.cc, test_support_win32.cc).
Names namesIn(const std::string& directory);

// The mode of what stands at path, links not followed (st_mode: its kind
// and permissions), or 0 when nothing does. POSIX only
// (test_support_posix.cc).
unsigned modeOf(const std::string& path);

// For as long as it lives, files this process writes may hold at most bytes
// bytes, and a write beyond fails with EFBIG instead of raising SIGXFSZ: a
// full disk, for root as well. POSIX only (test_support_posix.cc).
struct FileSizeLimit {
  explicit FileSizeLimit(unsigned long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  unsigned long savedLimit;
  void (*savedHandler)(int);
};

// ============================================================ Event table

// An entry of the event table as a test writes it: its code, and the value
// of one more column.
struct TableEntry {
  int16_t code;
  int16_t value;
};

// Writes the entries behind the table's last one, each code into
// eventTable.code and each value into column (one of eventTable's), and
// counts them in eventCount.
void appendEntries(const std::vector<TableEntry>& entries, int16_t* column);
