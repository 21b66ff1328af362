// The zip of a folder's songs: every converted song's MML file under its
// path, and a midi/ folder with the MIDI files of those that MIDI holds.
// The MIDI file is made with the conversion, so that the zip only packs;
// it stores the files as they are, and a table's first zip is written as
// its rows come in, which is what makes it quick.

import { Zip, ZipPassThrough, zipSync } from "fflate";

import { joinedBytes } from "./joined_bytes.js";
import { midiFileOfMml } from "./midi_file.js";

// The MIDI file of an MML file's bytes, its track named title as the
// page's single MIDI file is, or null when MIDI cannot hold the song.
export function midiOfMml(mml, title) {
  return midiFileOfMml(new TextDecoder("latin1").decode(mml), title);
}

// The files of an entry {zipName, result: {mml, midi}}: [name, bytes].
function filesOf({ zipName, result }) {
  const files = [[zipName, result.mml]];
  if (result.midi !== null) files.push([`midi/${zipName.replace(/\.mml$/, ".mid")}`, result.midi]);
  return files;
}

// A zip written as a folder's rows come in: add(entry) puts in a song's
// files, so that their checksums are worked out then, and the zip needs
// only its directory once the table is complete. Every file is given
// whole, so that each is written out at once.
export function beginSongsZip() {
  const chunks = [];
  const added = [];
  let finished = false;
  const zip = new Zip((error, chunk) => {
    if (error) throw error;
    chunks.push(chunk);
  });
  return {
    add(entry) {
      added.push([entry.zipName, entry.result]);
      for (const [name, bytes] of filesOf(entry)) {
        const file = new ZipPassThrough(name);
        zip.add(file);
        file.push(bytes, true);
      }
    },
    // Whether it holds just these entries, under these names.
    holds(entries) {
      return !finished && entries.length === added.length &&
        entries.every(({ zipName, result }, i) => added[i][0] === zipName && added[i][1] === result);
    },
    finish() {
      finished = true;
      zip.end();
      return joinedBytes(chunks);
    },
  };
}

// entries: [{zipName, result: {mml, midi}}]. Gives the zip's bytes: those
// of soFar (from beginSongsZip) when it holds just these entries.
export function zipOfSongs(entries, soFar = null) {
  if (soFar?.holds(entries)) return soFar.finish();
  const files = {};
  for (const entry of entries) {
    for (const [name, bytes] of filesOf(entry)) files[name] = bytes;
  }
  return zipSync(files, { level: 0 });
}
