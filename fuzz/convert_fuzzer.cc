// The whole conversion, with the input bytes as the song and a key script
// that accepts: Return at the choice, or 48 when no estimate can be offered.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/memory_platform/memory_platform.h"
#include "support/converter_process.h"
#include "ray/event_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fake::kFileCapacity) return 0;
  freshProcess();
  fake::setDrive(3, "MUSIC\\RAY");
  fake::addFile("SONG.ASC", reinterpret_cast<const char*>(data), size);
  fake::setStandardInput("\r48\n\r");
  int status = runProcess("SONG.ASC");

  if (eventCount < 1 || eventCount > kMaxEvents) abort();
  if (status == 0) {
    // A run that says it wrote the file wrote a whole one.
    std::string mml = fake::fileContents("SONG.mml");
    if (mml.compare(0, 3, "P:T") != 0 || mml.empty() || mml.back() != ';') abort();
    if (mml.find("\r\nP:") == std::string::npos) abort();
  } else if (status != 2) {
    abort();
  }
  return 0;
}
