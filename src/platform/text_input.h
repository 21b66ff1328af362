// The song file, read as a text stream the way the converter's home system
// reads one: every carriage return is dropped wherever it stands, and a byte
// 1Ah ends the input, nothing behind it being read. A read error ends the
// input too, and is remembered so that the reader can say so.
#pragma once

// The next character, or -1 at the end of the input.
int textGetChar();

// Reads characters up to and including a line feed, at most size - 1 of
// them, and zero-terminates the buffer. A longer line is left for the next
// call. Gives the number of characters read, 0 at the end of the input.
int textReadLine(char* buffer, int size);

// True once a read of the file failed.
bool textInputFailed();

// Forgets everything buffered, as at process start.
void resetTextInput();
