// The modules that Play, the page's MIDI file and the tools share: the
// pitch of every note read back from the MML, and the MIDI file's opening
// events. Runs under any node from 18 on: node web/tests/shared_modules_test.js

import assert from "node:assert/strict";
import { test } from "node:test";

import { midiFileOf, midiFileWithBeats, midiRefusal } from "../src/midi_file.js";
import { readMmlSong } from "../src/mml_song.js";

function mml(songLine, tempo = 125) {
  return `P:T${tempo} V100 @3;\r\nP:${songLine};`;
}

function notesOf(songLine) {
  const song = readMmlSong(mml(songLine));
  if (song.error) return song.error;
  return song.events.filter((event) => event.type === "note").map((event) => event.note);
}

test("a note sounds at its code, (octave - 1) * 12 + semitone, from octave 4", () => {
  const cases = [
    ["C ", [36]], // no mark: octave 4
    [">>C ", [60]], // o6c, middle C
    [">>C+ D+ F+ G+ A+ ", [61, 63, 66, 68, 70]], // sharps
    [">>C <B >>C <<<G ", [60, 59, 72, 43]], // each mark from the note before
    ["R >>C R8 @5 V80 D ", [60, 62]], // rests and changes keep the octave
    ["<<<C ", [0]], // o1c, the lowest code
    [">>>>>>>G ", [127]], // o11g, the highest
    [">>>>>>>G+ ", "a note above code 127, which ray2mml never writes: >>>>>>>G+"],
    ["<<<<B ", "a note below code 0, which ray2mml never writes: <<<<B"],
  ];
  for (const [songLine, expected] of cases) {
    assert.deepEqual(notesOf(songLine), expected, songLine);
  }
});

// The bytes of a file's first track up to its first note.
function openingOf(file) {
  const track = file.indexOf(0x4d, 14); // "MTrk"
  const body = file.subarray(track + 8);
  return Array.from(body.subarray(0, body.indexOf(0x90)));
}

test("the track opens with its name in UTF-8, 4/4, the tempo, the tone and the volume", () => {
  const song = readMmlSong("P:T125 V300 @-5;\r\nP:>>C ;");
  const file = midiFileOf(song, "朝");
  assert.deepEqual(Array.from(file.subarray(0, 14)),
    [0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0]); // format 0, 480 ticks
  assert.deepEqual(openingOf(file), [
    0, 0xff, 0x03, 3, 0xe6, 0x9c, 0x9d, // track name
    0, 0xff, 0x58, 4, 4, 2, 24, 8, // 4/4
    0, 0xff, 0x51, 3, 0x07, 0x53, 0x00, // 480,000 µs a quarter
    0, 0xc0, 0, // @-5 held to 0
    0, 0xb0, 7, 127, // V300 held to 127
    0,
  ]);
});

test("a tempo outside 4 to 255 gets no file", () => {
  for (const [tempo, refused] of [[3, true], [4, false], [255, false], [256, true]]) {
    const song = readMmlSong(mml(">>C ", tempo));
    assert.equal(midiRefusal(song) !== null, refused, `T${tempo}`);
    assert.equal(midiFileOf(song, "SONG") === null, refused, `T${tempo}`);
  }
});

test("the beat track has a quarter on every beat to the end of the last bar", () => {
  // Five quarters and an eighth: two bars.
  const song = readMmlSong(mml(">>C C C C C C8 "));
  const file = midiFileWithBeats(song, "SONG", "beats");
  assert.deepEqual(Array.from(file.subarray(8, 12)), [0, 1, 0, 2]); // format 1, 2 tracks
  const beatOns = file.filter((byte, i) => byte === 0x91 && file[i + 1] === 60).length;
  assert.equal(beatOns, 8);
});
