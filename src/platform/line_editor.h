// A typed line, read a byte at a time, echoed and edited by the tool as a
// terminal's own line would be: the erase key takes back a whole character
// (multi-byte ones included, in UTF-8 or in Shift_JIS), the kill key the
// line, the end-of-input key on an empty line ends the input, and the line
// ends at Return or a line feed. Each side that edits a line itself hands
// it the keys of its terminal and what differs between them.
#pragma once

#include "platform/byte_sink.h"

struct LineKeys {
  int erase;       // takes back the last character; -1 for none
  int eraseToo;    // a second key that does the same; -1 for none
  int kill;        // takes back the whole line; -1 for none
  int endOfInput;  // on an empty line, ends the input; -1 for none
  // True: any other control byte is kept and echoed as ^X, a tab moving to
  // its tab stop. False: it is dropped, and an escape sequence (a cursor
  // key, say) with it.
  bool keepsControls;
  const char* lineEndEcho;  // what the end of the line echoes
};

// Reads bytes from next (0 to 255, or -1 once the input has ended) and
// echoes through echo, until the line ends; stores it as consoleReadLine
// stores one (at most size - 1 bytes, the rest dropped, zero-terminated).
// Gives the number stored, or -1 when the input ended before any byte of a
// line. utf8 says which character set multi-byte characters are in.
int editLine(const LineKeys& keys, bool utf8, int (*next)(), ByteSink echo, char* buffer, int size);
