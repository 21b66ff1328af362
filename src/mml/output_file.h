// The MML file, replaced whole or not at all.
#pragma once

#include <cstddef>

// Its bytes go into a temporary file beside it, which outputFinish puts in
// its place.
//
// outputCreate refuses (false), before anything is opened for writing, an
// existing file of that name that is not a plain file (a FIFO, a device, a
// directory) or that the user may not write; a symbolic link there is
// replaced, never written through. A file replaced keeps its permission
// bits, and its new bytes are never open to more users than its old ones
// were. Where the directory takes no new file but a writable file of that
// name stands, that file is written in place at outputFinish, and it ends
// as the whole new file or as its older bytes, whatever fails and whatever
// ends the tool; when it is the very file opened as the song, it is
// refused: "is the song itself". It never waits. The name is kept, not
// copied, for the reason of a failure: it lives until the exit.
bool outputCreate(const char* name);

// Raw bytes to the output file; false on a write error.
bool outputWrite(const char* bytes, size_t length);

// Closes the file and puts it in place of any older one; false when a
// write, the close or the rename failed. Then the temporary file is gone
// and an older file of that name is as it was.
bool outputFinish();

// Closes and removes an output that was begun but not finished.
void outputDiscard();

// As a new process finds it: no output open.
void resetOutputFile();
