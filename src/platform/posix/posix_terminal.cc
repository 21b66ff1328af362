// The terminal on standard input, on POSIX: its own settings, kept to give
// back, and the two ways in which the tool takes it, for the keys of a
// choice and for a line that the tool edits itself. Standard input is read
// here, a byte at a time, terminal or not.
//
// The signal home (posix_signals.cc) gives the terminal back through the
// procedures at the end of this file when a signal ends or stops the tool;
// they are async-signal-safe: system calls on fixed storage.
//
// A descriptor that another program left non-blocking is waited on (poll)
// whenever it has nothing to give yet: EAGAIN is never the end.

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/posix_internal.h"

namespace {

constexpr int kStandardInput = 0;
constexpr int kReturnKey = 13;
constexpr int kLineFeed = 10;

struct termios ownSettings;    // the terminal's own, given back at the end
struct termios takenSettings;  // as the tool has taken it
TerminalUse takenFor = TerminalUse::Keys;
volatile sig_atomic_t terminalTaken = 0;    // held for a choice or the entry
volatile sig_atomic_t settingsChanged = 0;  // and takenSettings are on it now
// Taken while the tool was in the background: the terminal was not
// touched, and its own settings were the foreground job's. They are read
// again when the tool comes to the foreground and takes it.
volatile sig_atomic_t ownSettingsUnsure = 0;

// The bytes that waited in the terminal's queue when the tool took it, and
// that are not read yet: typed ahead, while the song was read, say, and
// made over already by the terminal's own settings. A terminal that turns
// CR into LF (ICRNL) has made each Return among them a line feed.
volatile sig_atomic_t bytesTypedAhead = 0;
volatile sig_atomic_t typedReturnBecameLineFeed = 0;  // a handler may derive it again

void countBytesTypedAhead() {
  int waiting = 0;
  bytesTypedAhead = ioctl(kStandardInput, FIONREAD, &waiting) == 0 && waiting > 0 ? waiting : 0;
}

struct termios settingsFor(TerminalUse use) {
  struct termios settings = ownSettings;
  if (use == TerminalUse::Keys) {
    // Every byte arrives as typed: Return as 13 (neither dropped nor turned
    // into 10), 10 as 10, all eight bits, Ctrl+C as 3, Ctrl+S and Ctrl+Q as
    // keys.
    settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | IXON);
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  } else {
    // Bytes as typed, Return as 13, without the terminal's echo and line:
    // the tool echoes and edits. Its interrupt, quit and suspend keys and
    // its flow control stay.
    settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  }
  // Output processing stays as it was.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// The terminal's settings belong to the job in its foreground: a tool in
// the background that set them would be stopped (SIGTTOU) until brought to
// the foreground, inside a handler too, where a kill could not end it.
bool inForeground() { return posixInForegroundOf(kStandardInput); }

void deriveFromOwnSettings() {
  typedReturnBecameLineFeed = (ownSettings.c_iflag & ICRNL) != 0 && (ownSettings.c_iflag & IGNCR) == 0 ? 1 : 0;
  takenSettings = settingsFor(takenFor);
}

// Sets the terminal when the tool is in the foreground; false when not, or
// when it failed.
bool setSettings(const struct termios& settings, int when) {
  return inForeground() && tcsetattr(kStandardInput, when, &settings) == 0;
}

}  // namespace

bool posixInForegroundOf(int descriptor) {
  pid_t foreground = tcgetpgrp(descriptor);
  return foreground != -1 && foreground == getpgrp();
}

bool posixTakeTerminal(TerminalUse use) {
  if (terminalTaken) posixGiveTerminalBack();
  if (!isatty(kStandardInput) || tcgetattr(kStandardInput, &ownSettings) != 0) return false;
  takenFor = use;
  deriveFromOwnSettings();
  posixCatchSignals();
  ownSettingsUnsure = !inForeground();
  // The settings are whole before a handler may take them.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  terminalTaken = 1;
  // TCSADRAIN keeps keys typed ahead; TCSAFLUSH would throw them away. In
  // the background the terminal is taken once the tool comes to the
  // foreground (goOnAfterStop): reading it stops the tool until then.
  if (!ownSettingsUnsure) {
    if (!setSettings(takenSettings, TCSADRAIN)) {
      terminalTaken = 0;
      return false;
    }
    settingsChanged = 1;
  }
  countBytesTypedAhead();
  return true;
}

void posixGiveTerminalBack() {
  if (!terminalTaken) return;
  // No handler may come in between: a stop would take the terminal again
  // after its settings came back, a signal that ends the process would
  // find them left changed.
  sigset_t before;
  posixBlockCaughtSignals(&before);
  if (settingsChanged) setSettings(ownSettings, TCSADRAIN);
  settingsChanged = 0;
  terminalTaken = 0;
  bytesTypedAhead = 0;
  posixUnblockSignals(&before);
}

const struct termios& posixOwnTerminalSettings() { return ownSettings; }

int posixReadInputByte() {
  unsigned char byte;
  for (;;) {
    ssize_t got = read(kStandardInput, &byte, 1);
    if (got == 1) {
      if (bytesTypedAhead > 0) bytesTypedAhead = bytesTypedAhead - 1;
      return byte;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      posixWaitUntilReady(kStandardInput, POLLIN);
      continue;
    }
    return -1;
  }
}

int posixReadChoiceKey() {
  bool typedAhead = terminalTaken && bytesTypedAhead > 0;
  int key = posixReadInputByte();
  if (key == kLineFeed && typedAhead && typedReturnBecameLineFeed) return kReturnKey;
  return key;
}

// ============================== For the signal home ========================

// Out of the foreground the settings are the foreground job's, whatever
// the tool left: the shell's, which gives the terminal its own settings
// back when a job stops without lending them (SIGSTOP, SIGTTIN, SIGTTOU).
void posixTerminalGiveBackForGood() {
  if (settingsChanged) setSettings(ownSettings, TCSANOW);
  settingsChanged = 0;
  terminalTaken = 0;
}

void posixTerminalLendBack() {
  if (settingsChanged && setSettings(ownSettings, TCSANOW)) settingsChanged = 0;
}

// What was typed while the tool was stopped went through the terminal's
// own settings too.
void posixTerminalTakeBack() {
  if (!terminalTaken || !inForeground()) return;
  if (ownSettingsUnsure && tcgetattr(kStandardInput, &ownSettings) == 0) {
    deriveFromOwnSettings();
    ownSettingsUnsure = 0;
  }
  if (setSettings(takenSettings, TCSANOW)) settingsChanged = 1;
  countBytesTypedAhead();
}
