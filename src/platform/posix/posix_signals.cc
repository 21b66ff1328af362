// The process's one home for signals on POSIX.
//
// From the first moment the tool has something to put right before it
// ends (a temporary file, a file written in place, a terminal taken for
// the keys of a choice or the entry) to the exit, every signal whose
// default action ends the process first puts it right, then ends the
// process by that same signal, as it would have ended it: faults (SEGV,
// BUS, ILL, FPE) and the others that dump core still dump it. Only SIGKILL
// cannot be caught. A stop by SIGTSTP lends the terminal back to the shell
// for as long as the tool is stopped; SIGSTOP, SIGTTIN and SIGTTOU cannot
// lend it, and the shell puts the terminal right then. A signal that was
// ignored when the tool started (nohup, a background job) stays ignored.
// SIGXFSZ is ignored, so that a write beyond the file size limit fails
// (EFBIG) and is reported like any other failed write.
//
// Everything a handler does is async-signal-safe: system calls on fixed
// storage, no buffered output, no allocation.

#include <signal.h>
#include <string.h>

#include <cstdint>

#include <cerrno>

#include "platform/posix/posix_internal.h"

namespace {

// Signals whose default is to stop, to go on or to do nothing, besides the
// two that nobody catches; every other signal the system has ends the
// process by default.
const int kSignalsThatEndNothing[] = {
    SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD, SIGURG, SIGWINCH, SIGXFSZ,
#ifdef SIGINFO
    SIGINFO,
#endif
};

// The standard signals that end the process by default; then come the
// real-time signals, SIGRTMIN to SIGRTMAX, which do too.
const int kEndingSignals[] = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

constexpr int kSignalLimit = NSIG;  // every signal number is below it

// The action a signal had before the tool took it, kept only where it was
// not the default (a sanitizer's handler, say): the table's pages, ten
// kilobytes for every signal there is, stay untouched in a run as a shell
// starts it. Which are kept is one bit a signal, set while every caught
// signal is held off.
struct sigaction earlierActions[kSignalLimit];
constexpr int kBitsPerWord = 64;
volatile uint64_t earlierActionKept[(kSignalLimit + kBitsPerWord - 1) / kBitsPerWord];

bool earlierActionIsKept(int signalNumber) {
  return (earlierActionKept[signalNumber / kBitsPerWord] >> (signalNumber % kBitsPerWord) & 1u) != 0;
}

bool endsNothing(int signalNumber) {
  for (int other : kSignalsThatEndNothing) {
    if (other == signalNumber) return true;
  }
  return false;
}

// Calls visit for every signal that ends the tool by default, each once:
// the list and the real-time signals. A system whose SIGIO is SIGPOLL, or
// which lists a real-time signal among the standard ones, has it once.
template <typename Visit>
void forEachEndingSignal(Visit visit) {
  for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i) {
    int signalNumber = kEndingSignals[i];
    bool seen = endsNothing(signalNumber);
    for (size_t j = 0; j < i; ++j) seen = seen || kEndingSignals[j] == signalNumber;
    if (!seen) visit(signalNumber);
  }
#ifdef SIGRTMIN
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX && signalNumber < kSignalLimit; ++signalNumber) {
    visit(signalNumber);
  }
#endif
}

// Every signal that a handler here takes: the ending ones, the stop and
// the going on. Made once.
const sigset_t& caughtSignalSet() {
  static sigset_t set __attribute__((aligned(8)));  // beside the small state, not the buffers
  static bool made = false;
  if (!made) {
    sigemptyset(&set);
    forEachEndingSignal([](int signalNumber) { sigaddset(&set, signalNumber); });
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    made = true;
  }
  return set;
}

// Puts right what the tool would leave wrong, then lets the signal end the
// process as it would have: it is blocked while this runs and arrives again
// once this returns, under the action it had before the tool took it (the
// default, for a process as a shell starts it).
void endBySignal(int signalNumber) {
  posixPutOlderBytesBack();
  posixRemoveTemporaryFiles();
  posixTerminalGiveBackForGood();
  struct sigaction byDefault;
  memset(&byDefault, 0, sizeof byDefault);
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signalNumber, earlierActionIsKept(signalNumber) ? &earlierActions[signalNumber] : &byDefault, nullptr);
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
// own lines below the choice, which is drawn again. A job that goes on in
// the background leaves the terminal to the one in the foreground.
void goOnAfterStop(int) {
  int savedErrno = errno;
  posixTerminalTakeBack();
  posixDrawChoiceAgain();
  errno = savedErrno;
}

}  // namespace

void posixCatchAndBlockSignals(sigset_t* before) {
  static bool caught = false;
  if (caught) {
    posixBlockCaughtSignals(before);
    return;
  }
  caught = true;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  // No handler may cut into another: a second signal stays pending until
  // the first is done.
  action.sa_mask = caughtSignalSet();
  // A read that a stop interrupts goes on by itself.
  action.sa_flags = SA_RESTART;
  // Each signal is taken and its earlier action read in one call. Held off
  // meanwhile, so that one which was ignored (SIGHUP under nohup, say), and
  // is ignored again at once, never reaches a handler here: the pending
  // one goes when it is ignored again.
  sigprocmask(SIG_BLOCK, &action.sa_mask, before);
  auto take = [&action](int signalNumber, void (*handler)(int)) {
    action.sa_handler = handler;
    struct sigaction earlier;
    if (sigaction(signalNumber, &action, &earlier) != 0) return;
    if (earlier.sa_handler == SIG_IGN) {
      sigaction(signalNumber, &earlier, nullptr);
    } else if (earlier.sa_handler != SIG_DFL) {
      earlierActions[signalNumber] = earlier;
      earlierActionKept[signalNumber / kBitsPerWord] |= uint64_t{1} << (signalNumber % kBitsPerWord);
    }
  };
  forEachEndingSignal([&take](int signalNumber) { take(signalNumber, endBySignal); });
  take(SIGTSTP, stopBySignal);
  take(SIGCONT, goOnAfterStop);
  signal(SIGXFSZ, SIG_IGN);
}

void posixCatchSignals() {
  sigset_t before;
  posixCatchAndBlockSignals(&before);
  posixUnblockSignals(&before);
}

void posixBlockCaughtSignals(sigset_t* before) { sigprocmask(SIG_BLOCK, &caughtSignalSet(), before); }

void posixUnblockSignals(const sigset_t* before) { sigprocmask(SIG_SETMASK, before, nullptr); }
