// A new directory of a test's own under the system's temporary directory
// ($TMPDIR, else /tmp), removed whole when the object goes, whether the
// test passed or failed. With RAY2MML_KEEP_TEST_DIRECTORIES=1 in the
// environment every such directory is kept instead, as the test left it
// (mounts and all), and its path told on standard error, for a look after
// a failure.
#pragma once

#include <string>

struct TemporaryDirectory {
  TemporaryDirectory();
  // Under base instead of the system's temporary directory.
  explicit TemporaryDirectory(const std::string& base);
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  // Absolute, as the system reports it (symbolic links resolved): the
  // working directory as a tool started there sees it.
  std::string path;
};

// The system's temporary directory: $TMPDIR, else /tmp.
std::string systemTemporaryDirectory();

// Removes path and everything below it, as the tests leave it: folders
// without write or search permission, files of other users, FIFOs,
// symbolic links (removed, never followed), and file systems mounted below
// it (unmounted first). False, with the reason in why, when something
// stays.
bool removeTree(const std::string& path, std::string* why);
