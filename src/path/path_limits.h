// How long a file name may be, on every system the converter runs on.
#pragma once

#include <cstddef>

// The last component of the typed path, inputName, in bytes (NAME_MAX).
constexpr size_t kMaxNameLength = 255;
