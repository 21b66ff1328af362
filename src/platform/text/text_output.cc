/*
 * Flushes the shared output buffer, then closes the file even if the flush failed.
 */
#include "platform/text/text_output.h"

#include "platform/platform.h"

CrLfBuffer textOutputBuffer = {{}, 0, outputWrite, false};

bool textOutputFinish() {
  bool written = crlfFlush(&textOutputBuffer);
  bool closed = outputClose();
  return written && closed;
}

void resetTextOutput() { crlfReset(&textOutputBuffer, outputWrite); }
