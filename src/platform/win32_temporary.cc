// The tool's temporary files on Windows: at most two, the ".asc" copy's and
// the MML file's, each made beside its destination (temporary_name.h) and
// put in its place by a rename once it is whole. Their paths are taken in
// full and written with the "\\?\" prefix, so that no limit of MAX_PATH
// keeps a temporary file from standing where its destination may stand.
//
// Ctrl+C outside a choice, Ctrl+Break and a closed console end the process
// from a thread of the system's. The files are opened so that another
// handle may delete them (FILE_SHARE_DELETE): the handler below deletes
// each one still held, the system removes it as the process ends, and the
// process then ends as the system ends it (STATUS_CONTROL_C_EXIT).

#include <windows.h>

#include <cwchar>

#include "platform/temporary_name.h"
#include "platform/win32_internal.h"

namespace {

constexpr int kTries = 100;  // a name already taken is tried again with another
constexpr size_t kWidePathSize = 32768;

struct HeldFile {
  volatile LONG held;
  wchar_t path[kWidePathSize];
};

HeldFile heldFiles[kTemporarySlotCount];
wchar_t destinationPath[kWidePathSize];
unsigned long namesMade = 0;
bool handlerInstalled = false;

// Held by the converter's thread while a file written in place is not
// whole; the handler's thread waits for it.
SRWLOCK wholeFiles = SRWLOCK_INIT;

BOOL WINAPI removeOnControlEvent(DWORD) {
  AcquireSRWLockExclusive(&wholeFiles);
  for (HeldFile& file : heldFiles) {
    if (InterlockedExchange(&file.held, 0) != 0) DeleteFileW(file.path);
  }
  return FALSE;  // the system's own handler ends the process
}

// The full path of a path in the system's code page, with the prefix that
// lifts MAX_PATH, into out; false when it cannot be had.
bool fullWidePath(const char* path, wchar_t* out) {
  static wchar_t wide[kWidePathSize];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, static_cast<int>(kWidePathSize)) == 0) return false;
  static const wchar_t kPrefix[] = L"\\\\?\\";
  constexpr DWORD kPrefixLength = sizeof kPrefix / sizeof kPrefix[0] - 1;
  DWORD length = GetFullPathNameW(wide, kWidePathSize - kPrefixLength, out + kPrefixLength, nullptr);
  if (length == 0 || length >= kWidePathSize - kPrefixLength) return false;
  // A share (\\server\share) takes its own form of the prefix.
  if (out[kPrefixLength] == L'\\' && out[kPrefixLength + 1] == L'\\') {
    wmemmove(out + kPrefixLength + 6, out + kPrefixLength + 2, length - 1);
    wmemcpy(out, L"\\\\?\\UNC\\", 8);
    return true;
  }
  wmemcpy(out, kPrefix, kPrefixLength);
  return true;
}

}  // namespace

HANDLE win32CreateTemporary(int slot, const char* destination) {
  if (!handlerInstalled) handlerInstalled = SetConsoleCtrlHandler(removeOnControlEvent, TRUE) != 0;
  HeldFile& file = heldFiles[slot];
  if (!fullWidePath(destination, file.path)) return INVALID_HANDLE_VALUE;
  wchar_t* name = wcsrchr(file.path, L'\\') + 1;
  if (static_cast<size_t>(name - file.path) + kTemporaryNameLength >= kWidePathSize) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  for (int tries = 0; tries < kTries; ++tries) {
    char made[kTemporaryNameLength + 1];
    makeTemporaryName(made, GetCurrentProcessId(), GetTickCount(), ++namesMade);
    for (size_t i = 0; i <= kTemporaryNameLength; ++i) name[i] = static_cast<wchar_t>(made[i]);
    HANDLE handle = CreateFileW(file.path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      InterlockedExchange(&file.held, 1);
      return handle;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

bool win32PutTemporaryInPlace(int slot, const char* destination, bool replace) {
  HeldFile& file = heldFiles[slot];
  if (!fullWidePath(destination, destinationPath)) return false;
  if (!MoveFileExW(file.path, destinationPath, replace ? MOVEFILE_REPLACE_EXISTING : 0)) return false;
  InterlockedExchange(&file.held, 0);
  return true;
}

void win32HoldOffControlEvents() { AcquireSRWLockExclusive(&wholeFiles); }
void win32LetControlEventsIn() { ReleaseSRWLockExclusive(&wholeFiles); }

void win32RemoveTemporary(int slot) {
  HeldFile& file = heldFiles[slot];
  DWORD error = GetLastError();
  if (InterlockedExchange(&file.held, 0) != 0) DeleteFileW(file.path);
  SetLastError(error);
}

bool win32NamesDevice(const char* path) {
  // The system's own answer: a device (CON, AUX, COM1, NUL, ... with any
  // extension) is taken in full as "\\.\NAME".
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
  return length > 4 && length < sizeof full && full[0] == '\\' && full[1] == '\\' && full[2] == '.' &&
         full[3] == '\\';
}
