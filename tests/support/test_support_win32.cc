// The Windows side of test_support.h.

#include <windows.h>

#include <gtest/gtest.h>

#include "support/test_support.h"

Names namesIn(const std::string& directory) {
  Names names;
  WIN32_FIND_DATAA found;
  // The search already delivers its first entry here, hence the loop that tests at its end. A
  // directory's "." and ".." match the pattern too and are dropped below.
  HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << directory << " cannot be listed: error " << GetLastError();
    return names;
  }
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.insert(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}
