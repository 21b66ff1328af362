// A typed line on a terminal, read and edited by the tool itself while the
// terminal is taken for the entry (posix_terminal.cc). Each byte is read
// as it came, so keys typed ahead of the prompt or pasted all at once are
// read as if typed after it, and the line ends at its own Return.
//
// The editing is the shared line editor's (line_editor.h) with the
// terminal's own keys: its erase key (VERASE), its kill key (VKILL), its
// end-of-file key (VEOF); a control byte is kept and echoed as ^X, as the
// terminal's own line does. Its interrupt, quit and suspend keys stay
// signals. The echo goes where the terminal's own would go, to the
// terminal on standard input, whatever standard output is; with the
// terminal's echo off there is none.

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/line_editor.h"
#include "platform/posix/posix_internal.h"

namespace {

// ============================== The echo ===================================

int echoDescriptor = -1;  // -1 while nothing is echoed
bool echoOpenedHere = false;

// Standard input is mostly the terminal opened for reading and writing; one
// opened for reading only is opened again by its name for the echo.
void startEcho(const struct termios& own) {
  echoDescriptor = -1;
  echoOpenedHere = false;
  if ((own.c_lflag & ECHO) == 0) return;
  int flags = fcntl(0, F_GETFL);
  if (flags != -1 && (flags & O_ACCMODE) != O_RDONLY) {
    echoDescriptor = 0;
    return;
  }
  const char* name = ttyname(0);
  if (name == nullptr) return;
  echoDescriptor = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  echoOpenedHere = echoDescriptor >= 0;
}

void endEcho() {
  if (echoOpenedHere) close(echoDescriptor);
  echoDescriptor = -1;
  echoOpenedHere = false;
}

bool echo(const char* bytes, size_t length) {
  return echoDescriptor < 0 || posixWriteAll(echoDescriptor, bytes, length);
}

// ============================== The keys ===================================

const struct termios* ownSettings = nullptr;

int keyOf(int which) {
  cc_t key = ownSettings->c_cc[which];
  return key == _POSIX_VDISABLE ? -1 : key;
}

// A key that the terminal would have made a signal, had it been typed
// while the entry waited: typed during the choice, it waited as a byte.
int signalOfKey(int byte) {
  if ((ownSettings->c_lflag & ISIG) == 0) return 0;
  if (byte == keyOf(VINTR)) return SIGINT;
  if (byte == keyOf(VQUIT)) return SIGQUIT;
  if (byte == keyOf(VSUSP)) return SIGTSTP;
  return 0;
}

// The next byte of the line; a signal key is the signal, never a byte.
int nextByte() {
  for (;;) {
    int byte = posixReadInputByte();
    if (byte < 0) return byte;
    // Return and the editing keys come first, as in the terminal's line.
    bool editing = byte == '\r' || byte == '\n' || byte == keyOf(VERASE) || byte == keyOf(VKILL) || byte == keyOf(VEOF);
    int signalNumber = editing ? 0 : signalOfKey(byte);
    if (signalNumber == 0) return byte;
    raise(signalNumber);
  }
}

}  // namespace

int posixReadEditedLine(char* buffer, int size, bool utf8) {
  const struct termios& own = posixOwnTerminalSettings();
  ownSettings = &own;
  // The terminal's output post-processing makes the line feed CR LF.
  LineKeys keys = {keyOf(VERASE), -1, keyOf(VKILL), keyOf(VEOF), true, "\n"};
  startEcho(own);
  int stored = editLine(keys, utf8, nextByte, echo, buffer, size);
  endEcho();
  return stored;
}
