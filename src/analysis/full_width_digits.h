// Full-width digits in a typed quarter length. A Japanese input method types
// "４８" rather than "48", and the prompt itself writes its digits so; the
// entry takes them as the digits they are. Only the typed line is read so:
// the song's numbers are ASCII and keep the one number conversion.
#pragma once

// Turns each full-width digit of the zero-terminated line, ０ to ９ in
// UTF-8 (EF BC 90 to EF BC 99) or in Shift_JIS (82 4F to 82 58), into its
// ASCII digit, in place; every other byte stays. Full-width signs and
// blanks are not digits and stay as they are.
void narrowFullWidthDigits(char* line);
