// The zip of a folder's songs: every converted song's MML file under its
// path, and a midi/ folder with the MIDI files of those that MIDI holds.

import { zipSync } from "fflate";

import { midiFileOf } from "./midi_file.js";
import { readMmlSong } from "./mml_song.js";

// entries: [{zipName, result: {mml}}]. Gives the zip's bytes.
export function zipOfSongs(entries) {
  const files = {};
  for (const entry of entries) {
    const mml = entry.result.mml;
    files[entry.zipName] = mml;
    const song = readMmlSong(new TextDecoder("latin1").decode(mml));
    if (song.error) continue;
    const midi = midiFileOf(song);
    if (midi !== null) files[`midi/${entry.zipName.replace(/\.mml$/, ".mid")}`] = midi;
  }
  return zipSync(files);
}
