#include "platform/text_output.h"

#include <cstring>

#include "platform/line_ending.h"
#include "platform/platform.h"

namespace {

CrLfBuffer fileBuffer = {{}, 0, outputWrite, false};

}  // namespace

void textOutputPut(const char* text) { crlfPut(&fileBuffer, text, strlen(text)); }

bool textOutputFinish() {
  bool written = crlfFlush(&fileBuffer);
  bool closed = outputClose();
  return written && closed;
}

void resetTextOutput() { crlfReset(&fileBuffer, outputWrite); }
