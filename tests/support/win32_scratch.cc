/*
 * Gives tests scratch directories, whole-file reading and writing, and a temporary change of the
 * current directory through the Windows API. Failures mostly abort the process, since a test could
 * not go on; readBytes instead gives an empty string for a file it cannot open.
 */
#include "support/win32_scratch.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

std::string makeScratchDirectory() {
  // Starting from the process id keeps test processes running side by side apart; the counter goes
  // on over all calls.
  static unsigned counter = GetCurrentProcessId() * 1000u;
  char base[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof base, base);
  if (length == 0 || length > MAX_PATH) abort();
  for (;;) {
    // Short enough to be typed as a directory of the converter's argument.
    char name[16];
    // The mask leaves 28 bits, seven hex digits: process 1234 begins with 1234001, "w012d451".
    snprintf(name, sizeof name, "w%07x", ++counter & 0xFFFFFFFu);
    std::string path = std::string(base) + name;
    if (CreateDirectoryA(path.c_str(), nullptr)) return path;
    // A name already taken leads to the next number.
    if (GetLastError() != ERROR_ALREADY_EXISTS) abort();
  }
}

void writeBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) abort();
  DWORD written = 0;
  if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    abort();
  }
  CloseHandle(file);
}

// A missing file and an empty one look the same here; exists tells them apart.
std::string readBytes(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  CloseHandle(file);
  return bytes;
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void makeDirectory(const std::string& path) {
  if (!CreateDirectoryA(path.c_str(), nullptr)) abort();
}

// The current directory belongs to the whole process, so nested objects must end in reverse order,
// as scopes do.
CurrentDirectory::CurrentDirectory(const std::string& directory) {
  char current[MAX_PATH + 1];
  if (GetCurrentDirectoryA(sizeof current, current) == 0) abort();
  before = current;
  if (!SetCurrentDirectoryA(directory.c_str())) abort();
}

CurrentDirectory::~CurrentDirectory() { SetCurrentDirectoryA(before.c_str()); }
