#include "driver/command_line.h"

#include "platform/text/say.h"
#include "platform/platform.h"

void checkUsage(int argumentCount, char** arguments) {
  if (argumentCount == 2) return;
  // An empty argument list still names nobody; print an empty name then.
  const char* programName = argumentCount > 0 && arguments[0] ? arguments[0] : "";
  say(kUsage, programName);
  platformExit(2);
}

void openInput(char** arguments) {
  if (inputOpen(arguments[1])) return;
  say(kNoSuchFile);
  platformExitAfterFailure(2);
}
