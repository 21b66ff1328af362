/*
 * Sends buffered text through outputWrite; if the final flush fails, the output is discarded
 * instead of finished.
 */
#include "mml/text_output.h"

#include "mml/output_file.h"

CrLfBuffer textOutputBuffer = {{}, 0, outputWrite, false};

bool textOutputFinish() {
  if (crlfFlush(&textOutputBuffer)) return outputFinish();
  outputDiscard();
  return false;
}

void resetTextOutput() { crlfReset(&textOutputBuffer, outputWrite); }
