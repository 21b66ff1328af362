// The page: a song chosen or dropped starts a conversion in the terminal;
// its MML file, a MIDI file of the same song (and the ".asc" copy of a
// "*.ray" song) are offered for download, and the MML can be played.
//
// window.ray2mml holds what a test looks at: the terminal, the exit status
// of the last run (null while one runs) and the notes of the last playback.

import { startConversion } from "./conversion_run.js";
import { midiFileOf, midiRefusal } from "./midi_file.js";
import { readMmlSong, scheduleSong } from "./mml_song.js";
import { createRunConsole } from "./page_terminal.js";
import { fitTerminal, kTerminalFont } from "./terminal_fit.js";
import { playSchedule } from "./playback.js";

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

let terminal = null;
let runConsole = null;
let schedule = null;
let stopPlayback = null;

// ------------------------------------------------------------- Keys
function keysWanted(wanted) {
  for (const button of keyButtons) button.disabled = !wanted;
}

function typeFromButton(text) {
  runConsole?.type(text);
  terminal.focus();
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
  const lines = [];
  let written = false;
  for (const [name, bytes] of Object.entries(files)) {
    if (name.endsWith(".mml") && status === 0) {
      offer(mmlLink, name, bytes);
      lines.push(...offerPlayAndMidi(name, new TextDecoder("latin1").decode(bytes)));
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
  const thisRun = createRunConsole(terminal);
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

function listenForSongs() {
  songInput.addEventListener("change", () => {
    const file = songInput.files[0];
    songInput.value = ""; // so that the same song can be chosen again
    if (file) convert(file);
  });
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
    const file = event.dataTransfer.files[0];
    if (file) convert(file);
  });
}

// ------------------------------------------------------------- Play
function stopPlaying() {
  if (stopPlayback) stopPlayback();
  stopPlayback = null;
  playButton.textContent = "Play 再生";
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
  window.ray2mml = { terminal, exitStatus: null, lastPlayback: [] };
}

start();
