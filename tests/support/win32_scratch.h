// Files and directories on the real Windows file system, for the tests of
// the Windows platform layer.
#pragma once

#include <string>

// A new empty directory under the system's temporary directory, as an
// absolute path with backslashes and no final backslash.
std::string makeScratchDirectory();

void writeBytes(const std::string& path, const std::string& bytes);
std::string readBytes(const std::string& path);  // "" when it cannot be read
bool exists(const std::string& path);
void makeDirectory(const std::string& path);

// Makes directory the current one for as long as it lives.
struct CurrentDirectory {
  explicit CurrentDirectory(const std::string& directory);
  ~CurrentDirectory();
  std::string before;
};
