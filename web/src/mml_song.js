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
const kSemitones = { C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11 };
const kLengths = ["1", "2", "4", "8", "16", "32"];

const kTempo = /^T(\d+)$/;
const kVolume = /^V(-?\d+)$/;
const kTone = /^@(-?\d+)$/;
const kNote = /^([<>]*)([A-G])(\+?)(\d*)(\.?)$/;
const kRest = /^R(\d*)(\.?)$/;

// Ticks of a written length: n is a 1/n note, no number a quarter, and a
// dot adds half. Null for a length ray2mml never writes.
function lengthTicks(number, dot) {
  const written = number === "" ? "4" : number;
  if (!kLengths.includes(written)) return null;
  const ticks = (kTicksPerQuarter * 4) / Number(written);
  return dot ? ticks * 1.5 : ticks;
}

// The words of the two lines, without their "P:" and ";".
function linesOf(text) {
  const lines = text.split("\r\n");
  if (lines.length !== 2) return null;
  const words = [];
  for (const line of lines) {
    if (!line.startsWith("P:") || !line.endsWith(";")) return null;
    words.push(line.slice(2, -1).split(" ").filter((word) => word !== ""));
  }
  return words;
}

// Reads the file's text. Gives {tempo, volume, tone, events} or {error}:
// tempo, volume and tone as the header has them, and the song's events in
// order, each {type, start, ...}, start in ticks:
//   {type: "note", start, ticks, note}   note is the code, MIDI's number
//   {type: "rest", start, ticks}
//   {type: "tone", start, value}   an @n of the song
//   {type: "volume", start, value} a Vn of the song
export function readMmlSong(text) {
  const lines = linesOf(text);
  if (lines === null) return { error: 'not two lines from "P:" to ";", as ray2mml writes' };
  const [headerWords, songWords] = lines;
  const song = { tempo: null, volume: null, tone: null, events: [] };
  for (const word of headerWords) {
    let match;
    if ((match = kTempo.exec(word))) song.tempo = Number(match[1]);
    else if ((match = kVolume.exec(word))) song.volume = Number(match[1]);
    else if ((match = kTone.exec(word))) song.tone = Number(match[1]);
    else return { error: `not a word of ray2mml's header: ${word}` };
  }
  if (song.tempo === null) return { error: "the header has no tempo T" };

  let octave = kFirstOctave;
  let start = 0;
  for (const word of songWords) {
    let match;
    if ((match = kTone.exec(word))) {
      song.events.push({ type: "tone", start, value: Number(match[1]) });
    } else if ((match = kVolume.exec(word))) {
      song.events.push({ type: "volume", start, value: Number(match[1]) });
    } else if ((match = kRest.exec(word))) {
      const ticks = lengthTicks(match[1], match[2] === ".");
      if (ticks === null) return { error: `not a length that ray2mml writes: ${word}` };
      song.events.push({ type: "rest", start, ticks });
      start += ticks;
    } else if ((match = kNote.exec(word))) {
      const [, marks, name, sharp, number, dot] = match;
      const ticks = lengthTicks(number, dot === ".");
      if (ticks === null) return { error: `not a length that ray2mml writes: ${word}` };
      for (const mark of marks) octave += mark === ">" ? 1 : -1;
      const code = (octave - 1) * 12 + kSemitones[name] + (sharp ? 1 : 0);
      if (code < 0) return { error: `a note below code 0, which ray2mml never writes: ${word}` };
      if (code > kHighestCode) {
        return { error: `a note above code ${kHighestCode}, which ray2mml never writes: ${word}` };
      }
      song.events.push({ type: "note", start, ticks, note: code });
      start += ticks;
    } else {
      return { error: `not a word that ray2mml writes: ${word}` };
    }
  }
  return song;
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
