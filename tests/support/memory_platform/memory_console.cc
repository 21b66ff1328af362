// The memory platform's console: standard output caught as bytes, and a
// scripted standard input that delivers keys and lines from one stream. Raw
// mode is only tracked, on a standard input that plays a terminal.

#include <cstring>
#include <string>

#include "support/memory_platform/memory_internal.h"
#include "platform/line_ending.h"
#include "platform/line_reading.h"

namespace {

constexpr size_t kInputCapacity = 64 * 1024;

unsigned char standardInput[kInputCapacity];
size_t standardInputLength = 0;
size_t standardInputPosition = 0;
bool inputIsTerminal = false;
bool utf8Console = false;
bool rawMode = false;
long cookedKeys = 0;

char console[fake::kConsoleCapacity];
size_t consoleLength = 0;
bool consoleFailed = false;

// Standard error, and the failure that would go to it at the exit.
std::string errors;
std::string failedName;
std::string failedReason;

bool captureConsole(const char* bytes, size_t length) {
  if (consoleLength + length > sizeof console) return false;
  memcpy(console + consoleLength, bytes, length);
  consoleLength += length;
  return true;
}

CrLfBuffer consoleBuffer = {{}, 0, captureConsole, false};

void putConsoleBytes(const char* bytes, size_t length) { crlfPut(&consoleBuffer, bytes, length); }

int nextInputByte() {
  if (standardInputPosition >= standardInputLength) return -1;
  return standardInput[standardInputPosition++];
}

// Once standard output has failed, nothing more reaches it, as on a real
// descriptor that has gone bad.
void failConsole() {
  consoleFailed = true;
  consoleBuffer.failed = true;
}

}  // namespace

// ============================== The seam ===================================

bool consoleTakesUtf8() { return utf8Console; }

void consoleWrite(const char* bytes, size_t length, bool) {
  if (fake::faulty(fake::Call::ConsoleWrite)) failConsole();
  if (consoleFailed) return;
  putConsoleBytes(bytes, length);
}

bool consoleFlush() {
  if (fake::faulty(fake::Call::ConsoleFlush)) failConsole();
  bool flushed = crlfFlush(&consoleBuffer);
  return flushed && !consoleFailed;
}

void consoleBeginKeys() {
  if (fake::faulty(fake::Call::BeginKeys)) return;
  if (inputIsTerminal) rawMode = true;
}

void consoleEndKeys() { rawMode = false; }

int consoleReadKey() {
  consoleFlush();
  if (fake::faulty(fake::Call::ReadKey)) return -1;
  if (inputIsTerminal && !rawMode) ++cookedKeys;
  return nextInputByte();
}

int consoleReadLine(char* buffer, int size) {
  consoleFlush();
  if (fake::faulty(fake::Call::ReadLine)) return -1;
  return readLineBytes(nextInputByte, buffer, size);
}

// ============================== The tests' controls ========================

namespace fake {

bool noteFailure(const char* name, const char* reason) {
  failedName = name;
  failedReason = reason;
  return false;
}

void sayFailure() {
  if (!failedReason.empty()) errors += "ray2mml: " + failedName + ": " + failedReason + "\n";
}

// What a new process finds: nothing written yet, the terminal as it was.
void restartConsole() {
  rawMode = false;
  consoleFailed = false;
  crlfReset(&consoleBuffer, captureConsole);
  errors.clear();
  failedName.clear();
  failedReason.clear();
}

void resetConsole() {
  standardInputLength = 0;
  standardInputPosition = 0;
  inputIsTerminal = false;
  utf8Console = false;
  cookedKeys = 0;
  consoleLength = 0;
  restartConsole();
}

void setStandardInput(const std::string& bytes) {
  standardInputLength = bytes.size() < kInputCapacity ? bytes.size() : kInputCapacity;
  memcpy(standardInput, bytes.data(), standardInputLength);
  standardInputPosition = 0;
}

void setTerminal(bool isTerminal) { inputIsTerminal = isTerminal; }
void setUtf8Console(bool utf8) { utf8Console = utf8; }

std::string consoleOutput() { return std::string(console, consoleLength); }
std::string errorOutput() { return errors; }
size_t consoleLengthShown() { return consoleLength; }
void clearConsoleOutput() { consoleLength = 0; }
bool rawModeActive() { return rawMode; }
long keysReadCooked() { return cookedKeys; }

}  // namespace fake
