"""Many songs at once, the song seen, and a phone's entry, in headless
Chromium, held against the POSIX build: every row of the table shows what
the POSIX build reports for that song and length, and the zip holds the
MML files it writes.

Run with Debian's Python (selenium): /usr/bin/python3 web/tests/batch_test.py
RAY2MML_PAGE (the built page's folder) and RAY2MML_BINARY (the POSIX build)
default to the preset folders.
"""

import io
import os
import re
import shutil
import sys
import tempfile
import time
import unittest
import zipfile

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import PATIENCE_SECONDS, Page, emulate, start_browser  # noqa: E402
from page_test import (BINARY, CHOICE, MORNING, PROMPTS_END, SLOWSONG, page_url,  # noqa: E402
                       read)
from posix_terminal import TerminalRun  # noqa: E402

ZERO = b"Ray no estimate\r\n100 5\r\n060   0\r\n062   0\r\n"
OTHER = b"Ray another\r\n100 5\r\n060  24\r\n062  48\r\n"
REPORT = re.compile(
    r"４分音符の長さを *(-?\d+)としますと\r*\nテンポはt= *(-?\d+)となります\r*\n"
    r"((?:.*は *-?\d+個です\r*\n){10})")

# The folder chosen: its songs, a pair whose MML names differ in case only,
# a song beside its own copy, and files that are no songs.
FOLDER = {
    "MORNING.ASC": read(MORNING),
    "sub/SLOWSONG.ASC": read(SLOWSONG),
    "sub/deeper/ZERO.ASC": ZERO,
    "pair/SONG.ASC": read(MORNING),
    "pair/Song.ray": OTHER,
    "same/TUNE.ASC": OTHER,
    "same/TUNE.RAY": OTHER,
    "bad/EMPTY.ASC": b"",
    "bad/LONG.ASC": b"Ray\r\n100 5\r\n" + b"060 048\r\n" * 1000,
    "bad/NOSIGN.ASC": b"Hello\r\n100 5\r\n060 048\r\n",
    "bad/SONG.mml": read(MORNING),
}
REASONS = {
    "bad/EMPTY.ASC": ("empty", "ＲＡＹファイルではない"),
    "bad/LONG.ASC": ("more events than the converter takes", "999個まで"),
    "bad/NOSIGN.ASC": ('does not begin with "Ray"', "ＲＡＹファイルではない"),
    "bad/SONG.mml": ("*.mml name", "拡張子がmml"),
}


def posix_run(data, name, length=None, estimate_zero=False):
    """The POSIX build on a song: its estimate accepted, or the length
    typed. Gives (the last report as (quarter, tempo, counts), MML bytes)."""
    folder = tempfile.mkdtemp(prefix="ray2mml-batch-")
    try:
        path = os.path.join(folder, name)
        with open(path, "wb") as song:
            song.write(data)
        run = TerminalRun(BINARY, path)
        if length is not None:
            if not estimate_zero:
                seen = run.wait_for(CHOICE)
                run.type_keys(b" \r")
            seen = run.wait_for(PROMPTS_END)
            run.type_keys(length.encode("utf-8") + b"\r")
            run.wait_for(CHOICE, seen)
        else:
            run.wait_for(CHOICE)
        run.type_keys(b"\r")
        assert run.finish() == 0, run.output
        quarter, tempo, lines = REPORT.findall(run.output.decode("utf-8"))[-1]
        counts = [int(count) for count in re.findall(r"は *(-?\d+)個です", lines)]
        mml = [name for name in os.listdir(run.directory) if name.endswith(".mml")]
        made = run.file(mml[0])
        run.remove()
        return (int(quarter), int(tempo), counts), made
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class ManySongs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser()
        cls.scratch = tempfile.mkdtemp(prefix="ray2mml-folder-")
        cls.folder = os.path.join(cls.scratch, "Old songs")
        for path, data in FOLDER.items():
            os.makedirs(os.path.dirname(os.path.join(cls.folder, path)), exist_ok=True)
            with open(os.path.join(cls.folder, path), "wb") as file:
                file.write(data)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def setUp(self):
        self.page = None

    def tearDown(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        if self.page is not None:
            self.assertEqual(self.page.errors(), [])

    def open_page(self):
        self.page = Page(self.driver, page_url())
        return self.page

    def choose_folder(self):
        page = self.open_page()
        page.element("folder").send_keys(self.folder)
        self.wait_until_complete()
        return page

    def wait_until_complete(self):
        WebDriverWait(self.driver, PATIENCE_SECONDS).until(
            lambda d: d.execute_script("return window.ray2mml.batchComplete"))

    def row(self, path):
        """What a row shows: its numbers, its status and its input."""
        return self.page.script(
            """
            const row = document.querySelector(`tr[data-song="${CSS.escape(arguments[0])}"]`);
            const quarter = row.querySelector("input.quarter");
            return {
              events: row.querySelector(".events").textContent,
              tempo: row.querySelector(".tempo").textContent,
              counts: [...row.querySelectorAll(".classes > *")].map(
                (one) => [one.textContent, one.dataset.count]),
              status: row.querySelector(".status").textContent,
              quarter: quarter.value,
              invalid: quarter.getAttribute("aria-invalid") === "true",
              inputMode: quarter.inputMode,
            };
            """, path)

    def assert_row_reports(self, path, report):
        quarter, tempo, counts = report
        shown = self.row(path)
        self.assertEqual(shown["quarter"], str(quarter), path)
        self.assertEqual(shown["tempo"], str(tempo), path)
        self.assertEqual(shown["events"], str(sum(counts)), path)
        self.assertEqual(shown["counts"], [[str(count)] * 2 for count in counts], path)

    def zip_contents(self):
        data = self.page.link_bytes("download-all")
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            return {name: archive.read(name) for name in archive.namelist()}

    def type_length(self, path, text):
        self.page.script("window.ray2mml.batchComplete = false")
        field = self.driver.find_element(
            By.CSS_SELECTOR, 'tr[data-song="%s"] input.quarter' % path)
        field.clear()
        field.send_keys(text + Keys.TAB)
        self.wait_until_complete()

    # ------------------------------------------------------------ The table

    def test_a_folder_gives_the_posix_builds_reports_and_files_in_a_zip(self):
        page = self.choose_folder()
        rows = page.script(
            "return [...document.querySelectorAll('#batch tbody tr')].map("
            "(row) => row.dataset.song ?? row.textContent)")
        songs = ["MORNING.ASC", "pair/SONG.ASC", "pair/Song.ray", "same/TUNE.ASC",
                 "same/TUNE.RAY", "sub/SLOWSONG.ASC", "sub/deeper/ZERO.ASC"]
        self.assertEqual(rows, songs + ["Not songs 曲ではないファイル: 4"] + sorted(REASONS))

        expected_zip = {}
        cases = [
            # path, zip name or None when left out
            ("MORNING.ASC", "MORNING.mml"),
            ("pair/SONG.ASC", "pair/SONG.mml"),
            ("pair/Song.ray", "pair/Song (2).mml"),
            ("same/TUNE.ASC", "same/TUNE.mml"),
            ("same/TUNE.RAY", None),
            ("sub/SLOWSONG.ASC", "sub/SLOWSONG.mml"),
        ]
        for path, zip_name in cases:
            report, mml = posix_run(FOLDER[path], os.path.basename(path))
            self.assert_row_reports(path, report)
            self.assertEqual(self.row(path)["inputMode"], "numeric")
            if zip_name is not None:
                expected_zip[zip_name] = mml
                expected_zip["midi/" + zip_name[:-4] + ".mid"] = None
        self.assertIn("Song (2).mml", self.row("pair/Song.ray")["status"])
        self.assertIn("copy of same/TUNE.ASC", self.row("same/TUNE.RAY")["status"])
        self.assertIn("no estimate", self.row("sub/deeper/ZERO.ASC")["status"])
        for path, (english, japanese) in REASONS.items():
            self.assertIn(english, self.row(path)["status"], path)
            self.assertIn(japanese, self.row(path)["status"], path)

        link = page.element("download-all")
        self.assertEqual(link.get_attribute("download"), "Old songs.zip")
        contents = self.zip_contents()
        self.assertEqual(sorted(contents), sorted(expected_zip))
        for name, data in expected_zip.items():
            if data is not None:
                self.assertEqual(contents[name], data, name)
            else:
                self.assertTrue(contents[name].startswith(b"MThd"), name)

        # A converted row, clicked, shows its song.
        page.element("batch").find_element(
            By.CSS_SELECTOR, 'tr[data-song="sub/SLOWSONG.ASC"] .name').click()
        self.assertEqual(page.text("mml-text"),
                         expected_zip["sub/SLOWSONG.mml"].decode("latin1").replace("\r\n", "\n"))

    def test_a_typed_length_reruns_its_row_and_the_zip(self):
        self.choose_folder()
        cases = [
            # path, typed, the length the POSIX build is given, estimate 0
            ("sub/SLOWSONG.ASC", "４８", "48", False),
            ("sub/deeper/ZERO.ASC", " 10", "10", True),
        ]
        for path, typed, length, estimate_zero in cases:
            self.type_length(path, typed)
            report, mml = posix_run(FOLDER[path], os.path.basename(path), length, estimate_zero)
            shown = self.row(path)
            self.assertEqual(shown["quarter"], typed, path)
            self.assertFalse(shown["invalid"], path)
            self.assertEqual(shown["tempo"], str(report[1]), path)
            self.assertEqual(shown["counts"], [[str(count)] * 2 for count in report[2]], path)
            self.assertEqual(self.zip_contents()[path[:-4] + ".mml"], mml, path)

            # Texts that give no length: the row keeps the last it took.
            for refused in ["", "0", "x48", "65536"]:
                self.type_length(path, refused)
                shown = self.row(path)
                self.assertTrue(shown["invalid"], (path, refused))
                self.assertEqual(shown["tempo"], str(report[1]), (path, refused))
                self.assertEqual(self.zip_contents()[path[:-4] + ".mml"], mml, (path, refused))

    def test_songs_dropped_at_once_fill_the_table(self):
        page = self.open_page()
        page.script(
            """
            const transfer = new DataTransfer();
            for (const [name, bytes] of arguments[0]) {
              transfer.items.add(new File([new Uint8Array(bytes)], name));
            }
            document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: transfer, bubbles: true}));
            """, [["SLOWSONG.ASC", list(read(SLOWSONG))], ["MORNING.ASC", list(read(MORNING))]])
        self.wait_until_complete()
        self.assertEqual(page.script(
            "return [...document.querySelectorAll('#batch tr[data-song]')].map((row) => row.dataset.song)"),
            ["MORNING.ASC", "SLOWSONG.ASC"])
        self.assertEqual(page.element("download-all").get_attribute("download"), "ray2mml-songs.zip")
        self.assertEqual(sorted(self.zip_contents()),
                         ["MORNING.mml", "SLOWSONG.mml", "midi/MORNING.mid", "midi/SLOWSONG.mid"])
        # The terminal was not touched.
        self.assertNotIn(CHOICE, page.screen_text())

    # ------------------------------------------------------------ The song seen

    def roll_state(self):
        return self.page.script(
            """
            const roll = document.getElementById("roll");
            const pixels = roll.getContext("2d").getImageData(0, 0, roll.width, roll.height).data;
            let drawn = 0;
            for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) drawn += 1;
            const box = roll.getBoundingClientRect();
            return {drawn, right: box.right, viewport: document.documentElement.clientWidth,
                    playhead: window.ray2mml.playhead};
            """)

    def test_the_mml_and_its_piano_roll_are_shown_and_the_playhead_moves(self):
        _, mml = posix_run(read(MORNING), "MORNING.ASC")
        for width, phone in [(1280, False), (390, True)]:
            emulate(self.driver, width, 844, phone)
            page = self.open_page()
            page.choose_song(MORNING)
            page.wait_for_screen(CHOICE)
            page.press("return-key")
            self.assertEqual(page.wait_for_end(), 0)
            self.assertEqual(page.text("mml-text"), mml.decode("latin1").replace("\r\n", "\n"))
            roll = self.roll_state()
            self.assertGreater(roll["drawn"], 0, width)
            self.assertLessEqual(roll["right"], roll["viewport"], width)
            self.assertIsNone(roll["playhead"])
        page.press("play")
        first = WebDriverWait(self.driver, 5).until(lambda _: self.roll_state()["playhead"])
        time.sleep(0.3)
        self.assertGreater(self.roll_state()["playhead"], first)
        page.press("play")
        self.assertIsNone(self.roll_state()["playhead"])

    # ------------------------------------------------------------ A phone

    def test_a_phone_sees_the_folders_table_with_its_names_whole(self):
        emulate(self.driver, 390, 844, True)
        page = self.choose_folder()
        shown = page.script(
            """
            const progress = document.getElementById("batch-progress").getBoundingClientRect();
            const lines = [...document.querySelectorAll('#batch tr[data-song] td:first-child')].map((cell) => {
              const range = document.createRange();
              range.selectNodeContents(cell);
              return new Set([...range.getClientRects()].map((box) => Math.round(box.top))).size;
            });
            return {top: progress.top, viewport: window.innerHeight, lines};
            """)
        # Brought up from below the terminal, and each name on one line.
        self.assertGreaterEqual(shown["top"], 0)
        self.assertLess(shown["top"], shown["viewport"] / 2)
        self.assertEqual(set(shown["lines"]), {1})

    def test_a_phone_types_the_length_in_its_own_entry(self):
        _, mml = posix_run(read(SLOWSONG), "SLOWSONG.ASC", "48")
        emulate(self.driver, 390, 844, True)
        page = self.open_page()
        entry = page.element("length-entry")
        self.assertEqual(entry.get_attribute("inputmode"), "numeric")
        page.choose_song(SLOWSONG)
        seen = page.wait_for_screen(CHOICE)
        self.assertFalse(entry.is_displayed())
        page.press("space-key")
        page.press("return-key")
        seen = page.wait_for_screen(PROMPTS_END, seen)
        WebDriverWait(self.driver, 5).until(lambda _: entry.is_displayed())
        self.assertEqual(page.script("return document.activeElement.id"), "length-entry")
        page.press("length-ok")  # an empty line is asked again
        seen = page.wait_for_screen(PROMPTS_END, seen)
        entry.send_keys("x" + Keys.ENTER)
        seen = page.wait_for_screen(PROMPTS_END, seen)
        self.assertTrue(entry.is_displayed())
        entry.send_keys("48" + Keys.ENTER)
        page.wait_for_screen("４分音符の長さを  48としますと", seen)
        WebDriverWait(self.driver, 5).until(lambda _: not entry.is_displayed())
        page.press("return-key")
        self.assertEqual(page.wait_for_end(), 0)
        self.assertEqual(page.link_bytes("mml"), mml)


if __name__ == "__main__":
    unittest.main(verbosity=2)
