// What the POSIX side's files share among themselves.
#pragma once

#include <signal.h>

// Writes all bytes to a descriptor, going on after interruptions and
// waiting while a non-blocking one is full.
bool posixWriteAll(int descriptor, const char* bytes, unsigned long length);

// Waits until the descriptor can be read (POLLIN) or written (POLLOUT),
// after an EAGAIN.
void posixWaitUntilReady(int descriptor, short events);

// The error number of the first failed write to standard output, or 0.
int posixStandardOutputError();

// The descriptor of the song that inputOpen opened, or -1.
int posixInputDescriptor();

// ============================== The signal home (posix_signals.cc) =========

// From now on to the exit, a signal that would end the tool puts right
// what it would leave wrong first, and a stop lends the terminal back;
// signals ignored at the start stay ignored. Called again, it changes
// nothing.
void posixCatchSignals();
// Keeps every caught signal out until posixUnblockSignals, for changes that
// a handler must not see half-made.
void posixBlockCaughtSignals(sigset_t* before);
void posixUnblockSignals(const sigset_t* before);

// What the console does for the signal home; async-signal-safe. A terminal
// in raw mode gets its own settings back for good, or lent back for a stop
// and taken again when the tool goes on.
void posixTerminalGiveBackForGood();
void posixTerminalLendBack();
void posixTerminalTakeBack();
