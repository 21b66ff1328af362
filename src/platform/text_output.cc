/*
 * Collects text in one file-local buffer bound to outputWrite, until textOutputFinish flushes it.
 */
#include "platform/text_output.h"

#include "platform/line_ending.h"
#include "platform/platform.h"

namespace {

CrLfBuffer fileBuffer = {{}, 0, outputWrite, false};

}  // namespace

void textOutputPut(const char* text) { crlfPutText(&fileBuffer, text); }

bool textOutputFinish() {
  bool written = crlfFlush(&fileBuffer);
  // Called before the results are joined, so a failed flush cannot skip it.
  bool closed = outputClose();
  return written && closed;
}

void resetTextOutput() { crlfReset(&fileBuffer, outputWrite); }
