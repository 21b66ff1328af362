// Many songs at once: the table #batch, one row per file, each song run
// through the converter with the keys its row asks for (see
// scripted_console.js), and the numbers of the row read from what the
// converter reported. Files that are not songs get rows of their own
// below, with the converter's reason.

import { convertOne, prepareConverter } from "./converter_module.js";
import { refusalIn, reportsIn } from "./report_text.js";
import { createScriptedConsole } from "./scripted_console.js";
import { beginSongsZip } from "./songs_zip.js";
import { midiOfMml } from "./songs_zip.js";

// The ten classes, from the whole note down to "shorter", as the table
// heads them.
export const kClassLabels = ["1", "2.", "2", "4.", "4", "8.", "8", "16.", "16", "<16"];
const kClassTitles = [
  "whole 全音符", "dotted half 符点２分音符", "half ２分音符", "dotted quarter 符点４分音符",
  "quarter ４分音符", "dotted eighth 符点８分音符", "eighth ８分音符",
  "dotted sixteenth 符点１６分音符", "sixteenth １６分音符", "shorter それ以下",
];

// By code point, not by UTF-16 unit, so that a name beyond the BMP sorts
// where its character does.
export function compareCodePoints(first, second) {
  const a = Array.from(first, (c) => c.codePointAt(0));
  const b = Array.from(second, (c) => c.codePointAt(0));
  for (let i = 0; i < Math.min(a.length, b.length); i++) {
    if (a[i] !== b[i]) return a[i] - b[i];
  }
  return a.length - b.length;
}

// One run of a song: the estimate (typed null) or the typed text.
// Gives {kind, report, mmlName, mml, midi, reason}, kind one of "converted",
// "no-estimate" (the estimate is 0 and no length was typed),
// "not-accepted" (the typed text gave no length) and "refused".
export async function runSong(song, typed) {
  const runConsole = createScriptedConsole(typed);
  const { status, files, errors } = await convertOne(song, runConsole);
  const text = runConsole.output();
  const reports = reportsIn(text);
  const mmlName = Object.keys(files).find((name) => name.endsWith(".mml"));
  if (status === 0 && mmlName !== undefined) {
    const mml = files[mmlName];
    const midi = midiOfMml(mml, mmlName.replace(/\.mml$/, ""));
    return { kind: "converted", report: reports[reports.length - 1], mmlName, mml, midi };
  }
  // Only the report of the estimate, and the line asked for again.
  if (reports.length === 1 && status === 2 && text.trimEnd().endsWith("処理を中断しますね")) {
    if (typed === null && reports[0].quarter === 0) return { kind: "no-estimate", report: reports[0] };
    if (typed !== null) return { kind: "not-accepted", report: reports[0] };
  }
  const reason = refusalIn(text, status, song.bytes.length === 0);
  return { kind: "refused", reason, errors };
}

function folderOf(path) {
  const slash = path.lastIndexOf("/");
  return slash < 0 ? "" : path.slice(0, slash + 1);
}

function sameBytes(first, second) {
  if (first.length !== second.length) return false;
  for (let i = 0; i < first.length; i++) if (first[i] !== second[i]) return false;
  return true;
}

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

// The cells of a row, made once and copied for every row. The cells
// that take the most laying out hold their content in a box that is laid
// out only once it comes into view (see page.css), so that a long table
// costs little more than the rows that are seen.
let rowPattern = null;

function patternRow() {
  if (rowPattern !== null) return rowPattern;
  rowPattern = element("tr");
  const quarter = element("input", "quarter");
  quarter.type = "text";
  quarter.inputMode = "numeric";
  quarter.autocomplete = "off";
  const quarterBox = element("div", "seen-box");
  quarterBox.append(quarter);
  const classes = element("div", "classes seen-box");
  for (let i = 0; i < kClassLabels.length; i++) {
    const one = element("span", "class");
    one.title = kClassTitles[i];
    classes.append(one);
  }
  const cell = (className, ...content) => {
    const made = element("td", className);
    made.append(...content);
    return made;
  };
  rowPattern.append(
    element("td", "name"),
    element("td", "events"),
    cell("quarter-cell", quarterBox),
    element("td", "tempo"),
    cell("lengths", classes),
    cell("status-cell", element("div", "status seen-box")),
  );
  return rowPattern;
}

// entry: {path, song: {name, bytes}, row, result, accepted (the typed text
// of the last accepted length, null for the estimate), copyOf, zipName}
function newRow(entry, onChange, onShow) {
  const row = patternRow().cloneNode(true);
  row.dataset.song = entry.path;
  row.querySelector(".name").textContent = entry.path;
  const quarter = row.querySelector(".quarter");
  quarter.setAttribute("aria-label", `quarter length of ${entry.path} ４分音符の長さ`);
  quarter.addEventListener("change", () => onChange(entry, quarter.value));
  // A row shows its song when clicked, or from the keyboard with Enter.
  row.tabIndex = 0;
  const show = (event) => {
    if (event.target === quarter || entry.result?.kind !== "converted") return;
    onShow(entry);
  };
  row.addEventListener("click", show);
  row.addEventListener("keydown", (event) => {
    if (event.key === "Enter") show(event);
  });
  return row;
}

function showReport(entry) {
  const { row, result } = entry;
  const report = result.report;
  const total = report.counts.reduce((sum, count) => sum + count, 0);
  row.querySelector(".events").textContent = String(total);
  row.querySelector(".tempo").textContent = String(report.tempo);
  const most = Math.max(1, ...report.counts);
  row.querySelectorAll(".class").forEach((one, i) => {
    one.textContent = String(report.counts[i]);
    one.dataset.count = String(report.counts[i]);
    one.style.setProperty("--share", String(report.counts[i] / most));
  });
}

function say(entry, english, japanese) {
  const status = entry.row.querySelector(".status");
  status.textContent = "";
  status.append(element("span", null, english), element("span", null, japanese));
  status.lastChild.lang = "ja";
}

function showEntry(entry) {
  const { row, result } = entry;
  const quarter = row.querySelector(".quarter");
  row.className = result.kind;
  quarter.removeAttribute("aria-invalid");
  if (result.kind === "refused") {
    quarter.disabled = true;
    say(entry, result.reason.english, result.reason.japanese);
    return;
  }
  showReport(entry);
  if (entry.copyOf) {
    quarter.disabled = true;
    quarter.value = entry.copyOf.row.querySelector(".quarter").value;
    row.classList.add("copy");
    say(entry, `a copy of ${entry.copyOf.path}: not in the zip`,
      `${entry.copyOf.path}と同じ曲なので、zipには入れません`);
    return;
  }
  if (result.kind === "no-estimate") {
    quarter.placeholder = "?";
    if (entry.refusedText !== null) quarter.setAttribute("aria-invalid", "true");
    say(entry, "no estimate: type a quarter length", "推定できません。４分音符の長さを入力してください");
    return;
  }
  if (entry.typed === null) quarter.value = String(result.report.quarter);
  if (entry.refusedText !== null) {
    quarter.setAttribute("aria-invalid", "true");
    say(entry, `"${entry.refusedText}" is no length: kept ${result.report.quarter}`,
      `「${entry.refusedText}」は長さになりません。${result.report.quarter}のままです`);
    return;
  }
  if (entry.zipName !== `${folderOf(entry.path)}${result.mmlName}`) {
    say(entry, `converted, as ${entry.zipName} (another song has the name ${result.mmlName})`,
      `変換しました。${result.mmlName}は他の曲と同じ名前なので${entry.zipName}にします`);
    return;
  }
  say(entry, `converted: ${result.mmlName}`, `変換しました：${result.mmlName}`);
}

// Names in the zip: two songs of one folder whose MML names are the same
// but for case share it, unless one is a copy of the other. An entry's
// name depends only on the entries before it (firsts holds their MML
// names), so the rows can be named as they come.
function settleName(entry, firsts, entries) {
  entry.copyOf = null;
  entry.zipName = null;
  const mmlName = entry.result.mmlName;
  if (mmlName === undefined) return;
  const folder = folderOf(entry.path);
  const key = (folder + mmlName).toLowerCase();
  const same = firsts.get(key);
  if (same === undefined) {
    firsts.set(key, [entry]);
    entry.zipName = folder + mmlName;
    return;
  }
  const original = same.find((other) => sameBytes(other.song.bytes, entry.song.bytes));
  if (original !== undefined) {
    entry.copyOf = original.copyOf ?? original;
    return;
  }
  same.push(entry);
  const stem = mmlName.replace(/\.mml$/, "");
  let number = same.length;
  const taken = (name) => entries.some((other) => other.zipName?.toLowerCase() === name.toLowerCase());
  while (taken(`${folder}${stem} (${number}).mml`)) number += 1;
  entry.zipName = `${folder}${stem} (${number}).mml`;
}

function settleNames(entries) {
  const firsts = new Map();
  for (const entry of entries) settleName(entry, firsts, entries);
}

// The table and what it offers. files: [{path, file}];
// onComplete(entries, zipSoFar) is called once every row is filled, and
// again after each change, zipSoFar the zip begun as the rows came (see
// songs_zip.js) or null; onShow(entry) when a converted row is clicked.
export function createBatch(table, progress, { onComplete, onShow }) {
  let generation = 0;
  let entries = [];
  let zipSoFar = null;

  function complete() {
    settleNames(entries.filter((entry) => entry.result.kind !== "refused"));
    for (const entry of entries) {
      if (entry.copyOf) entry.result = entry.copyOf.result;
    }
    for (const entry of entries) showEntry(entry);
    onComplete(entries.filter((entry) => entry.result.kind === "converted" && !entry.copyOf), zipSoFar);
    zipSoFar = null;
  }

  function layOut() {
    const songs = element("tbody", "songs");
    const others = element("tbody", "not-songs");
    const refused = entries.filter((entry) => entry.result.kind === "refused");
    for (const entry of entries) {
      if (entry.result.kind !== "refused") songs.append(entry.row);
    }
    table.querySelectorAll("tbody").forEach((body) => body.remove());
    table.append(songs);
    if (refused.length > 0) {
      const heading = element("tr", "heading");
      const cell = element("th", null,
        `Not songs 曲ではないファイル: ${refused.length}`);
      cell.colSpan = 6;
      heading.append(cell);
      others.append(heading, ...refused.map((entry) => entry.row));
      table.append(others);
    }
  }

  async function changed(entry, typed) {
    const mine = generation;
    const result = await runSong(entry.song, typed);
    if (mine !== generation) return;
    entry.refusedText = null;
    if (result.kind === "converted") {
      entry.result = result;
      entry.typed = typed;
    } else {
      // The row keeps its last accepted length.
      entry.refusedText = typed;
    }
    complete();
    entry.row.querySelector(".quarter").value = typed;
  }

  return {
    async run(files) {
      const mine = ++generation;
      table.hidden = false;
      const sorted = files.slice().sort((a, b) => compareCodePoints(a.path, b.path));
      const next = [];
      // Named and put in the zip as they come; complete() names them all
      // again, which gives the same names, and the zip is only finished.
      const zip = beginSongsZip();
      const firsts = new Map();
      const named = [];
      // Every file is asked for at once: the browser reads them while the
      // songs already read are converted. A read that fails ends the run
      // when its turn comes, and not before.
      prepareConverter();
      const reads = sorted.map(({ file }) => file.arrayBuffer());
      for (const read of reads) read.catch(() => {});
      for (const [index, { path, file }] of sorted.entries()) {
        const bytes = new Uint8Array(await reads[index]);
        if (mine !== generation) return;
        progress.textContent = `Converting 変換中 ${index + 1} / ${sorted.length}`;
        const song = { name: file.name, bytes };
        const entry = { path, song, result: null, typed: null, refusedText: null, copyOf: null, zipName: null };
        entry.result = await runSong(song, null);
        if (mine !== generation) return;
        if (entry.result.kind !== "refused") {
          named.push(entry);
          settleName(entry, firsts, named);
          if (entry.result.kind === "converted" && !entry.copyOf) zip.add(entry);
        }
        entry.row = newRow(entry, changed, (shown) => onShow(shown));
        next.push(entry);
      }
      entries = next;
      zipSoFar = zip;
      layOut();
      complete();
      const songs = entries.filter((entry) => entry.result.kind !== "refused").length;
      progress.textContent = `${songs} songs, ${entries.length - songs} other files ・ 曲${songs}、その他${entries.length - songs}`;
    },
  };
}
