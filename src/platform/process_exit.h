// The end of a run, as the POSIX, Windows and memory sides end one. The
// page ends its runs its own way: its terminal takes every byte.
#pragma once

// Gives the terminal back its own settings, flushes standard output and
// drops an output file that was begun but not finished. Gives the status to end the process with: the
// one asked for, except that 0 becomes 2 when standard output could not be
// written, since nobody read what the converter said then. In that case
// sayWhy (when given) tells so where somebody may still read it.
int closeStreamsForExit(int status, void (*sayWhy)());
