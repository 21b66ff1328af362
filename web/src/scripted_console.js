// The console of a run of the folder's table: the keys the dialogue needs,
// given as the terminal would deliver them, and the converter's output
// kept. For the estimate, Return; for a typed length, Space and Return
// (No), the typed text and a line end, then Return to accept the report
// of that length. A line asked for once more means that the text gave no
// length: the input ends there, and so does the run.

import { joinedBytes } from "./joined_bytes.js";

const kReturn = 0x0d;
const kSpace = 0x20;
const kLineFeed = 0x0a;

// typed: the text of input.quarter as the user typed it, or null for the
// converter's estimate.
export function createScriptedConsole(typed) {
  const shown = [];
  let raw = false;
  let answer = [];
  let lengthGiven = typed === null;
  // What a terminal's line lets through: no control characters.
  const typedBytes =
    typed === null ? [] : Array.from(new TextEncoder().encode(typed)).filter((byte) => byte >= 0x20);

  function nextAnswer() {
    if (raw) return lengthGiven ? [kReturn] : [kSpace, kReturn];
    if (lengthGiven) return []; // the end of the input
    lengthGiven = true;
    return typedBytes.concat([kLineFeed]);
  }

  return {
    show(bytes) {
      shown.push(bytes);
    },
    setKeysRaw(on) {
      raw = on;
    },
    // Every key is known before it is asked for, so the run never waits
    // for one: -1 is the end of the input.
    byteAtHand() {
      if (answer.length === 0) answer = nextAnswer();
      return answer.length > 0 ? answer.shift() : -1;
    },
    // Everything the converter wrote, as text.
    output() {
      return new TextDecoder().decode(joinedBytes(shown));
    },
  };
}
