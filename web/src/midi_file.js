// A Standard MIDI File of a song that readMmlSong read: format 0, one
// track on channel 1, kTicksPerQuarter ticks to a quarter. The track is
// named after the song, in UTF-8, and begins with a 4/4 time signature
// and the header's tempo T. Every note sounds at its code and keeps its
// length, every rest its silence; the initial tone and every @n become
// program changes and the initial volume and every Vn the channel volume
// (controller 7), each held to 0 to 127. Tone numbers are the sequencer's
// own, so the General MIDI instrument of the same number only stands in
// for a tone.
//
// For a notation program the file can carry a second track, a note on
// every beat to the end of the last bar, so that the program takes a
// quarter as the beat however the song's notes fall.

import { kTicksPerQuarter, readMmlHeader, walkMmlEvents } from "./mml_song.js";

// T4 is the slowest tempo whose quarter, 15,000,000 microseconds, fits the
// three bytes of a tempo event; T255 is the fastest a one-byte tempo holds.
const kLowestTempo = 4;
const kHighestTempo = 255;
const kBeatsPerBar = 4;
const kVelocity = 100;
const kNoteOn = 0x90;
const kNoteOff = 0x80;
const kProgramChange = 0xc0;
const kControlChange = 0xb0;
const kChannelVolume = 7;
const kMeta = 0xff;
const kTrackName = 0x03;
const kEndOfTrack = 0x2f;
const kSetTempo = 0x51;
const kTimeSignature = 0x58;
// 4/4: four beats, a quarter (2 to the power 2) each, a click every 24
// MIDI clocks (a quarter), eight 32nds to a quarter.
const kFourFour = [4, 2, 24, 8];
// The beat track: channel 2, middle C.
const kBeatChannel = 1;
const kBeatNote = 60;

function heldToMidi(value) {
  return Math.min(Math.max(value, 0), 127);
}

// The file's bytes as they are written: a buffer that doubles when full,
// so that a song of any length is written in time linear in its events.
function byteWriter(capacity) {
  return { bytes: new Uint8Array(Math.max(capacity, 64)), length: 0 };
}

function room(writer, more) {
  if (writer.length + more <= writer.bytes.length) return;
  let capacity = writer.bytes.length * 2;
  while (capacity < writer.length + more) capacity *= 2;
  const larger = new Uint8Array(capacity);
  larger.set(writer.bytes.subarray(0, writer.length));
  writer.bytes = larger;
}

// One to three bytes: those not given are left out.
function put(writer, first, second, third) {
  room(writer, 3);
  const { bytes } = writer;
  bytes[writer.length++] = first;
  if (second !== undefined) bytes[writer.length++] = second;
  if (third !== undefined) bytes[writer.length++] = third;
}

function putAll(writer, bytes) {
  room(writer, bytes.length);
  writer.bytes.set(bytes, writer.length);
  writer.length += bytes.length;
}

// A number in MIDI's variable length: seven bits a byte, highest first,
// every byte but the last with its top bit set.
function putVariableLength(writer, value) {
  const low = value & 0x7f;
  let rest = value >>> 7;
  if (rest === 0) {
    put(writer, low);
    return;
  }
  const high = [];
  for (; rest > 0; rest >>>= 7) high.push((rest & 0x7f) | 0x80);
  room(writer, high.length + 1);
  for (let i = high.length - 1; i >= 0; i--) writer.bytes[writer.length++] = high[i];
  writer.bytes[writer.length++] = low;
}

function putBigEndian(writer, value, size) {
  room(writer, size);
  for (let i = size - 1; i >= 0; i--) writer.bytes[writer.length++] = (value >>> (8 * i)) & 0xff;
}

// A chunk's type and a length to be filled in by endChunk once its body
// is written; gives where the body begins.
function beginChunk(writer, type) {
  for (const c of type) put(writer, c.charCodeAt(0));
  putBigEndian(writer, 0, 4);
  return writer.length;
}

function endChunk(writer, body) {
  const length = writer.length - body;
  for (let i = 0; i < 4; i++) writer.bytes[body - 4 + i] = (length >>> (8 * (3 - i))) & 0xff;
}

function headerChunk(writer, format, tracks) {
  const body = beginChunk(writer, "MThd");
  putBigEndian(writer, format, 2);
  putBigEndian(writer, tracks, 2);
  putBigEndian(writer, kTicksPerQuarter, 2);
  endChunk(writer, body);
}

// A track chunk written event by event, in the order they sound: each
// event's time is its tick, written as the ticks since the one before.
function beginTrack(writer) {
  return { writer, body: beginChunk(writer, "MTrk"), now: 0 };
}

function at(track, tick) {
  putVariableLength(track.writer, tick - track.now);
  track.now = tick;
}

function metaEvent(track, tick, type, data) {
  at(track, tick);
  put(track.writer, kMeta, type);
  putVariableLength(track.writer, data.length);
  putAll(track.writer, data);
}

function endTrack(track, end) {
  metaEvent(track, end, kEndOfTrack, []);
  endChunk(track.writer, track.body);
}

// Why a song gets no MIDI file, in English and in Japanese; null when it
// gets one. Its notes always fit: the reader takes no code above 127.
export function midiRefusal(song) {
  if (song.tempo < kLowestTempo || song.tempo > kHighestTempo) {
    return {
      english:
        `its tempo T${song.tempo} is outside the ${kLowestTempo} to ${kHighestTempo} ` +
        "that a MIDI file is given; a quarter length from 24 to 1500 gives one",
      japanese:
        `テンポT${song.tempo}が${kLowestTempo}から${kHighestTempo}の外です。` +
        "４分音符の長さを24から1500にすると作れます",
    };
  }
  return null;
}

// The song's own track: its name, metre and tempo, then its events, which
// walk(visit) hands over as walkMmlEvents() does. Gives the tick where the
// song ends, after its last rest too, or null when walk() gave an error.
function songTrack(writer, header, title, walk) {
  const track = beginTrack(writer);
  metaEvent(track, 0, kTrackName, new TextEncoder().encode(title));
  metaEvent(track, 0, kTimeSignature, kFourFour);
  const tempo = Math.round(60000000 / header.tempo);
  metaEvent(track, 0, kSetTempo, [(tempo >>> 16) & 0xff, (tempo >>> 8) & 0xff, tempo & 0xff]);
  const event = (tick, status, first, second) => {
    at(track, tick);
    put(writer, status, first, second);
  };
  if (header.tone !== null) event(0, kProgramChange, heldToMidi(header.tone));
  if (header.volume !== null) event(0, kControlChange, kChannelVolume, heldToMidi(header.volume));
  let end = 0;
  const failed = walk((type, start, ticks, value) => {
    if (type === "tone") {
      event(start, kProgramChange, heldToMidi(value));
    } else if (type === "volume") {
      event(start, kControlChange, kChannelVolume, heldToMidi(value));
    } else if (type === "note") {
      event(start, kNoteOn, value, kVelocity);
      event(start + ticks, kNoteOff, value, 0);
    }
    if (ticks !== undefined) end = start + ticks;
  });
  if (failed) return null;
  endTrack(track, end);
  return end;
}

// The events of a song that readMmlSong read, as walkMmlEvents hands them.
function eventsOf(song) {
  return (visit) => {
    for (const { type, start, ticks, note, value } of song.events) {
      visit(type, start, ticks, type === "note" ? note : value);
    }
    return null;
  };
}

// A quarter note on every beat from the start to the end of the bar in
// which the song ends.
function beatTrack(writer, end, name) {
  const bar = kBeatsPerBar * kTicksPerQuarter;
  const last = Math.max(1, Math.ceil(end / bar)) * bar;
  const track = beginTrack(writer);
  metaEvent(track, 0, kTrackName, Array.from(name, (c) => c.charCodeAt(0)));
  for (let tick = 0; tick < last; tick += kTicksPerQuarter) {
    at(track, tick);
    put(writer, kNoteOn | kBeatChannel, kBeatNote, kVelocity);
    at(track, tick + kTicksPerQuarter);
    put(writer, kNoteOff | kBeatChannel, kBeatNote, 0);
  }
  endTrack(track, last);
}

// Room for most songs' files at once: a note's two events take at most
// ten bytes.
function writerFor(events) {
  return byteWriter(256 + events * 10);
}

// The file's bytes, its track named title, or null when midiRefusal() has
// a reason.
export function midiFileOf(song, title) {
  if (midiRefusal(song) !== null) return null;
  const writer = writerFor(song.events.length);
  headerChunk(writer, 0, 1);
  songTrack(writer, song, title, eventsOf(song));
  return writer.bytes.slice(0, writer.length);
}

// The same file made straight from an MML file's text, with no events
// kept on the way, as the table of many songs wants it: null also when
// readMmlSong() would give an error.
export function midiFileOfMml(text, title) {
  const read = readMmlHeader(text);
  if (read.error || midiRefusal(read.header) !== null) return null;
  // A word of a song takes three bytes of its text or more.
  const writer = writerFor(read.body.length / 3);
  headerChunk(writer, 0, 1);
  if (songTrack(writer, read.header, title, (visit) => walkMmlEvents(read.body, visit)) === null) {
    return null;
  }
  return writer.bytes.slice(0, writer.length);
}

// The file with the beat track beside the song's, as format 1; the beat
// track is named beatName, by which the notation program's score tells it.
export function midiFileWithBeats(song, title, beatName) {
  if (midiRefusal(song) !== null) return null;
  const writer = writerFor(song.events.length);
  headerChunk(writer, 1, 2);
  const end = songTrack(writer, song, title, eventsOf(song));
  beatTrack(writer, end, beatName);
  return writer.bytes.slice(0, writer.length);
}
