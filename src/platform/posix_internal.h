// What the POSIX side's files share among themselves.
#pragma once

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
