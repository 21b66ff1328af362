// The console on POSIX: standard output through one buffer that turns line
// feeds into CR LF, the converter's own texts in Shift_JIS (or in UTF-8 on a
// UTF-8 terminal), and standard input read a byte at a time. During a Yes/No
// choice a terminal is put in raw mode, and a signal that ends the process
// meanwhile gives the terminal its settings back first.

#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/line_ending.h"
#include "platform/line_reading.h"
#include "platform/platform.h"
#include "platform/posix_internal.h"
#include "platform/shift_jis_iconv.h"

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

int standardOutputError = 0;

bool writeStandardOutput(const char* bytes, size_t length) {
  if (posixWriteAll(kStandardOutput, bytes, length)) return true;
  if (standardOutputError == 0) standardOutputError = errno;
  return false;
}

CrLfBuffer standardOutput = {{}, 0, writeStandardOutput, false};

void putBytes(const char* bytes, size_t length) { crlfPut(&standardOutput, bytes, length); }

// Decided on the first text: a UTF-8 terminal gets UTF-8, everything else
// (pipes, files, other locales) Shift_JIS.
bool utf8ConsoleDecided = false;
bool utf8Console = false;

bool isUtf8Console() {
  if (!utf8ConsoleDecided) {
    utf8ConsoleDecided = true;
    if (isatty(kStandardOutput) && setlocale(LC_CTYPE, "") != nullptr) {
      utf8Console = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    }
  }
  return utf8Console;
}

// ---------------------------------------------------------------------------
// Raw mode for the keys of a choice.

const int kRestoringSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};
constexpr int kRestoringSignalCount = sizeof kRestoringSignals / sizeof kRestoringSignals[0];

struct termios terminalSettings;
struct sigaction earlierActions[kRestoringSignalCount];
bool handlerInstalled[kRestoringSignalCount];
volatile sig_atomic_t keysRaw = 0;

void restoreSignalActions() {
  for (int i = 0; i < kRestoringSignalCount; ++i) {
    if (handlerInstalled[i]) sigaction(kRestoringSignals[i], &earlierActions[i], nullptr);
    handlerInstalled[i] = false;
  }
}

// Gives the terminal back, then lets the signal end the process as it would
// have: it is blocked while this runs and arrives again once this returns.
void restoreTerminalAndDie(int signalNumber) {
  if (keysRaw) tcsetattr(kStandardInput, TCSANOW, &terminalSettings);
  keysRaw = 0;
  restoreSignalActions();
  raise(signalNumber);
}

void installRestoringHandlers() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = restoreTerminalAndDie;
  // A second such signal must not cut into the restoring; it stays pending
  // and, like the first, finds the earlier action once the handler is done.
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kRestoringSignals) sigaddset(&action.sa_mask, signalNumber);
  for (int i = 0; i < kRestoringSignalCount; ++i) {
    struct sigaction current;
    if (sigaction(kRestoringSignals[i], nullptr, &current) != 0) continue;
    if (current.sa_handler == SIG_IGN) continue;  // e.g. SIGHUP under nohup
    earlierActions[i] = current;
    handlerInstalled[i] = sigaction(kRestoringSignals[i], &action, nullptr) == 0;
  }
}

int readByte() {
  unsigned char byte;
  for (;;) {
    ssize_t got = read(kStandardInput, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return -1;
  }
}

}  // namespace

int posixStandardOutputError() { return standardOutputError; }

void consoleWrite(const char* bytes, size_t length, bool ownText) {
  if (ownText && !isUtf8Console()) {
    emitShiftJis(bytes, length, putBytes);
  } else {
    putBytes(bytes, length);
  }
}

bool consoleFlush() { return crlfFlush(&standardOutput); }

void consoleBeginKeys() {
  if (keysRaw || !isatty(kStandardInput)) return;
  if (tcgetattr(kStandardInput, &terminalSettings) != 0) return;
  struct termios raw = terminalSettings;
  // Return arrives as 13, Ctrl+C as 3, Ctrl+S and Ctrl+Q pass through;
  // output processing stays as it was.
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  installRestoringHandlers();
  keysRaw = 1;
  // TCSADRAIN keeps keys typed ahead; TCSAFLUSH would throw them away.
  if (tcsetattr(kStandardInput, TCSADRAIN, &raw) != 0) {
    keysRaw = 0;
    restoreSignalActions();
  }
}

void consoleEndKeys() {
  if (!keysRaw) return;
  tcsetattr(kStandardInput, TCSADRAIN, &terminalSettings);
  keysRaw = 0;
  restoreSignalActions();
}

int consoleReadKey() {
  consoleFlush();
  return readByte();
}

int consoleReadLine(char* buffer, int size) {
  consoleFlush();
  return readLineBytes(readByte, buffer, size);
}
