// The reader of the song's text form (the ASCII save of a RAY file).
//
// Line 1 begins with the signature "Ray"; line 2 holds the initial volume and
// the initial tone, each ended by a blank; every further line is an event:
// a code in columns 0 to 2, then time fields of three characters at columns
// 4, 8, 12, ... whose numbers add up to the event's duration.
#pragma once

// Returns only when the input begins with "Ray", leaving the stream right
// behind it; otherwise says so and ends the process with status 2.
void checkSignature();

// Reads the header and every event line into the event table, from where
// checkSignature left the stream to the end of the input.
void readRay();
