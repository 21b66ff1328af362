// A typed line, read a byte at a time as every console side reads it when
// standard input is not a terminal: the bytes up to the line feed, carriage
// returns dropped, at most size - 1 stored and the rest of the line read and
// dropped, the buffer zero-terminated.
#pragma once

using ByteSource = int (*)();  // a byte, or -1 when the input has ended

// Gives the number of bytes stored, or -1 when the input ended before any
// byte of a line. A last line without a line feed still counts as a line.
int readLineBytes(ByteSource nextByte, char* buffer, int size);
