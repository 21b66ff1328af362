// The POSIX side of test_support.h.

#include <dirent.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "support/test_support.h"

Names namesIn(const std::string& directory) {
  Names names;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) {
    ADD_FAILURE() << directory << " cannot be listed: " << strerror(errno);
    return names;
  }
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(listing);
  return names;
}
