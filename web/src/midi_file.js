// A Standard MIDI File of a song that readMmlSong read: format 0, one
// track on channel 1, kTicksPerQuarter ticks to a quarter. The tempo is
// the header's T, every note and rest keeps its length, the initial tone
// and every @n become program changes and the initial volume and every Vn
// the channel volume (controller 7), each held to 0 to 127. Tone numbers
// are the sequencer's own, so the General MIDI instrument of the same
// number only stands in for a tone.

import { kTicksPerQuarter } from "./mml_song.js";

const kHighestNote = 127;
// T4 is the slowest tempo whose quarter, 15,000,000 microseconds, fits the
// three bytes of a tempo event; T255 is the fastest a one-byte tempo holds.
const kLowestTempo = 4;
const kHighestTempo = 255;
const kVelocity = 100;
const kNoteOn = 0x90;
const kNoteOff = 0x80;
const kProgramChange = 0xc0;
const kControlChange = 0xb0;
const kChannelVolume = 7;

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

// Why a song gets no MIDI file, in English and in Japanese; null when it
// gets one.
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
  const position = song.events.findIndex(
    (event) => event.type === "note" && event.note > kHighestNote,
  );
  if (position >= 0) {
    const { code, note } = song.events[position];
    return {
      english:
        `note code ${code} sounds as MIDI note ${note}, above MIDI's highest, ` +
        `${kHighestNote}; a song for MIDI has codes up to ${kHighestNote - (note - code)}`,
      japanese:
        `ノート${code}はMIDIで${note}になり、最高の${kHighestNote}を超えます。` +
        `MIDIにできるのは${kHighestNote - (note - code)}までです`,
    };
  }
  return null;
}

// The file's bytes, or null when midiRefusal() has a reason.
export function midiFileOf(song) {
  if (midiRefusal(song) !== null) return null;
  const timed = []; // [tick, bytes], in the order they sound
  const tempo = Math.round(60000000 / song.tempo);
  timed.push([0, [0xff, 0x51, 0x03, ...bigEndian(tempo, 3)]]);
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
  // The end of the track comes after the last rest too.
  timed.push([end, [0xff, 0x2f, 0x00]]);

  const track = [];
  let now = 0;
  for (const [tick, bytes] of timed) {
    track.push(...variableLength(tick - now), ...bytes);
    now = tick;
  }
  const header = [...bigEndian(0, 2), ...bigEndian(1, 2), ...bigEndian(kTicksPerQuarter, 2)];
  return new Uint8Array([...chunk("MThd", header), ...chunk("MTrk", track)]);
}
