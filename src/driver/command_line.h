// The command line: the program's name and exactly one argument, the song.
#pragma once

// Returns only when there is exactly one argument; otherwise prints the
// usage and ends the process with status 2.
void checkUsage(int argumentCount, char** arguments);

// Opens the song named by the first argument; when it cannot be opened,
// says so and ends the process with status 2.
void openInput(char** arguments);
