// The tool's temporary files on Windows: at most two, the ".asc" copy's and
// the MML file's, each made beside its destination (temporary_name.h) and
// put in its place by a rename once it is whole. Their paths are taken in
// full and written with the "\\?\" prefix (win32FullPath), so that no
// limit of MAX_PATH keeps a temporary file from standing where its
// destination may stand.
//
// Ctrl+C outside a choice, Ctrl+Break and a closed console end the process
// from a thread of the system's. The files are opened so that another
// handle may delete them (FILE_SHARE_DELETE): the handler below deletes
// each one still held, the system removes it as the process ends, and the
// process then ends as the system ends it (STATUS_CONTROL_C_EXIT).

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/platform.h"
#include "platform/temporary_name.h"
#include "platform/win32/win32_internal.h"

namespace {

constexpr int kTries = 100;  // a name already taken is tried again with another
constexpr size_t kWidePathSize = kWin32PathUnits;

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

HANDLE openHandles[kTemporarySlotCount] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
const char* destinations[kTemporarySlotCount] = {"", ""};  // kept, not copied: they live until the exit

HANDLE createBeside(int slot, const char* destination) {
  if (!handlerInstalled) handlerInstalled = SetConsoleCtrlHandler(removeOnControlEvent, TRUE) != 0;
  HeldFile& file = heldFiles[slot];
  if (!win32FullPath(destination, file.path, kWidePathSize)) return INVALID_HANDLE_VALUE;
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

bool moveIntoPlace(int slot, const char* destination, bool replace) {
  HeldFile& file = heldFiles[slot];
  if (!win32FullPath(destination, destinationPath, kWidePathSize)) return false;
  if (!MoveFileExW(file.path, destinationPath, replace ? MOVEFILE_REPLACE_EXISTING : 0)) return false;
  InterlockedExchange(&file.held, 0);
  return true;
}

}  // namespace

Made temporaryCreate(int slot, const char* name, uint32_t, bool) {
  destinations[slot] = name;
  openHandles[slot] = createBeside(slot, name);
  if (openHandles[slot] != INVALID_HANDLE_VALUE) return Made::Yes;
  return GetLastError() == ERROR_ACCESS_DENIED ? Made::NotHere : Made::Failed;
}

bool temporaryWrite(int slot, const char* bytes, size_t length) {
  return win32WriteAll(openHandles[slot], bytes, length);
}

bool temporaryClose(int slot) {
  HANDLE handle = openHandles[slot];
  openHandles[slot] = INVALID_HANDLE_VALUE;
  return handle == INVALID_HANDLE_VALUE || CloseHandle(handle);
}

Put temporaryPutInPlace(int slot, bool replace) {
  if (moveIntoPlace(slot, destinations[slot], replace)) return Put::Done;
  DWORD error = GetLastError();
  bool taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
  return !replace && taken ? Put::Taken : Put::Failed;
}

void temporaryRemove(int slot) {
  HeldFile& file = heldFiles[slot];
  DWORD error = GetLastError();
  temporaryClose(slot);
  if (InterlockedExchange(&file.held, 0) != 0) DeleteFileW(file.path);
  SetLastError(error);
}

void win32HoldOffControlEvents() { AcquireSRWLockExclusive(&wholeFiles); }
void win32LetControlEventsIn() { ReleaseSRWLockExclusive(&wholeFiles); }

bool win32NamesDevice(const char* path) {
  // The system's own answer: a device (CON, AUX, COM1, NUL, ... with any
  // extension) is taken in full as "\\.\NAME".
  static wchar_t wide[kWidePathSize];
  static wchar_t full[kWidePathSize];
  if (!win32WideOf(path, strlen(path), wide, kWidePathSize)) return false;
  DWORD length = GetFullPathNameW(wide, kWidePathSize, full, nullptr);
  return length > 4 && length < kWidePathSize && wcsncmp(full, L"\\\\.\\", 4) == 0;
}
