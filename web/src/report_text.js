// What the converter told on its console, read back from its text: the
// reports of its classification passes and the reason a file was refused.
// The numbers are the converter's own; nothing here computes them.

const kReport = new RegExp(
  "４分音符の長さを *(-?\\d+)としますと\\r?\\n" +
    "テンポはt= *(-?\\d+)となります\\r?\\n" +
    "((?:.*は *-?\\d+個です\\r?\\n){10})",
  "g",
);
const kCount = /は *(-?\d+)個です/g;

// Every report in the text, in order: {quarter, tempo, counts}, counts the
// ten classes from the whole note down to "shorter".
export function reportsIn(text) {
  const reports = [];
  for (const match of text.matchAll(kReport)) {
    const counts = Array.from(match[3].matchAll(kCount), (count) => Number(count[1]));
    reports.push({ quarter: Number(match[1]), tempo: Number(match[2]), counts });
  }
  return reports;
}

// The converter's messages for a file it does not take, with what they
// say in English.
const kReasons = [
  ["アスキーセーブのＲＡＹファイルではない", 'not a RAY text save: it does not begin with "Ray"'],
  ["拡張子がmmlなので", "an *.mml name is never taken for a song"],
  ["扱えるイベントは999個まで", "more events than the converter takes (999)"],
  ["ファイルを読んでいる途中でエラー", "the file could not be read"],
  ["ファイルが無いみたい", "the file could not be opened"],
];

// Why a run ended without converting, in Japanese (the converter's own
// last line) and in English.
export function refusalIn(text, status, empty) {
  const lines = text.split(/\r?\n/).map((line) => line.replace(/\r/g, "")).filter((line) => line !== "");
  const japanese = lines.length > 0 ? lines[lines.length - 1] : "";
  const known = kReasons.find(([words]) => japanese.includes(words));
  let english = known ? known[1] : `the converter stopped with status ${status}`;
  if (empty) english = `empty: ${english}`;
  return { japanese, english };
}
