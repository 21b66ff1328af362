// The page: a song chosen or dropped starts a conversion in the terminal;
// its MML file, a MIDI file of the same song (and the ".asc" copy of a
// "*.ray" song) are offered for download, the MML is shown as text and as
// a piano roll, and can be played. Several songs, or a folder, fill the
// table #batch instead, with a zip of them all.
//
// window.ray2mml holds what a test looks at: the terminal, the exit status
// of the last run (null while one runs), the notes of the last playback,
// the playhead in seconds during Play, whether the table is complete and
// how long its zip took to make.

import { startConversion } from "./conversion_run.js";
import { midiFileOf, midiRefusal } from "./midi_file.js";
import { readMmlSong, scheduleSong } from "./mml_song.js";
import { offerOffline } from "./offline.js";
import { chosenFiles, droppedFiles } from "./dropped_files.js";
import { createRunConsole } from "./page_terminal.js";
import { drawRoll } from "./piano_roll.js";
import { fitTerminal, kTerminalFont } from "./terminal_fit.js";
import { playSchedule } from "./playback.js";
import { createBatch } from "./song_batch.js";
import { zipOfSongs } from "./songs_zip.js";

const kGreeting =
  "曲を選ぶか、このページに落としてください。\r\n" +
  "Choose a song, or drop it onto the page.\r\n";

const terminalBox = document.getElementById("terminal");
const songInput = document.getElementById("song");
const songName = document.getElementById("song-name");
const keyButtons = [document.getElementById("space-key"), document.getElementById("return-key")];
const results = document.getElementById("results");
const mmlLink = document.getElementById("mml");
const midiLink = document.getElementById("midi");
const ascLink = document.getElementById("asc");
const playButton = document.getElementById("play");
const notice = document.getElementById("notice");
const folderInput = document.getElementById("folder");
const lengthBox = document.getElementById("length");
const lengthEntry = document.getElementById("length-entry");
const lengthOk = document.getElementById("length-ok");
const songView = document.getElementById("song-view");
const mmlTextBox = document.getElementById("mml-text");
const copyButton = document.getElementById("copy-mml");
const roll = document.getElementById("roll");
const batchTable = document.getElementById("batch");
const batchProgress = document.getElementById("batch-progress");
const downloadAll = document.getElementById("download-all");

let terminal = null;
let runConsole = null;
let schedule = null;
let stopPlayback = null;
let batch = null;

// ------------------------------------------------------------- Keys
function keysWanted(wanted) {
  for (const button of keyButtons) button.disabled = !wanted;
}

function typeFromButton(text) {
  runConsole?.type(text);
  terminal.focus();
}

// ------------------------------------------------------------- Length entry
// A phone's keyboard comes up for an input, not for the terminal.
const touch = window.matchMedia("(pointer: coarse)");

function lengthWanted(wanted) {
  if (lengthBox.hidden !== wanted) return;
  lengthBox.hidden = !wanted;
  if (wanted && touch.matches) lengthEntry.focus({ preventScroll: true });
}

function listenForLength() {
  const enter = () => {
    runConsole?.type(lengthEntry.value + "\r");
    lengthEntry.value = "";
  };
  lengthOk.addEventListener("click", enter);
  lengthEntry.addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    enter();
  });
}

// ------------------------------------------------------------- The song seen
function showSong(text) {
  songView.hidden = false;
  mmlTextBox.textContent = text;
  drawRoll(roll, schedule ?? [], null);
}

function hideSong() {
  songView.hidden = true;
  mmlTextBox.textContent = "";
}

function listenForCopy() {
  copyButton.addEventListener("click", async () => {
    try {
      await navigator.clipboard.writeText(mmlTextBox.textContent);
    } catch {
      // Outside a secure context: the selection is copied instead.
      const range = document.createRange();
      range.selectNodeContents(mmlTextBox);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      document.execCommand("copy");
    }
  });
}

// ------------------------------------------------------------- Results
function offer(link, name, bytes) {
  if (link.href) URL.revokeObjectURL(link.href);
  if (name === null) {
    link.removeAttribute("href");
    link.removeAttribute("download");
    link.hidden = true;
    return;
  }
  link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  link.download = name;
  link.querySelector(".name").textContent = name;
  link.hidden = false;
}

function clearResults() {
  for (const link of [mmlLink, midiLink, ascLink]) offer(link, null);
  schedule = null;
  stopPlaying();
  playButton.disabled = true;
  notice.textContent = "";
  hideSong();
}

function say(lines) {
  notice.textContent = lines.join("\n");
}

// Play and the MIDI file of the written MML; gives what the notice says
// when the MML cannot be read back or MIDI cannot hold the song.
function offerPlayAndMidi(mmlName, mmlText) {
  const song = readMmlSong(mmlText);
  if (song.error) return [`The MML file cannot be read back: ${song.error}.`];
  schedule = scheduleSong(song);
  playButton.disabled = false;
  const refusal = midiRefusal(song);
  if (refusal !== null) {
    return [
      `No MIDI file: ${refusal.english}. The MML file is as the tool wrote it.`,
      `MIDIファイルは作れません：${refusal.japanese}。MMLファイルはそのまま使えます。`,
    ];
  }
  const base = mmlName.replace(/\.mml$/, "");
  offer(midiLink, `${base}.mid`, midiFileOf(song, base));
  return [];
}

function showResults({ status, files, errors }) {
  window.ray2mml.exitStatus = status;
  runConsole = null;
  keysWanted(false);
  lengthWanted(false);
  const lines = [];
  let written = false;
  for (const [name, bytes] of Object.entries(files)) {
    if (name.endsWith(".mml") && status === 0) {
      offer(mmlLink, name, bytes);
      const text = new TextDecoder("latin1").decode(bytes);
      lines.push(...offerPlayAndMidi(name, text));
      showSong(text);
      written = true;
    } else if (name.endsWith(".asc")) {
      offer(ascLink, name, bytes);
    }
  }
  if (status !== 0) {
    lines.push(
      `The song was not converted: the tool stopped with status ${status}, ` +
        "for the reason it gives in the terminal.",
      `曲は変換されませんでした（終了ステータス ${status}）。理由はターミナルに出ています。`,
    );
  }
  say(lines.concat(errors));
  // Into view without the focus, which stays in the terminal: a Return
  // typed again must not follow the link.
  if (written) results.scrollIntoView({ block: "nearest" });
}

// ------------------------------------------------------------- Songs
let songsChosen = 0;

async function convert(file) {
  const chosen = ++songsChosen;
  songName.textContent = file.name;
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (chosen !== songsChosen) return; // a later song came while this one was read
  runConsole?.abandon();
  clearResults();
  window.ray2mml.exitStatus = null;
  terminal.reset();
  terminal.focus();
  const thisRun = createRunConsole(terminal, (wanted) => {
    if (runConsole === thisRun) lengthWanted(wanted);
  });
  runConsole = thisRun;
  keysWanted(true);
  const placed = await startConversion({ name: file.name, bytes }, thisRun, (result) => {
    if (runConsole === thisRun) showResults(result);
  });
  if (!placed && runConsole === thisRun) {
    runConsole = null;
    keysWanted(false);
    say([
      `"${file.name}" is a name the page keeps for itself: rename the song.`,
      "この名前はページが使っているので、曲の名前を変えてください。",
    ]);
  }
}

// ------------------------------------------------------------- Many songs
function offerZip(entries, zipName, zipSoFar) {
  const began = performance.now();
  const zip = zipOfSongs(entries, zipSoFar);
  window.ray2mml.zipMilliseconds = performance.now() - began;
  if (downloadAll.href) URL.revokeObjectURL(downloadAll.href);
  downloadAll.href = URL.createObjectURL(new Blob([zip], { type: "application/zip" }));
  downloadAll.download = zipName;
  downloadAll.querySelector(".name").textContent = zipName;
  downloadAll.hidden = false;
}

function showFromTable(entry) {
  stopPlaying();
  const text = new TextDecoder("latin1").decode(entry.result.mml);
  const song = readMmlSong(text);
  schedule = song.error ? null : scheduleSong(song);
  playButton.disabled = schedule === null;
  showSong(text);
  songView.scrollIntoView({ block: "nearest" });
}

let tableToBeSeen = false;

function convertMany({ files, folder }) {
  const zipName = folder ? `${folder}.zip` : "ray2mml-songs.zip";
  window.ray2mml.batchComplete = false;
  downloadAll.hidden = true;
  downloadAll.removeAttribute("href");
  batch ??= createBatch(batchTable, batchProgress, {
    onComplete: (entries, zipSoFar) => {
      offerZip(entries, batch.zipName, zipSoFar);
      // The table lies below the terminal, out of sight on a phone: once
      // a folder's table is whole, bring it up (not after a row's change).
      // In the next frame, which lays the table out anyway.
      if (tableToBeSeen) requestAnimationFrame(() => batchProgress.scrollIntoView({ block: "start" }));
      tableToBeSeen = false;
      window.ray2mml.batchComplete = true;
    },
    onShow: showFromTable,
  });
  batch.zipName = zipName;
  tableToBeSeen = true;
  batch.run(files);
}

function convertChosen(chosen) {
  if (chosen.files.length === 1) convert(chosen.files[0].file);
  else if (chosen.files.length > 1) convertMany(chosen);
}

function listenForSongs() {
  for (const input of [songInput, folderInput]) {
    input.addEventListener("change", () => {
      const chosen = chosenFiles(input.files);
      input.value = ""; // so that the same songs can be chosen again
      convertChosen(chosen);
    });
  }
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", (event) => {
    if (event.relatedTarget === null) document.body.classList.remove("dragging");
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    document.body.classList.remove("dragging");
    droppedFiles(event.dataTransfer).then(convertChosen);
  });
}

// ------------------------------------------------------------- Play
function stopPlaying() {
  if (stopPlayback) stopPlayback();
  stopPlayback = null;
  playButton.textContent = "Play 再生";
  window.ray2mml.playhead = null;
  if (!songView.hidden) drawRoll(roll, schedule ?? [], null);
}

// The playhead follows the clock from the start of Play; the sound begins
// after the same lead-in that playSchedule waits.
const kLeadInSeconds = 0.05;

function followPlayhead(began, playing) {
  if (stopPlayback !== playing) return;
  const at = Math.max(0, (performance.now() - began) / 1000 - kLeadInSeconds);
  window.ray2mml.playhead = at;
  drawRoll(roll, schedule ?? [], at);
  requestAnimationFrame(() => followPlayhead(began, playing));
}

function listenForPlay() {
  playButton.addEventListener("click", () => {
    if (stopPlayback) {
      stopPlaying();
      return;
    }
    if (schedule === null) return;
    window.ray2mml.lastPlayback = schedule.map(({ note, start, duration }) => ({
      note,
      start,
      duration,
    }));
    stopPlayback = playSchedule(schedule, stopPlaying);
    playButton.textContent = "Stop 停止";
    followPlayhead(performance.now(), stopPlayback);
  });
}

// ------------------------------------------------------------- Start
// The terminal measures its cells when it opens, so its font is loaded
// first. Should it fail to load, the system's fonts stand in.
async function start() {
  try {
    await document.fonts.load(`15px ${kTerminalFont}`, "曲");
  } catch {
    // the fallback fonts of kTerminalFont do
  }
  terminal = new globalThis.Terminal({
    cols: 80,
    rows: 24,
    scrollback: 5000,
    fontFamily: kTerminalFont,
    fontSize: 15,
  });
  terminal.open(terminalBox);
  fitTerminal(terminal, terminalBox);
  window.addEventListener("resize", () => fitTerminal(terminal, terminalBox));
  terminal.write(kGreeting);
  terminal.onData((data) => runConsole?.type(data));
  keyButtons[0].addEventListener("click", () => typeFromButton(" "));
  keyButtons[1].addEventListener("click", () => typeFromButton("\r"));
  listenForSongs();
  listenForPlay();
  listenForLength();
  listenForCopy();
  window.addEventListener("resize", () => {
    if (!songView.hidden) drawRoll(roll, schedule ?? [], window.ray2mml.playhead);
  });
  window.ray2mml = {
    terminal,
    exitStatus: null,
    lastPlayback: [],
    playhead: null,
    batchComplete: false,
    zipMilliseconds: null,
  };
  offerOffline();
}

start();
