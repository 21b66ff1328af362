// The song of an MML file that ray2mml wrote, read back as events in time:
// what Play plays, what the page's MIDI file holds and what
// tools/mml-to-midi writes, so that all three mean the same.
//
// The file is two lines, each from "P:" to ";": a header with the tempo
// T, the initial volume V and the initial tone @, then the song, whose
// words are notes, rests, octave marks, and tone and volume changes.
// Times count in ticks, kTicksPerQuarter to a quarter note. Nothing here
// touches the page, so that node runs it as it is.

export const kTicksPerQuarter = 480;

// The part starts in ray2mml's octave 4; a note of octave o and semitone
// s has the code (o - 1) * 12 + s. The code is the sequencer's note number,
// which counts as MIDI's does, so it is also the MIDI note that sounds:
// code 60, o6c, is middle C.
const kFirstOctave = 4;
const kHighestCode = 127;
// The semitone of a note's name by its character's code, -1 for a
// character that names no note.
const kSemitoneOfCode = new Int8Array(128).fill(-1);
for (const [name, semitone] of Object.entries({ C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11 })) {
  kSemitoneOfCode[name.charCodeAt(0)] = semitone;
}
const kTempo = /^T(\d+)$/;
const kVolume = /^V(-?\d+)$/;
const kTone = /^@(-?\d+)$/;
// The header's words by their first character, and what each sets.
const kHeaderWords = { T: kTempo, V: kVolume, "@": kTone };
const kHeaderFields = { T: "tempo", V: "volume", "@": "tone" };
// Ticks of a 1/n note by n, for the n that ray2mml writes: a whole note
// has four quarters. Every one is even, so a dot's half is exact. 0 for
// an n it never writes.
const kNoteTicks = new Int32Array(33);
for (const number of [1, 2, 4, 8, 16, 32]) kNoteTicks[number] = (kTicksPerQuarter * 4) / number;

const kToneMark = 0x40; // @
const kVolumeMark = 0x56; // V
const kRestMark = 0x52; // R
const kHigher = 0x3e; // >
const kLower = 0x3c; // <
const kSharp = 0x2b; // +
const kDot = 0x2e; // .
const kZero = 0x30;

// What lengthAt() gives besides a length's ticks.
const kNotALength = -1; // the word does not end as a length does
const kUnwritten = -2; // a length that ray2mml never writes

function isDigit(code) {
  return code >= 0x30 && code <= 0x39;
}

// The length that ends a note or a rest, text[at] to text[end - 1]: the
// number n of a 1/n note (none for a quarter) and a dot, which adds half,
// or none. Gives its ticks, kUnwritten or kNotALength. Notes and rests
// are most of a song, so they are read a character code at a time.
function lengthAt(text, at, end) {
  let digits = at;
  while (digits < end && isDigit(text.charCodeAt(digits))) digits += 1;
  const dot = digits < end && text.charCodeAt(digits) === kDot;
  if (digits + (dot ? 1 : 0) !== end) return kNotALength;
  let number = 4;
  if (digits > at) {
    // A number ray2mml writes has at most two digits and no leading 0.
    if (digits - at > 2 || text.charCodeAt(at) === kZero) return kUnwritten;
    number = text.charCodeAt(at) - kZero;
    if (digits - at === 2) number = number * 10 + text.charCodeAt(at + 1) - kZero;
  }
  const ticks = number < kNoteTicks.length ? kNoteTicks[number] : 0;
  if (ticks === 0) return kUnwritten;
  return dot ? ticks + ticks / 2 : ticks;
}

// A note's word, text[at] to text[end - 1]: octave marks ("<" down, ">"
// up), a name from A to G, a sharp "+" or none, and a length. Gives the
// octaves it moves, its semitone and its ticks (as lengthAt() gives them)
// in `note`, or false when the word is not a note's.
function noteAt(text, at, end, note) {
  let marks = 0;
  let code = 0;
  for (; at < end; at += 1) {
    code = text.charCodeAt(at);
    if (code === kHigher) marks += 1;
    else if (code === kLower) marks -= 1;
    else break;
  }
  const semitone = at < end && code < 128 ? kSemitoneOfCode[code] : -1;
  if (semitone < 0) return false;
  at += 1;
  const sharp = at < end && text.charCodeAt(at) === kSharp;
  if (sharp) at += 1;
  const ticks = lengthAt(text, at, end);
  if (ticks === kNotALength) return false;
  note.marks = marks;
  note.semitone = semitone + (sharp ? 1 : 0);
  note.ticks = ticks;
  return true;
}

// Reads the file's two lines: {header: {tempo, volume, tone}, body}, body
// the song's line without its "P:" and ";", or {error}.
export function readMmlHeader(text) {
  const lines = text.split("\r\n");
  if (lines.length !== 2 || !lines.every((line) => line.startsWith("P:") && line.endsWith(";"))) {
    return { error: 'not two lines from "P:" to ";", as ray2mml writes' };
  }
  const header = { tempo: null, volume: null, tone: null };
  for (const word of lines[0].slice(2, -1).split(" ")) {
    if (word === "") continue;
    const match = kHeaderWords[word[0]]?.exec(word);
    if (!match) return { error: `not a word of ray2mml's header: ${word}` };
    header[kHeaderFields[word[0]]] = Number(match[1]);
  }
  if (header.tempo === null) return { error: "the header has no tempo T" };
  return { header, body: lines[1].slice(2, -1) };
}

// Hands the song's events to visit(type, start, ticks, value) in order,
// start and ticks in ticks, value a note's code or a tone's or volume's
// number (ticks undefined for those two; value undefined for a rest).
// Gives null, or {error} at the first word that ray2mml never writes,
// after the events before it.
export function walkMmlEvents(body, visit) {
  let octave = kFirstOctave;
  let start = 0;
  const note = { marks: 0, semitone: 0, ticks: 0 };
  for (let at = 0; at < body.length; ) {
    let end = body.indexOf(" ", at);
    if (end < 0) end = body.length;
    const first = body.charCodeAt(at);
    let match;
    let refusal = null;
    let ticks;
    if (end === at) {
      // Another blank.
    } else if (first === kToneMark && (match = kTone.exec(body.slice(at, end)))) {
      visit("tone", start, undefined, Number(match[1]));
    } else if (first === kVolumeMark && (match = kVolume.exec(body.slice(at, end)))) {
      visit("volume", start, undefined, Number(match[1]));
    } else if (first === kRestMark && (ticks = lengthAt(body, at + 1, end)) !== kNotALength) {
      if (ticks === kUnwritten) {
        refusal = "not a length that ray2mml writes";
      } else {
        visit("rest", start, ticks, undefined);
        start += ticks;
      }
    } else if (noteAt(body, at, end, note)) {
      octave += note.marks;
      const code = (octave - 1) * 12 + note.semitone;
      if (note.ticks === kUnwritten) refusal = "not a length that ray2mml writes";
      else if (code < 0) refusal = "a note below code 0, which ray2mml never writes";
      else if (code > kHighestCode) refusal = `a note above code ${kHighestCode}, which ray2mml never writes`;
      else visit("note", start, note.ticks, code);
      if (note.ticks !== kUnwritten) start += note.ticks;
    } else {
      refusal = "not a word that ray2mml writes";
    }
    if (refusal !== null) return { error: `${refusal}: ${body.slice(at, end)}` };
    at = end + 1;
  }
  return null;
}

// Reads the file's text. Gives {tempo, volume, tone, events} or {error}:
// tempo, volume and tone as the header has them, and the song's events in
// order, each {type, start, ...}, start in ticks:
//   {type: "note", start, ticks, note}   note is the code, MIDI's number
//   {type: "rest", start, ticks}
//   {type: "tone", start, value}   an @n of the song
//   {type: "volume", start, value} a Vn of the song
export function readMmlSong(text) {
  const read = readMmlHeader(text);
  if (read.error) return read;
  const song = { ...read.header, events: [] };
  const failed = walkMmlEvents(read.body, (type, start, ticks, value) => {
    if (type === "note") song.events.push({ type, start, ticks, note: value });
    else if (type === "rest") song.events.push({ type, start, ticks });
    else song.events.push({ type, start, value });
  });
  return failed ?? song;
}

// The notes and rests as Play sounds them: {note, start, duration,
// velocity}, seconds from the start, note null for a rest, velocity the
// volume in force. Empty when the tempo gives no finite lengths (T0, which
// ray2mml writes for a quarter length above 6000).
export function scheduleSong(song) {
  if (!(song.tempo > 0)) return [];
  const secondsPerTick = 60 / (song.tempo * kTicksPerQuarter);
  let velocity = song.volume ?? 100;
  const schedule = [];
  for (const event of song.events) {
    if (event.type === "volume") velocity = event.value;
    if (event.type !== "note" && event.type !== "rest") continue;
    schedule.push({
      note: event.type === "note" ? event.note : null,
      start: event.start * secondsPerTick,
      duration: event.ticks * secondsPerTick,
      velocity,
    });
  }
  return schedule;
}
