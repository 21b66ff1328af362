// Writes the MML file: a header line with tempo, volume and tone, then the
// whole song on one line.
#pragma once

void createOutputFile();
void writeMml();
// Flushes and closes the file; when anything of it could not be written,
// says so and ends the process with status 2.
void finishMml();
