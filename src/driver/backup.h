// The ".asc" backup of the song.
#pragma once

#include <cstddef>

// Backs the song up to destination; both are absolute paths as the system
// names them. Only the very file that inputOpen opened is backed up, and
// only when source names it, and no file is ever destroyed:
//
//   destination resolves to the song itself    fails: "is the song itself"
//   a symbolic link, dangling or not           replaced by a plain copy
//   a plain file with the song's bytes         nothing to do: true
//   a plain file with other bytes              kept: "exists and differs
//                                              from the song"
//   nothing                                    the copy, put in place by a
//                                              rename that never replaces
//   anything else                              fails: "not a plain file"
//
// The copy goes into a temporary file beside destination first, so that a
// copy cut short leaves nothing behind; when a file appears at destination
// meanwhile, the table is read again for it. On failure, why receives the
// path and a short text, in the system's words where it gave them.
bool copyFile(const char* source, const char* destination, char* why, size_t whySize);
