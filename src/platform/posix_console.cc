// The console on POSIX: standard output through one buffer that turns line
// feeds into CR LF, the converter's own texts in Shift_JIS (or in UTF-8 on a
// UTF-8 terminal), and standard input read a byte at a time. During a Yes/No
// choice a terminal is put in raw mode; the signal home (posix_signals.cc)
// sees that a signal that ends or stops the tool meanwhile gives the
// terminal its settings back first.
//
// A descriptor that another program left non-blocking is waited on (poll)
// whenever it has nothing to give or take yet: EAGAIN is never the end.

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/line_ending.h"
#include "platform/line_reading.h"
#include "platform/platform.h"
#include "platform/posix_internal.h"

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
// (pipes, files, other locales) Shift_JIS. Only a terminal has the locale
// looked at, so that a run on a pipe loads none.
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
// Raw mode for the keys of a choice. The signal home (posix_signals.cc)
// gives the terminal back through these when a signal stops or ends the
// tool; they are async-signal-safe.

struct termios terminalSettings;  // the terminal's own, given back at the end
struct termios rawSettings;
volatile sig_atomic_t keysRaw = 0;

void takeRawMode() { tcsetattr(kStandardInput, TCSANOW, &rawSettings); }
void giveTerminalBack() { tcsetattr(kStandardInput, TCSANOW, &terminalSettings); }

int readByte() {
  unsigned char byte;
  for (;;) {
    ssize_t got = read(kStandardInput, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      posixWaitUntilReady(kStandardInput, POLLIN);
      continue;
    }
    return -1;
  }
}

}  // namespace

void posixTerminalGiveBackForGood() {
  if (keysRaw) giveTerminalBack();
  keysRaw = 0;
}

void posixTerminalLendBack() {
  if (keysRaw) giveTerminalBack();
}

void posixTerminalTakeBack() {
  if (keysRaw) takeRawMode();
}

int posixStandardOutputError() { return standardOutputError; }

bool consoleTakesUtf8() { return isUtf8Console(); }

// Own texts and values alike are bytes in the console's form by now.
void consoleWrite(const char* bytes, size_t length, bool) { putBytes(bytes, length); }

bool consoleFlush() { return crlfFlush(&standardOutput); }

void consoleBeginKeys() {
  if (keysRaw || !isatty(kStandardInput)) return;
  if (tcgetattr(kStandardInput, &terminalSettings) != 0) return;
  rawSettings = terminalSettings;
  // Every byte arrives as typed: Return as 13 (neither dropped nor turned
  // into 10), 10 as 10, all eight bits, Ctrl+C as 3, Ctrl+S and Ctrl+Q as
  // keys. Output processing stays as it was.
  rawSettings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | IXON);
  rawSettings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  rawSettings.c_cc[VMIN] = 1;
  rawSettings.c_cc[VTIME] = 0;
  posixCatchSignals();
  keysRaw = 1;
  // TCSADRAIN keeps keys typed ahead; TCSAFLUSH would throw them away.
  if (tcsetattr(kStandardInput, TCSADRAIN, &rawSettings) != 0) keysRaw = 0;
}

void consoleEndKeys() {
  if (!keysRaw) return;
  // No handler may come in between: a stop would take raw mode again after
  // the settings came back, a signal that ends the process would find raw
  // mode left on.
  sigset_t before;
  posixBlockCaughtSignals(&before);
  tcsetattr(kStandardInput, TCSADRAIN, &terminalSettings);
  keysRaw = 0;
  posixUnblockSignals(&before);
}

int consoleReadKey() {
  consoleFlush();
  return readByte();
}

int consoleReadLine(char* buffer, int size) {
  consoleFlush();
  return readLineBytes(readByte, buffer, size);
}
