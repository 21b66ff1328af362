// The zip of a folder's songs: every converted song's MML file under its
// path, and a midi/ folder with the MIDI files of those that MIDI holds.
// The MIDI file is made with the conversion, so that the zip only packs;
// it stores the files as they are, which is what makes it quick.

import { zipSync } from "fflate";

import { midiFileOfMml } from "./midi_file.js";

// The MIDI file of an MML file's bytes, its track named title as the
// page's single MIDI file is, or null when MIDI cannot hold the song.
export function midiOfMml(mml, title) {
  return midiFileOfMml(new TextDecoder("latin1").decode(mml), title);
}

// entries: [{zipName, result: {mml, midi}}]. Gives the zip's bytes.
export function zipOfSongs(entries) {
  const files = {};
  for (const { zipName, result } of entries) {
    files[zipName] = result.mml;
    if (result.midi !== null) files[`midi/${zipName.replace(/\.mml$/, ".mid")}`] = result.midi;
  }
  return zipSync(files, { level: 0 });
}
