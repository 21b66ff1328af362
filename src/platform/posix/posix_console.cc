// The console on POSIX: standard output through one buffer that turns line
// feeds into CR LF, the converter's own texts in Shift_JIS (or in UTF-8 on a
// UTF-8 terminal), and standard input read a byte at a time. During a
// Yes/No choice and a typed line a terminal on standard input is taken
// (posix_terminal.cc); the line is then read and edited by the tool
// (posix_line_editor.cc).

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/line_ending.h"
#include "platform/line_reading.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/terminal_safe_name.h"

namespace {

constexpr int kStandardOutput = 1;

int standardOutputError = 0;

bool writeStandardOutput(const char* bytes, size_t length) {
  if (posixWriteAll(kStandardOutput, bytes, length)) return true;
  if (standardOutputError == 0) standardOutputError = errno;
  return false;
}

CrLfBuffer standardOutput = {{}, 0, writeStandardOutput, false};

bool putBytes(const char* bytes, size_t length) {
  crlfPut(&standardOutput, bytes, length);
  return true;
}

// Decided on the first text: a UTF-8 terminal gets UTF-8, everything else
// (pipes, files, other locales) Shift_JIS. Only a terminal has the locale
// looked at, so that a run on a pipe loads none.
bool outputDecided = false;
bool outputIsTerminal = false;
bool utf8Console = false;

void decideOutput() {
  if (outputDecided) return;
  outputDecided = true;
  outputIsTerminal = isatty(kStandardOutput) != 0;
  utf8Console = outputIsTerminal && posixTerminalSpeaksUtf8();
}

// ---------------------------------------------------------------------------
// The choice as it stands, drawn again when the tool goes on after a stop:
// meanwhile the shell has written its own lines, and the screen would give
// no hint that the tool waits for a key. Each choice text is one own text
// that ends in a carriage return.

bool choosing = false;
char choiceLine[32];
volatile sig_atomic_t choiceLineLength = 0;

// A handler that comes in between finds no line, or the whole of it.
void rememberChoiceLine(const char* bytes, size_t length) {
  choiceLineLength = 0;
  if (length > sizeof choiceLine) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  memcpy(choiceLine, bytes, length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  choiceLineLength = static_cast<sig_atomic_t>(length);
}

}  // namespace

int posixStandardOutputError() { return standardOutputError; }

// Drawn for the user at the terminal, not from the background, where a
// terminal that stops writers (tostop) would stop the tool in the handler.
void posixDrawChoiceAgain() {
  if (choiceLineLength > 0 && posixInForegroundOf(kStandardOutput)) posixWriteAll(kStandardOutput, choiceLine, static_cast<unsigned long>(choiceLineLength));
}

bool consoleTakesUtf8() {
  decideOutput();
  return utf8Console;
}

// Own texts and values alike are bytes in the console's form by now; a
// terminal is shown a name's control characters as "?".
void consoleWrite(const char* bytes, size_t length, bool ownText) {
  decideOutput();
  if (ownText) {
    if (choosing && outputIsTerminal) rememberChoiceLine(bytes, length);
    putBytes(bytes, length);
  } else if (outputIsTerminal) {
    putTerminalSafeName(bytes, length, utf8Console, putBytes);
  } else {
    putBytes(bytes, length);
  }
}

bool consoleFlush() { return crlfFlush(&standardOutput); }

void consoleBeginKeys() {
  decideOutput();
  choosing = true;
  choiceLineLength = 0;
  // The redraw after a stop needs the signal home even when the keys come
  // from a pipe.
  if (outputIsTerminal) posixCatchSignals();
  posixTakeTerminal(TerminalUse::Keys);
}

void consoleEndKeys() {
  choosing = false;
  choiceLineLength = 0;
  posixGiveTerminalBack();
}

int consoleReadKey() {
  consoleFlush();
  return posixReadChoiceKey();
}

int consoleReadLine(char* buffer, int size) {
  // Taken before the prompts show, so that no key typed once they are on
  // the screen meets the terminal's own line.
  if (!posixTakeTerminal(TerminalUse::Entry)) {
    consoleFlush();
    return readLineBytes(posixReadInputByte, buffer, size);
  }
  consoleFlush();
  int stored = posixReadEditedLine(buffer, size, posixTerminalSpeaksUtf8());
  posixGiveTerminalBack();
  return stored;
}
