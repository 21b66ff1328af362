// The terminal as the converter's console: what a terminal's line discipline
// does on a system, done for the terminal emulator in the page.
//
// During a Yes/No choice the keys are raw: every byte typed reaches the
// converter as it is, unechoed. Otherwise a typed line is edited here, with
// echo and Backspace, and reaches the converter with a line feed once Return
// ends it. Keys are kept as typed and read only when the converter waits, so
// that keys typed ahead meet the mode the converter is in when it gets there.

const kReturn = 0x0d;
const kLineFeed = 0x0a;
const kBackspace = 0x08;
const kDelete = 0x7f; // what Backspace sends
const kEndOfInput = 0x04; // Ctrl+D on an empty line
const kEscape = 0x1b;

// Columns a character takes on the terminal, for erasing its echo.
function cellWidth(codePoint) {
  const wide = [
    [0x1100, 0x115f], [0x2e80, 0x303e], [0x3041, 0x33ff], [0x3400, 0x4dbf],
    [0x4e00, 0x9fff], [0xa000, 0xa4cf], [0xac00, 0xd7a3], [0xf900, 0xfaff],
    [0xfe30, 0xfe4f], [0xff00, 0xff60], [0xffe0, 0xffe6], [0x1f300, 0x1f64f],
    [0x1f900, 0x1f9ff], [0x20000, 0x3fffd],
  ];
  return wide.some(([first, last]) => codePoint >= first && codePoint <= last) ? 2 : 1;
}

// The bytes of one UTF-8 sequence, judged by its lead byte.
function sequenceLength(lead) {
  if (lead >= 0xf0) return 4;
  if (lead >= 0xe0) return 3;
  if (lead >= 0xc0) return 2;
  return 1;
}

// One console for one run. show() puts the converter's bytes on the screen;
// setKeysRaw() and nextByte() are the converter's side of the keys; type()
// is the page's. Once abandoned, it neither shows nor delivers anything.
// onLineWanted(true) tells when the converter waits for a typed line (the
// quarter length), onLineWanted(false) when it no longer does.
export function createRunConsole(terminal, onLineWanted = () => {}) {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let typed = []; // bytes typed, not yet taken
  let line = []; // the line being edited: one entry per character, its bytes
  let delivered = []; // bytes of a finished line, its line feed last
  let raw = false;
  let ended = false;
  let abandoned = false;
  let waiter = null;

  function echo(text) {
    terminal.write(text);
  }

  function erase() {
    const character = line.pop();
    if (character === undefined) return;
    const codePoint = decoder.decode(new Uint8Array(character)).codePointAt(0);
    const width = cellWidth(codePoint);
    echo("\b".repeat(width) + " ".repeat(width) + "\b".repeat(width));
  }

  // Drops an escape sequence (cursor keys and the like) as a whole.
  function skipEscape() {
    let i = 1;
    if (typed[i] === 0x5b || typed[i] === 0x4f) {
      i += 1;
      while (i < typed.length && !(typed[i] >= 0x40 && typed[i] <= 0x7e)) i += 1;
      i += 1;
    }
    typed.splice(0, Math.min(i, typed.length));
  }

  // Edits with the typed bytes until a line is finished or they run out.
  function editLine() {
    while (typed.length > 0 && delivered.length === 0 && !ended) {
      const byte = typed[0];
      if (byte === kEscape) {
        skipEscape();
        continue;
      }
      if (byte === kReturn || byte === kLineFeed) {
        typed.shift();
        echo("\r\n");
        delivered = line.flat().concat([kLineFeed]);
        line = [];
      } else if (byte === kBackspace || byte === kDelete) {
        typed.shift();
        erase();
      } else if (byte === kEndOfInput) {
        typed.shift();
        if (line.length === 0) ended = true;
      } else if (byte < 0x20) {
        typed.shift(); // other control keys have no place in a line
      } else {
        const length = sequenceLength(byte);
        if (typed.length < length) return; // the rest of the character is on its way
        const character = typed.splice(0, length);
        line.push(character);
        echo(new Uint8Array(character));
      }
    }
  }

  // The next byte for the converter, or undefined while there is none yet.
  function take() {
    if (delivered.length > 0) return delivered.shift();
    if (ended) return -1;
    if (raw) return typed.length > 0 ? typed.shift() : undefined;
    editLine();
    if (delivered.length > 0) return delivered.shift();
    return ended ? -1 : undefined;
  }

  function serve() {
    if (waiter === null) return;
    const byte = take();
    if (byte === undefined) return;
    const resolve = waiter;
    waiter = null;
    resolve(byte);
  }

  return {
    show(bytes) {
      if (!abandoned) terminal.write(bytes);
    },
    setKeysRaw(on) {
      raw = on;
      if (on) onLineWanted(false);
    },
    nextByte() {
      // An abandoned run is never resumed: its instance is dropped as it is.
      if (abandoned) return new Promise(() => {});
      if (!raw) onLineWanted(true);
      return new Promise((resolve) => {
        waiter = resolve;
        serve();
      });
    },
    type(text) {
      if (abandoned) return;
      typed = typed.concat(Array.from(encoder.encode(text)));
      serve();
    },
    abandon() {
      abandoned = true;
      waiter = null;
      onLineWanted(false);
    },
  };
}
