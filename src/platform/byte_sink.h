// Where a piece of output goes: a procedure that takes bytes and tells
// whether it could.
#pragma once

#include <cstddef>

using ByteSink = bool (*)(const char* bytes, size_t length);
