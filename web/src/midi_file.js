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

import { kTicksPerQuarter } from "./mml_song.js";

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

// A number in MIDI's variable length: seven bits a byte, highest first,
// every byte but the last with its top bit set.
function variableLength(value) {
  const bytes = [value & 0x7f];
  for (let rest = value >>> 7; rest > 0; rest >>>= 7) bytes.unshift((rest & 0x7f) | 0x80);
  return bytes;
}

function bigEndian(value, size) {
  const bytes = [];
  for (let i = size - 1; i >= 0; i--) bytes.push((value >>> (8 * i)) & 0xff);
  return bytes;
}

function chunk(type, body) {
  return [...Array.from(type, (c) => c.charCodeAt(0)), ...bigEndian(body.length, 4), ...body];
}

function metaEvent(type, data) {
  return [kMeta, type, ...variableLength(data.length), ...data];
}

// A track chunk of [tick, bytes] pairs, in the order they sound, ended at
// the tick given.
function trackChunk(timed, end) {
  const track = [];
  let now = 0;
  for (const [tick, bytes] of [...timed, [end, metaEvent(kEndOfTrack, [])]]) {
    track.push(...variableLength(tick - now), ...bytes);
    now = tick;
  }
  return chunk("MTrk", track);
}

function headerChunk(format, tracks) {
  return chunk("MThd", [...bigEndian(format, 2), ...bigEndian(tracks, 2),
    ...bigEndian(kTicksPerQuarter, 2)]);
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

// The song's own track: its name, metre and tempo, then its events. Gives
// the track and the tick where the song ends, after its last rest too.
function songTrack(song, title) {
  const timed = [];
  timed.push([0, metaEvent(kTrackName, Array.from(new TextEncoder().encode(title)))]);
  timed.push([0, metaEvent(kTimeSignature, kFourFour)]);
  timed.push([0, metaEvent(kSetTempo, bigEndian(Math.round(60000000 / song.tempo), 3))]);
  if (song.tone !== null) timed.push([0, [kProgramChange, heldToMidi(song.tone)]]);
  if (song.volume !== null) {
    timed.push([0, [kControlChange, kChannelVolume, heldToMidi(song.volume)]]);
  }
  let end = 0;
  for (const event of song.events) {
    if (event.type === "tone") {
      timed.push([event.start, [kProgramChange, heldToMidi(event.value)]]);
    } else if (event.type === "volume") {
      timed.push([event.start, [kControlChange, kChannelVolume, heldToMidi(event.value)]]);
    } else if (event.type === "note") {
      timed.push([event.start, [kNoteOn, event.note, kVelocity]]);
      timed.push([event.start + event.ticks, [kNoteOff, event.note, 0]]);
    }
    if (event.ticks !== undefined) end = event.start + event.ticks;
  }
  return { track: trackChunk(timed, end), end };
}

// A quarter note on every beat from the start to the end of the bar in
// which the song ends.
function beatTrack(end, name) {
  const bar = kBeatsPerBar * kTicksPerQuarter;
  const last = Math.max(1, Math.ceil(end / bar)) * bar;
  const timed = [[0, metaEvent(kTrackName, Array.from(name, (c) => c.charCodeAt(0)))]];
  for (let tick = 0; tick < last; tick += kTicksPerQuarter) {
    timed.push([tick, [kNoteOn | kBeatChannel, kBeatNote, kVelocity]]);
    timed.push([tick + kTicksPerQuarter, [kNoteOff | kBeatChannel, kBeatNote, 0]]);
  }
  return trackChunk(timed, last);
}

// The file's bytes, its track named title, or null when midiRefusal() has
// a reason.
export function midiFileOf(song, title) {
  if (midiRefusal(song) !== null) return null;
  const { track } = songTrack(song, title);
  return new Uint8Array([...headerChunk(0, 1), ...track]);
}

// The file with the beat track beside the song's, as format 1; the beat
// track is named beatName, by which the notation program's score tells it.
export function midiFileWithBeats(song, title, beatName) {
  if (midiRefusal(song) !== null) return null;
  const { track, end } = songTrack(song, title);
  return new Uint8Array([...headerChunk(1, 2), ...track, ...beatTrack(end, beatName)]);
}
