// The process's one home for signals on POSIX.
//
// From the first moment the tool has something to put right before it
// ends (a temporary file, a terminal in raw mode for the keys of a choice)
// to the exit, a signal that would end the process first puts it right,
// then ends the process by that same signal, as it would have ended it. A
// stop lends the terminal back to the shell for as long as the tool is
// stopped. A signal that was ignored when the tool started (nohup, a
// background job) stays ignored. SIGXFSZ is ignored, so that a write
// beyond the file size limit fails (EFBIG) and is reported like any other
// failed write. Faults (SEGV, BUS, FPE, ILL, ABRT, TRAP, SYS) and real-time
// signals are left alone.
//
// Everything a handler does is async-signal-safe: system calls on fixed
// storage, no buffered output, no allocation.

#include <signal.h>
#include <string.h>

#include <cerrno>

#include "platform/posix_internal.h"

namespace {

void endBySignal(int signalNumber);
void stopBySignal(int signalNumber);
void goOnAfterStop(int signalNumber);

struct SignalHandling {
  int signalNumber;
  void (*handler)(int);
};

// Every signal whose default action ends the process and that comes from
// outside: a user, a shell, a timer, a limit.
const SignalHandling kCaughtSignals[] = {
    {SIGHUP, endBySignal},    {SIGINT, endBySignal},  {SIGQUIT, endBySignal},
    {SIGTERM, endBySignal},   {SIGPIPE, endBySignal}, {SIGUSR1, endBySignal},
    {SIGUSR2, endBySignal},   {SIGALRM, endBySignal}, {SIGVTALRM, endBySignal},
    {SIGPROF, endBySignal},   {SIGXCPU, endBySignal}, {SIGTSTP, stopBySignal},
    {SIGCONT, goOnAfterStop},
};
constexpr int kCaughtSignalCount = sizeof kCaughtSignals / sizeof kCaughtSignals[0];

struct sigaction earlierActions[kCaughtSignalCount];
volatile sig_atomic_t handlerInstalled[kCaughtSignalCount];

sigset_t caughtSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const SignalHandling& handling : kCaughtSignals) sigaddset(&set, handling.signalNumber);
  return set;
}

void restoreEarlierActions() {
  for (int i = 0; i < kCaughtSignalCount; ++i) {
    if (handlerInstalled[i]) sigaction(kCaughtSignals[i].signalNumber, &earlierActions[i], nullptr);
    handlerInstalled[i] = 0;
  }
}

// Puts right what the tool would leave wrong, then lets the signal end the
// process as it would have: it is blocked while this runs and arrives again
// once this returns.
void endBySignal(int signalNumber) {
  posixRemoveTemporaryFiles();
  posixTerminalGiveBackForGood();
  restoreEarlierActions();
  raise(signalNumber);
}

// A stop (kill -TSTP, or job control) leaves the terminal to the shell in
// its own settings while the tool is stopped, and takes raw mode again
// once it goes on. In a process group that nobody can continue (orphaned),
// the system drops the stop, and the choice simply goes on, raw.
void stopBySignal(int signalNumber) {
  int savedErrno = errno;
  posixTerminalLendBack();
  struct sigaction stopping;
  struct sigaction ours;
  memset(&stopping, 0, sizeof stopping);
  stopping.sa_handler = SIG_DFL;
  sigemptyset(&stopping.sa_mask);
  sigaction(signalNumber, &stopping, &ours);
  sigset_t unblocked;
  sigset_t before;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signalNumber);
  raise(signalNumber);
  // The stop takes effect here, as soon as the signal is let through.
  sigprocmask(SIG_UNBLOCK, &unblocked, &before);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(signalNumber, &ours, nullptr);
  posixTerminalTakeBack();
  errno = savedErrno;
}

// Going on after any stop, a SIGSTOP that could not be caught too: the
// shell may have set the terminal its own way meanwhile, and written its
// own lines below the choice, which is drawn again.
void goOnAfterStop(int) {
  int savedErrno = errno;
  posixTerminalTakeBack();
  posixDrawChoiceAgain();
  errno = savedErrno;
}

}  // namespace

void posixCatchSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  // No handler may cut into another: a second signal stays pending until
  // the first is done.
  action.sa_mask = caughtSignalSet();
  // A read that a stop interrupts goes on by itself.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kCaughtSignalCount; ++i) {
    int signalNumber = kCaughtSignals[i].signalNumber;
    action.sa_handler = kCaughtSignals[i].handler;
    // Set and looked at in one call; one that was ignored (SIGHUP under
    // nohup, say) is ignored again at once.
    if (sigaction(signalNumber, &action, &earlierActions[i]) != 0) continue;
    if (earlierActions[i].sa_handler == SIG_IGN) {
      sigaction(signalNumber, &earlierActions[i], nullptr);
      continue;
    }
    handlerInstalled[i] = 1;
  }
  signal(SIGXFSZ, SIG_IGN);
}

void posixBlockCaughtSignals(sigset_t* before) {
  sigset_t caught = caughtSignalSet();
  sigprocmask(SIG_BLOCK, &caught, before);
}

void posixUnblockSignals(const sigset_t* before) { sigprocmask(SIG_SETMASK, before, nullptr); }
