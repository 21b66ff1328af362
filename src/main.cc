/*
 * Passes the converter the arguments as platformArguments returns them, count included.
 */
#include "driver/driver.h"
#include "platform/platform.h"

int main(int argumentCount, char** arguments) {
  platformStart();
  arguments = platformArguments(&argumentCount, arguments);
  runConverter(argumentCount, arguments);
}
