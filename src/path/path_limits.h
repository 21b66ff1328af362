// How long a file name may be, on every system the converter runs on.
#pragma once

#include <cstddef>

// The characters of the last component of the typed path, as the system
// counts them: bytes on POSIX (NAME_MAX), UTF-16 units on Windows.
constexpr size_t kMaxNameCharacters = 255;
// The same name in bytes, inputName's room: on Windows a UTF-16 unit is at
// most three bytes of the UTF-8 the name is carried in.
constexpr size_t kMaxNameLength = 3 * kMaxNameCharacters;
