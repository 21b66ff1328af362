// The console in the page: a terminal emulator that the page hands to the
// module as Module.pageTerminal (web/src/page_terminal.js). The converter's
// texts go to it in UTF-8, as to a UTF-8 terminal, every line feed as
// CR LF; keys come from it as typed, and a line is edited by the shared
// line editor (line_editor.h). While the converter waits for
// one, the module is suspended (Asyncify) and the page goes on running.
// A console that holds its keys already (a run of the folder's table)
// hands them over at once, and such a run is never suspended.

#include <emscripten.h>

#include "platform/line_editor.h"
#include "platform/line_ending.h"
#include "platform/platform.h"
#include "platform/terminal_safe_name.h"

// The page's side, declared at file scope as the macros need.

// The bytes are copied out: the terminal shows them later, and the buffer
// is filled again meanwhile.
EM_JS(void, showOnTerminal, (const char* bytes, size_t length), {
  Module.pageTerminal.show(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, setTerminalKeysRaw, (int raw), {
  Module.pageTerminal.setKeysRaw(raw != 0);
});

// A byte (0 to 255) as it was typed, keys and lines alike; the page knows
// from the keys' mode whether a line is wanted.
EM_ASYNC_JS(int, awaitTerminalByte, (), {
  return await Module.pageTerminal.nextByte();
});

// The byte, or -1 for the end of the input, from a console that never
// waits (it has byteAtHand); kNoByteAtHand from one that does.
EM_JS(int, terminalByteAtHand, (), {
  const keys = Module.pageTerminal;
  return keys.byteAtHand ? keys.byteAtHand() : -2;
});

namespace {

bool toTerminal(const char* bytes, size_t length) {
  showOnTerminal(bytes, length);
  return true;
}

constexpr int kNoByteAtHand = -2;  // as terminalByteAtHand gives it

int typedByte() {
  int byte = terminalByteAtHand();
  return byte != kNoByteAtHand ? byte : awaitTerminalByte();
}

bool echoOnTerminal(const char* bytes, size_t length) {
  showOnTerminal(bytes, length);
  return true;
}

// The page's keys: Backspace (7Fh, or 08h), Ctrl+U and Ctrl+D; other
// control keys and escape sequences (the cursor keys) have no place in a
// line. The terminal emulator takes a line feed as it comes: Return
// echoes CR LF.
constexpr LineKeys kPageKeys = {0x7F, 0x08, 0x15, 0x04, false, "\r\n"};

CrLfBuffer standardOutput = {{}, 0, toTerminal, false};

bool putBytes(const char* bytes, size_t length) {
  crlfPut(&standardOutput, bytes, length);
  return true;
}

}  // namespace

// A UTF-8 terminal takes the own texts as they are kept.
bool consoleTakesUtf8() { return true; }

// A name's control characters would work on the terminal: they show as "?".
void consoleWrite(const char* bytes, size_t length, bool ownText) {
  if (ownText) {
    putBytes(bytes, length);
  } else {
    putTerminalSafeName(bytes, length, true, putBytes);
  }
}

bool consoleFlush() { return crlfFlush(&standardOutput); }

void consoleBeginKeys() { setTerminalKeysRaw(1); }

void consoleEndKeys() { setTerminalKeysRaw(0); }

int consoleReadKey() {
  consoleFlush();
  return typedByte();
}

int consoleReadLine(char* buffer, int size) {
  consoleFlush();
  return editLine(kPageKeys, true, typedByte, echoOnTerminal, buffer, size);
}
