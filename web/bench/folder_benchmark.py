"""How long the page takes for a folder of songs, against one song, in one
run of headless Chromium: 200 songs of 999 events each chosen at once, to
the complete table, and the zip of them, each against the time from
choosing one such song to its report on the terminal. Prints both ratios;
the page aims at most 5 for the table and 1 for the zip. A measurement, not
a test: it passes whatever the figures.

Each time is taken twice: by the driver's clock, from the moment the
files are given to the chooser, which includes the browser's work of
handing them to the page, and by the page's own clock, from the chooser's
change event, which leaves that out. The table is timed TABLE_RUNS times
and the one song ONE_SONG_RUNS times, each on the page opened anew, and
their medians are compared.

For scale, it also times what no table can do without: the browser's
reads of the 200 files alone, asked for at once, as the page asks for
them, with the page itself kept from seeing the choice.

Run with Debian's Python (selenium): /usr/bin/python3 web/bench/folder_benchmark.py
RAY2MML_PAGE (the built page's folder) defaults to the preset folder.
"""

import os
import random
import shutil
import statistics
import sys
import time
import tempfile
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests"))
from browser import Page, start_browser  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
PAGE = os.environ.get("RAY2MML_PAGE", os.path.join(ROOT, "build-web", "page"))
SONGS = 200
EVENTS = 999
ONE_SONG_RUNS = 5
TABLE_RUNS = 3
PATIENCE_SECONDS = 300

# Notes the page's time of the chooser's change event, and sets
# window.ray2mmlDone to what resolves to the milliseconds from it to the
# report's choice on the terminal ("one"), to the complete table
# ("table"), or to the last of the files read ("reads", where the page
# never sees the change).
WATCH_JS = """
const what = arguments[0];
window.ray2mmlDone = new Promise((resolve) => {
  const since = () => resolve(performance.now() - window.ray2mmlChosenAt);
  document.getElementById("song").addEventListener("change", async (event) => {
    window.ray2mmlChosenAt = performance.now();
    if (what !== "reads") return;
    event.stopImmediatePropagation();
    const reads = Array.from(event.target.files, (file) => file.arrayBuffer());
    for (const read of reads) await read;
    since();
  }, {capture: true});
  if (what === "table") {
    // At the change that completes the table, before the browser draws
    // it, as the one song's time ends when the terminal has taken its
    // report: the link to the zip is set in the same task.
    const link = document.getElementById("download-all");
    const watch = new MutationObserver(() => {
      if (!window.ray2mml.batchComplete) return;
      watch.disconnect();
      since();
    });
    watch.observe(link, { attributes: true });
  } else if (what === "one") {
    const terminal = window.ray2mml.terminal;
    const watch = terminal.onWriteParsed(() => {
      if (!window.ray2mmlScreenLines(terminal).some((line) => line.startsWith("は　い"))) return;
      watch.dispose();
      since();
    });
  }
});
"""


def song_text(seed):
    """A song of EVENTS notes and rests with lengths around a quarter of 48."""
    chosen = random.Random(seed)
    lines = ["Ray benchmark %d" % seed, "100   5"]
    for _ in range(EVENTS):
        code = 128 if chosen.random() < 0.1 else chosen.randrange(36, 96)
        lines.append("%03d %3d" % (code, chosen.choice([12, 24, 36, 48, 72, 96])))
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def chosen(driver, url, paths, what):
    """Opens the page, chooses the songs, gives the seconds to what WATCH_JS
    waits for: (by the driver's clock, by the page's)."""
    Page(driver, url)
    driver.execute_script(WATCH_JS, what)
    began = time.perf_counter()
    driver.find_element("id", "song").send_keys("\n".join(paths))
    page = driver.execute_async_script("window.ray2mmlDone.then(arguments[0]);") / 1000
    # The page's end, on the driver's clock: what it waited after it.
    ended = time.perf_counter() - driver.execute_script(
        "return (performance.now() - window.ray2mmlChosenAt) / 1000") + page
    return ended - began, page


def ratios(name, one, table, zip_seconds, reads):
    print("%s: one song %.3f s, the table %.3f s, the zip %.3f s, the reads alone %.3f s"
          % (name, one, table, zip_seconds, reads))
    print("  table / one song: %.2f (at most 5)" % (table / one))
    print("  zip / one song: %.2f (at most 1)" % (zip_seconds / one))
    print("  reads alone / one song: %.2f" % (reads / one))


def main():
    folder = tempfile.mkdtemp(prefix="ray2mml-bench-")
    driver = start_browser()
    try:
        paths = []
        for number in range(SONGS):
            path = os.path.join(folder, "SONG%03d.ASC" % number)
            with open(path, "wb") as song:
                song.write(song_text(number))
            paths.append(path)
        url = "file://" + urllib.parse.quote(os.path.join(os.path.abspath(PAGE), "index.html"))

        driver.set_script_timeout(PATIENCE_SECONDS)
        singles = [chosen(driver, url, [paths[run]], "one") for run in range(ONE_SONG_RUNS)]
        tables = []
        zips = []
        for _ in range(TABLE_RUNS):
            tables.append(chosen(driver, url, paths, "table"))
            rows = driver.execute_script(
                "return document.querySelectorAll('#batch tr.converted').length")
            if rows != SONGS:
                raise SystemExit("the table converted %d songs of %d" % (rows, SONGS))
            zips.append(driver.execute_script("return window.ray2mml.zipMilliseconds") / 1000)
        reads = [chosen(driver, url, paths, "reads") for _ in range(TABLE_RUNS)]

        print("%d songs of %d events; medians of %d runs of one song (chosen to its report), "
              "of %d tables and of %d reads alone"
              % (SONGS, EVENTS, ONE_SONG_RUNS, TABLE_RUNS, TABLE_RUNS))
        for clock, name in enumerate(["the driver's clock", "the page's clock"]):
            print("%s: tables %s s" % (name, ", ".join("%.3f" % table[clock] for table in tables)))
            ratios(name, statistics.median(single[clock] for single in singles),
                   statistics.median(table[clock] for table in tables), statistics.median(zips),
                   statistics.median(read[clock] for read in reads))
    finally:
        driver.quit()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
