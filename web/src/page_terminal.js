// The terminal as the converter's console in the page. Every byte typed
// reaches the converter as it is; during a Yes/No choice it takes them as
// keys, otherwise its line editor (src/platform/line_editor.cc) echoes and
// edits them into a line, as a terminal's line discipline does on a system.
// Keys are kept as typed and read only when the converter waits, so that
// keys typed ahead meet the mode the converter is in when it gets there.

// One console for one run. show() puts the converter's bytes on the screen;
// setKeysRaw() and nextByte() are the converter's side of the keys; type()
// is the page's. Once abandoned, it neither shows nor delivers anything.
// onLineWanted(true) tells when the converter waits for a typed line (the
// quarter length), onLineWanted(false) when it no longer does.
export function createRunConsole(terminal, onLineWanted = () => {}) {
  const encoder = new TextEncoder();
  let typed = []; // bytes typed, not yet taken
  let raw = false;
  let abandoned = false;
  let waiter = null;

  // The next byte for the converter, or undefined while there is none yet.
  function take() {
    return typed.length > 0 ? typed.shift() : undefined;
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
