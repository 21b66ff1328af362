// The page: a song chosen or dropped starts a conversion in the terminal;
// its MML file (and the ".asc" copy of a "*.ray" song) are offered for
// download, and the MML can be played.
//
// window.ray2mml holds what a test looks at: the terminal, the exit status
// of the last run (null while one runs) and the notes of the last playback.

import { startConversion } from "./conversion_run.js";
import { createRunConsole } from "./page_terminal.js";
import { playSchedule } from "./playback.js";
import { scheduleMml } from "./mml_schedule.js";

const terminal = new globalThis.Terminal({
  cols: 80,
  rows: 24,
  scrollback: 5000,
  fontFamily: '"Noto Sans Mono CJK JP", "IPAGothic", "MS Gothic", "Osaka-Mono", monospace',
  fontSize: 15,
});
terminal.open(document.getElementById("terminal"));

const page = {
  terminal,
  exitStatus: null,
  lastPlayback: [],
};
window.ray2mml = page;

const mmlLink = document.getElementById("mml");
const ascLink = document.getElementById("asc");
const playButton = document.getElementById("play");
const notice = document.getElementById("notice");

let runConsole = null;
let mmlText = null;
let stopPlayback = null;

// ------------------------------------------------------------- Keys
terminal.onData((data) => runConsole?.type(data));
document.getElementById("space-key").addEventListener("click", () => {
  runConsole?.type(" ");
  terminal.focus();
});
document.getElementById("return-key").addEventListener("click", () => {
  runConsole?.type("\r");
  terminal.focus();
});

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
  offer(mmlLink, null);
  offer(ascLink, null);
  mmlText = null;
  stopPlaying();
  playButton.disabled = true;
}

function showResults({ status, files }) {
  page.exitStatus = status;
  runConsole = null;
  for (const [name, bytes] of Object.entries(files)) {
    if (name.endsWith(".mml") && status === 0) {
      offer(mmlLink, name, bytes);
      mmlText = new TextDecoder("latin1").decode(bytes);
      playButton.disabled = false;
    } else if (name.endsWith(".asc")) {
      offer(ascLink, name, bytes);
    }
  }
}

// ------------------------------------------------------------- Songs
let songsChosen = 0;

async function convert(file) {
  const chosen = ++songsChosen;
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (chosen !== songsChosen) return; // a later song came while this one was read
  runConsole?.abandon();
  clearResults();
  notice.textContent = "";
  page.exitStatus = null;
  terminal.reset();
  terminal.focus();
  const thisRun = createRunConsole(terminal);
  runConsole = thisRun;
  const placed = await startConversion({ name: file.name, bytes }, thisRun, (result) => {
    if (runConsole === thisRun) showResults(result);
  });
  if (!placed && runConsole === thisRun) {
    runConsole = null;
    notice.textContent =
      `"${file.name}" is a name the page keeps for itself: rename the song. ` +
      "この名前はページが使っているので、曲の名前を変えてください。";
  }
}

const songInput = document.getElementById("song");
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

// ------------------------------------------------------------- Play
function stopPlaying() {
  if (stopPlayback) stopPlayback();
  stopPlayback = null;
  playButton.textContent = "Play 再生";
}

playButton.addEventListener("click", () => {
  if (stopPlayback) {
    stopPlaying();
    return;
  }
  if (mmlText === null) return;
  const events = scheduleMml(mmlText);
  page.lastPlayback = events.map(({ note, start, duration }) => ({ note, start, duration }));
  stopPlayback = playSchedule(events, stopPlaying);
  playButton.textContent = "Stop 停止";
});
