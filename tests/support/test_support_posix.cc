// The POSIX side of test_support.h.

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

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

unsigned modeOf(const std::string& path) {
  // lstat describes a symbolic link itself, so even a dangling one gives a mode.
  struct stat status = {};
  if (lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode;
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit is saved and changed; the hard one stays, so the destructor can raise the
  // soft one again without privileges.
  savedLimit = limit.rlim_cur;
  // Ignored before the limit drops, so no write in between can raise the signal; the destructor
  // undoes both in reverse order.
  savedHandler = signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) ADD_FAILURE() << "the file size limit cannot be set";
}

FileSizeLimit::~FileSizeLimit() {
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = savedLimit;
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, savedHandler);
}
