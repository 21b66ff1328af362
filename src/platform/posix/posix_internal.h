// What the POSIX side's files share among themselves.
#pragma once

#include <signal.h>
#include <string.h>
#include <sys/types.h>
#include <termios.h>

// Copies text into a buffer of size bytes, cut to fit and terminated; false
// when it had to be cut. Without printf, whose machinery would make every
// run fault in pages of the C library that the conversion does not need.
inline bool posixCopyText(char* buffer, size_t size, const char* text) {
  size_t length = strnlen(text, size);
  bool fits = length < size;
  if (!fits) length = size - 1;
  memcpy(buffer, text, length);
  buffer[length] = '\0';
  return fits;
}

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

// Closes the song, for a run that ends without the end of its process (the
// page's runs of a folder).
void posixCloseInput();

// ============================== The signal home (posix_signals.cc) =========

// What the POSIX files ask of the side they serve: the POSIX side's signal
// home, or the page's web_signals.cc, where nothing signals a run.
//
// From now on to the exit, a signal that would end the tool puts right
// what it would leave wrong first, and a stop lends the terminal back;
// signals ignored at the start stay ignored. Called again, it changes
// nothing.
void posixCatchSignals();
// Keeps every caught signal out until posixUnblockSignals, for changes that
// a handler must not see half-made.
void posixBlockCaughtSignals(sigset_t* before);
void posixUnblockSignals(const sigset_t* before);
// posixCatchSignals and posixBlockCaughtSignals in one: the signals held off
// while they are taken stay held off for the change that follows, and one
// change of the mask serves both.
void posixCatchAndBlockSignals(sigset_t* before);

// ============================== Temporary files (posix_temporary.cc) =======

// The files of temporaryCreate that are still held, removed;
// async-signal-safe, for the signal home.
void posixRemoveTemporaryFiles();

// An MML file being written in place gets its older bytes back, between
// inPlaceGuard and the moment it is whole; async-signal-safe, for the
// signal home (posix_files.cc).
void posixPutOlderBytesBack();

// ============================== Failures (posix_failure.cc) ================

// The song or the output file failed, as the system said with error: the
// reason platformExitAfterFailure gives. error 0 forgets an earlier one
// (the converter refused the file on its own). The name is kept, not
// copied, and shown whole: it must live until the exit.
void posixNoteFailure(const char* name, int error);
// Writes "ray2mml: NAME: reason" to standard error for the last failure
// noted, if the system gave a reason; on a terminal the name is shown
// safely.
void posixSayFailure(bool terminal, bool utf8Terminal);

// Forgets the noted failure, so that the next run in the same process
// starts without one.
void posixForgetFailure();

// What the terminal and the console do for the signal home;
// async-signal-safe. A terminal that the tool has taken gets its own
// settings back for good, or lent back for a stop and taken again when the
// tool goes on; the choice is then drawn again on a terminal. None of them
// touches a terminal whose foreground is another job's.
void posixTerminalGiveBackForGood();
void posixTerminalLendBack();
void posixTerminalTakeBack();
void posixDrawChoiceAgain();

// ============================== The terminal (posix_terminal.cc) ===========

// What the tool takes the terminal on standard input for.
enum class TerminalUse {
  Keys,   // the keys of a choice: every byte as typed, no echo, no signals
  Entry,  // a line that the tool echoes and edits: bytes as typed, signals kept
};

// Takes the terminal for that use, keeping its own settings to give back,
// with the signal home on. False when standard input is no terminal. In
// the background the settings are left alone until the tool comes to the
// foreground.
bool posixTakeTerminal(TerminalUse use);

// Gives the terminal its own settings back, when the tool has taken it.
void posixGiveTerminalBack();

// True when the terminal on the descriptor has this process's group in its
// foreground, the one group that may change its settings; async-signal-safe.
bool posixInForegroundOf(int descriptor);

// The terminal's own settings, as the last take found them.
const struct termios& posixOwnTerminalSettings();

// One byte of standard input (0 to 255), or -1 when the input has ended or
// cannot be read; an input with nothing yet is waited for.
int posixReadInputByte();

// The next key of a choice, as posixReadInputByte reads it, except that a
// line feed that the terminal made of a Return typed ahead is that Return
// (13) again.
int posixReadChoiceKey();

// ============================== Elsewhere on the console ===================

// True when the terminals speak UTF-8, by the locale that the environment
// chooses (posix_locale.cc); decided once.
bool posixTerminalSpeaksUtf8();

// Reads a line from the taken terminal, echoed and edited by the tool, into
// buffer as consoleReadLine stores it (posix_line_editor.cc); utf8 says
// which character set its multi-byte characters are in.
int posixReadEditedLine(char* buffer, int size, bool utf8);
