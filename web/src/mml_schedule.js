// When each note and rest of a written MML file sounds, as mml-iterator
// reads the text. The file's dialect is adapted for it first: lower case,
// without the "P:" of each line, the ";" that ends one and the tone
// commands "@n", which it does not know.

import MMLIterator from "mml-iterator";

export function adaptForIterator(mml) {
  return mml
    .toLowerCase()
    .replace(/p:/g, "")
    .replace(/;/g, " ")
    .replace(/@-?\d+/g, "")
    .replace(/v-\d+/g, "v0"); // a volume below 0 is silence
}

// A list of {note, start, duration, velocity}, seconds from the start of the
// song; note is the MIDI note number, null for a rest. The first note of the
// part lies in octave 4, where mml-iterator's "c" is note 60, so a song's
// code n becomes note n + 24. Empty when the tempo gives no finite lengths
// (T0, written for a quarter length above 6000).
export function scheduleMml(mml) {
  const text = adaptForIterator(mml);
  // mml-iterator gives notes only. Each rest is handed to it as a note of
  // its length, so that it gets its own start and duration, and listed as a
  // rest again from the order of the events in the text.
  const kinds = text.match(/[a-gr]/g) || [];
  const events = [];
  for (const item of new MMLIterator(text.replace(/r/g, "c"))) {
    if (item.type !== "note") continue;
    if (!Number.isFinite(item.time + item.duration)) return [];
    const rest = kinds[events.length] === "r";
    events.push({
      note: rest ? null : item.noteNumber,
      start: item.time,
      duration: item.duration,
      velocity: item.velocity,
    });
  }
  return events;
}
