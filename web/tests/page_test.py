"""The web edition in a real browser with no Japanese font of its own, held
against the POSIX build: the same song and keys must give the same screen
and the same MML file, and the page must read and fit on a desktop and on a
phone.

Run with Debian's Python (selenium, mido): /usr/bin/python3 web/tests/page_test.py
RAY2MML_PAGE (the built page's folder), RAY2MML_BINARY (the POSIX build) and
RAY2MML_ARTIFACTS (where the screenshot goes) default to the preset folders.
"""

import functools
import http.server
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse

import mido
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Page, emulate, start_browser  # noqa: E402
from posix_terminal import TerminalRun  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE = os.environ.get("RAY2MML_PAGE", os.path.join(ROOT, "build-web", "page"))
BINARY = os.environ.get("RAY2MML_BINARY", os.path.join(ROOT, "build", "ray2mml"))
ARTIFACTS = os.environ.get("RAY2MML_ARTIFACTS", os.path.join(ROOT, "build-web", "artifacts"))
SLOWSONG = os.path.join(ROOT, "examples", "SLOWSONG.ASC")
MORNING = os.path.join(ROOT, "examples", "MORNING.ASC")
MML_TO_MIDI = os.path.join(ROOT, "tools", "mml-to-midi")

CHOICE = "は　い"
PROMPTS_END = "保証できません"
WRITTEN = "mmlファイルに書き込みました"
GREETING = ["曲を選ぶか、このページに落としてください。",
            "Choose a song, or drop it onto the page."]
NOT_CONVERTED = ["The song was not converted", "曲は変換されませんでした"]


def read(path):
    with open(path, "rb") as song:
        return song.read()


def page_url():
    return "file://" + urllib.parse.quote(os.path.abspath(os.path.join(PAGE, "index.html")))


def posix_slowsong_at_48():
    """SLOWSONG.ASC on the POSIX build: Space and Return (No), 48, Return."""
    run = TerminalRun(BINARY, SLOWSONG)
    seen = run.wait_for(CHOICE)
    run.type_keys(b" \r")
    seen = run.wait_for(PROMPTS_END, seen)
    run.type_keys(b"48\r")
    run.wait_for(CHOICE, seen)
    run.type_keys(b"\r")
    assert run.finish() == 0, run.output
    return run


def posix_accepted(path, name=None):
    """A song on the POSIX build, its estimate accepted with Return."""
    run = TerminalRun(BINARY, path, name)
    run.wait_for(CHOICE)
    run.type_keys(b"\r")
    assert run.finish() == 0, run.output
    return run


def posix_without_keys(path):
    run = TerminalRun(BINARY, path)
    run.finish()
    return run


def events_of(song):
    """The codes of a song's notes and rests, in order."""
    codes = []
    for line in song.decode("ascii").splitlines()[2:]:
        code = int(line[:3])
        if code <= 128:
            codes.append(code)
    return codes


def quarters_of(mml):
    """The length of each note and rest of an MML file's song line, in quarters."""
    song_line = mml.decode("ascii").split("\r\n")[1]
    quarters = []
    for length, dot in re.findall(r"(?:[A-G]\+?|R)(\d*)(\.?)", song_line):
        value = 4 / int(length or 4)
        quarters.append(value * 1.5 if dot else value)
    return quarters


def midi_sounds(data):
    """A MIDI file's tempi and its notes and silences as (MIDI number or
    None, start, duration), in seconds at its one tempo."""
    song = mido.MidiFile(file=io.BytesIO(data))
    track = song.tracks[0]
    tempi = [message.tempo for message in track if message.type == "set_tempo"]
    seconds_per_tick = tempi[0] / 1e6 / song.ticks_per_beat
    sounds, started = [], {}
    now = silent_since = 0
    for message in track:
        now += message.time
        if message.type == "note_on" and message.velocity > 0:
            if now > silent_since:
                sounds.append((None, silent_since, now - silent_since))
            started[message.note] = now
        elif message.type in ("note_on", "note_off"):
            begun = started.pop(message.note)
            sounds.append((message.note, begun, now - begun))
            silent_since = now
    return tempi, [(note, start * seconds_per_tick, length * seconds_per_tick)
                   for note, start, length in sounds]


def midi_of_tool(mml, base):
    """What tools/mml-to-midi makes of an MML file named base.mml."""
    folder = tempfile.mkdtemp(prefix="ray2mml-midi-")
    try:
        with open(os.path.join(folder, base + ".mml"), "wb") as file:
            file.write(mml)
        subprocess.run([MML_TO_MIDI, base + ".mml"], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL)
        return read(os.path.join(folder, base + ".mid"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class QuietFiles(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


class WebEdition(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser()
        cls.scratch = tempfile.mkdtemp(prefix="ray2mml-songs-")

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def open_page(self, url=None):
        self.page = Page(self.driver, url or page_url())
        return self.page

    def tearDown(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.assertEqual(self.page.errors(), [])

    def song_file(self, name, data):
        path = os.path.join(self.scratch, name)
        with open(path, "wb") as song:
            song.write(data)
        return path

    def convert_slowsong_at_48(self, page):
        """The keys of the POSIX run, typed into the page's terminal."""
        page.choose_song(SLOWSONG)
        seen = page.wait_for_screen(CHOICE)
        page.type_keys(" ")
        page.type_keys(Keys.RETURN)
        seen = page.wait_for_screen(PROMPTS_END, seen)
        page.type_keys("48")
        page.type_keys(Keys.RETURN)
        page.wait_for_screen(CHOICE, seen)
        page.type_keys(Keys.RETURN)
        self.assertEqual(page.wait_for_end(), 0)

    # ------------------------------------------------------------ Reading

    def test_the_page_draws_japanese_in_its_own_font(self):
        page = self.open_page()
        font = page.script("return window.ray2mml.terminal.options.fontFamily")
        self.assertTrue(page.script(
            "return document.fonts.check('15px ' + arguments[0], '曲')", font))
        loaded = page.script(
            "return [...document.fonts].filter((face) => face.status === 'loaded')"
            ".map((face) => face.family)")
        self.assertIn('"ray2mml Mono"', [family if family.startswith('"') else '"%s"' % family
                                         for family in loaded])
        # The machine's own fonts draw every kanji as the same box; the
        # terminal's font draws each as itself.
        self.assertTrue(page.draws_alike("15px monospace", "曲", "音"))
        self.assertFalse(page.draws_alike("15px " + font, "曲", "音"))
        self.assertFalse(page.draws_alike("15px " + font, "０", "９"))

    def test_before_a_song_the_page_says_what_to_do_and_its_keys_are_off(self):
        page = self.open_page()
        self.assertEqual(page.screen(), GREETING)
        self.assertEqual(page.text("song-name"), "")
        for key in ("space-key", "return-key"):
            self.assertFalse(page.element(key).is_enabled(), key)
        page.choose_song(MORNING)
        page.wait_for_screen(CHOICE)
        self.assertEqual(page.text("song-name"), "MORNING.ASC")
        for key in ("space-key", "return-key"):
            self.assertTrue(page.element(key).is_enabled(), key)
        page.press("return-key")
        self.assertEqual(page.wait_for_end(), 0)
        for key in ("space-key", "return-key"):
            self.assertFalse(page.element(key).is_enabled(), key)

    def test_the_dialogue_fits_a_desktop_and_a_phone_and_the_download_comes_into_view(self):
        posix = posix_slowsong_at_48()
        for width, height, phone in [(1280, 900, False), (390, 844, True)]:
            size = "%dx%d" % (width, height)
            emulate(self.driver, width, height, phone)
            page = self.open_page()
            self.convert_slowsong_at_48(page)
            self.assertEqual(page.screen(), page.render(posix.output), size)
            WebDriverWait(self.driver, 5).until(
                lambda _: 0 <= page.layout()["linkTop"]
                and page.layout()["linkBottom"] <= page.layout()["viewportHeight"],
                "the download is not in view at %s: %s" % (size, page.layout()))
            layout = page.layout()
            self.assertLessEqual(layout["pageWidth"], layout["viewportWidth"], size)
            self.assertLessEqual(layout["boxScrollWidth"], layout["boxClientWidth"], size)
            self.assertLessEqual(layout["screenRight"], layout["boxContentRight"] + 0.5, size)
            if layout["scrollbarLeft"] is not None:
                self.assertLessEqual(layout["columnsRight"], layout["scrollbarLeft"] + 0.5, size)
            self.assertGreaterEqual(layout["columns"], 60, size)
            # The focus stayed in the terminal: Return again follows no link.
            self.assertTrue(layout["focusInTerminal"], size)
            page.script(
                """
                window.ray2mmlFollowed = [];
                for (const link of document.querySelectorAll("a")) {
                  link.addEventListener("click", (event) => {
                    window.ray2mmlFollowed.push(link.id);
                    event.preventDefault();
                  });
                }
                """)
            page.type_keys(Keys.RETURN)
            self.assertEqual(page.script("return window.ray2mmlFollowed"), [], size)
            if phone:
                os.makedirs(ARTIFACTS, exist_ok=True)
                self.driver.save_screenshot(os.path.join(ARTIFACTS, "page-on-a-phone.png"))
        posix.remove()

    # ------------------------------------------------------------ Dialogue

    def test_dialogue_screen_and_download_match_the_posix_build(self):
        posix = posix_slowsong_at_48()
        # Tall enough that the screenshot shows the whole page.
        emulate(self.driver, 1000, 920, False)
        page = self.open_page()
        self.convert_slowsong_at_48(page)

        self.assertEqual(page.text("song-name"), "SLOWSONG.ASC")
        mml = page.element("mml")
        self.assertTrue(mml.is_displayed())
        self.assertEqual(mml.get_attribute("download"), "SLOWSONG.mml")
        self.assertEqual(page.link_bytes("mml"), posix.file("SLOWSONG.mml"))
        self.assertEqual(page.element("midi").get_attribute("download"), "SLOWSONG.mid")
        self.assertFalse(page.element("asc").is_displayed())
        self.assertEqual(page.text("notice"), "")
        # Both as a terminal shows them: the POSIX terminal adds its own CR
        # before each line feed and echoes the typed line itself.
        self.assertEqual(page.screen(), page.render(posix.output))

        os.makedirs(ARTIFACTS, exist_ok=True)
        self.driver.save_screenshot(os.path.join(ARTIFACTS, "page-after-conversion.png"))
        posix.remove()

    def test_every_byte_of_a_key_counts_and_ctrl_d_ends_the_input(self):
        cases = [
            # "é" is two bytes in UTF-8: two switches, back to yes.
            ("é", None, 0),
            # "あ" is three: no, and the entry, where Ctrl+D ends the input.
            ("あ", Keys.CONTROL + "d", 2),
        ]
        for key, entry, status in cases:
            posix = TerminalRun(BINARY, SLOWSONG)
            seen = posix.wait_for(CHOICE)
            posix.type_keys((key + "\r").encode("utf-8"))
            if entry is not None:
                posix.wait_for(PROMPTS_END, seen)
                posix.type_keys(b"\x04")
            self.assertEqual(posix.finish(), status, key)

            page = self.open_page()
            page.choose_song(SLOWSONG)
            seen = page.wait_for_screen(CHOICE)
            page.type_keys(key + Keys.RETURN)
            if entry is not None:
                page.wait_for_screen(PROMPTS_END, seen)
                page.type_keys(entry)
            self.assertEqual(page.wait_for_end(), status, key)
            self.assertEqual(page.screen(), page.render(posix.output), key)
            self.assertEqual(page.element("mml").is_displayed(), status == 0, key)
            posix.remove()

    def test_the_entry_is_edited_as_a_terminal_edits_it(self):
        # Backspace takes back a character, Ctrl+U the line, and a cursor
        # key has no place in it: the page's screen is the POSIX terminal's.
        posix = TerminalRun(BINARY, SLOWSONG)
        seen = posix.wait_for(CHOICE)
        posix.type_keys(b" \r")
        seen = posix.wait_for(PROMPTS_END, seen)
        posix.type_keys(b"12\x7f3\x154")
        posix.type_keys(b"8\r")
        seen = posix.wait_for(CHOICE, seen)
        posix.type_keys(b"\r")
        self.assertEqual(posix.finish(), 0)

        page = self.open_page()
        page.choose_song(SLOWSONG)
        seen = page.wait_for_screen(CHOICE)
        page.type_keys(" " + Keys.RETURN)
        seen = page.wait_for_screen(PROMPTS_END, seen)
        page.type_keys("12" + Keys.BACKSPACE + "3")
        page.type_keys(Keys.CONTROL + "u")  # a modifier holds to the end of its keys
        page.type_keys(Keys.LEFT + "48" + Keys.RETURN)
        seen = page.wait_for_screen("\n48\n", seen)
        page.wait_for_screen(CHOICE, seen)
        page.type_keys(Keys.RETURN)
        self.assertEqual(page.wait_for_end(), 0)
        self.assertEqual(page.screen(), page.render(posix.output))
        posix.remove()

    def test_ray_song_is_offered_with_its_copy(self):
        song = read(MORNING)
        page = self.open_page()
        page.drop_song("MORNING.RAY", song)
        page.wait_for_screen("拡張子がRAYなので念のためascにコピーしますね\ncopy C:\\MORNING.RAY C:\\*.asc\n")
        self.assertEqual(page.text("song-name"), "MORNING.RAY")
        page.wait_for_screen(CHOICE)
        page.press("return-key")
        self.assertEqual(page.wait_for_end(), 0)

        asc = page.element("asc")
        self.assertTrue(asc.is_displayed())
        self.assertEqual(asc.get_attribute("download"), "MORNING.asc")
        self.assertEqual(page.link_bytes("asc"), song)
        posix = posix_accepted(MORNING, "MORNING.RAY")
        self.assertEqual(posix.file("MORNING.asc"), song)
        self.assertEqual(page.element("mml").get_attribute("download"), "MORNING.mml")
        self.assertEqual(page.link_bytes("mml"), posix.file("MORNING.mml"))
        posix.remove()

    # ------------------------------------------------------------ Errors

    def test_bad_songs_give_the_converters_messages_and_a_good_song_follows(self):
        bad_songs = [
            ("NOSIGN.ASC", b"Hello\r\n100 5\r\n060 048\r\n"),  # no signature
            ("EMPTY.ASC", b""),  # not even a signature
            ("LONG.ASC", b"Ray\r\n100 5\r\n" + b"060 048\r\n" * 1000),  # 1000 events
            ("SONG.mml", read(MORNING)),  # an MML file is never taken for a song
        ]
        page = self.open_page()
        for name, data in bad_songs:
            path = self.song_file(name, data)
            page.choose_song(path)
            self.assertEqual(page.wait_for_end(), 2, name)
            posix = posix_without_keys(path)
            self.assertEqual(posix.status, 2, name)
            self.assertEqual(page.screen(), page.render(posix.output), name)
            self.assertFalse(page.element("mml").is_displayed(), name)
            self.assertTrue(page.element("play").get_attribute("disabled"), name)
            for words in NOT_CONVERTED:
                self.assertIn(words, page.text("notice"), name)
            posix.remove()

        # A name the page's file system keeps for itself never reaches the
        # converter; the page says so.
        page.drop_song("tmp", read(MORNING))
        WebDriverWait(self.driver, 20).until(lambda _: page.element("notice").text)
        self.assertIn('"tmp"', page.element("notice").text)
        self.assertEqual(page.screen(), [])

        page.choose_song(MORNING)
        page.wait_for_screen(CHOICE)
        self.assertEqual(page.element("notice").text, "")
        page.press("return-key")
        self.assertEqual(page.wait_for_end(), 0)
        self.assertNotIn("NOSIGN", page.screen_text())
        self.assertEqual(page.element("mml").get_attribute("download"), "MORNING.mml")

    def test_the_notice_shows_what_the_tool_wrote_to_standard_error(self):
        # The page's in-memory files give no song here a failure that the
        # system reports, so the module is handed such a line as its
        # standard error hands it on.
        page = self.open_page()
        page.script(
            """
            const create = globalThis.createRay2mml;
            globalThis.createRay2mml = (options) => create(options).then((module) => {
              options.printErr("ray2mml: NOSIGN.ASC: Permission denied");
              return module;
            });
            """)
        page.drop_song("NOSIGN.ASC", b"Hello\r\n")
        self.assertEqual(page.wait_for_end(), 2)
        notice = page.text("notice").split("\n")
        self.assertEqual(notice[-1], "ray2mml: NOSIGN.ASC: Permission denied")
        for words in NOT_CONVERTED:
            self.assertTrue(any(words in line for line in notice[:-1]), notice)

    def test_a_song_too_fast_for_midi_gets_its_mml_and_a_note_instead_of_midi(self):
        page = self.open_page()
        page.choose_song(MORNING)
        seen = page.wait_for_screen(CHOICE)
        page.press("space-key")
        page.press("return-key")
        seen = page.wait_for_screen(PROMPTS_END, seen)
        page.type_keys("20")
        page.press("return-key")
        page.wait_for_screen(CHOICE, seen)
        page.press("return-key")
        self.assertEqual(page.wait_for_end(), 0)
        self.assertTrue(page.link_bytes("mml").startswith(b"P:T300 "))
        self.assertFalse(page.element("midi").is_displayed())
        notice = page.text("notice")
        self.assertIn("No MIDI file: its tempo T300 is outside the 4 to 255", notice)
        self.assertIn("MIDIファイルは作れません", notice)
        self.assertIsNone(page.element("play").get_attribute("disabled"))

    def test_a_new_song_replaces_a_conversion_that_waits(self):
        page = self.open_page()
        page.choose_song(SLOWSONG)
        page.wait_for_screen(CHOICE)
        page.type_keys(" ")
        page.choose_song(MORNING)
        page.wait_for_screen("４分音符の長さを  48としますと")
        page.press("return-key")
        self.assertEqual(page.wait_for_end(), 0)
        screen = page.screen_text()
        self.assertNotIn("118", screen)  # nothing of the first song is left
        self.assertTrue(screen.endswith(WRITTEN), screen)
        self.assertEqual(page.element("mml").get_attribute("download"), "MORNING.mml")

    # ------------------------------------------------------------ Play

    def test_play_schedules_the_songs_notes_and_rests_at_its_tempo(self):
        page = self.open_page()
        # The page's buttons for Space and Return, and a typing mistake
        # taken back with Backspace.
        page.choose_song(SLOWSONG)
        seen = page.wait_for_screen(CHOICE)
        page.press("space-key")
        page.press("return-key")
        seen = page.wait_for_screen(PROMPTS_END, seen)
        page.type_keys("49" + Keys.BACKSPACE + "8")
        page.press("return-key")
        seen = page.wait_for_screen("\n48\n４分音符の長さを  48としますと", seen)
        page.wait_for_screen(CHOICE, seen)
        page.press("return-key")
        self.assertEqual(page.wait_for_end(), 0)
        mml = page.link_bytes("mml")
        self.assertTrue(mml.startswith(b"P:T125 "))

        page.press("play")
        played = self.driver.execute_script("return window.ray2mml.lastPlayback")
        self.assertEqual(page.element("play").text, "Stop 停止")
        page.press("play")
        self.assertEqual(page.element("play").text, "Play 再生")

        codes = events_of(read(SLOWSONG))
        quarters = quarters_of(mml)
        self.assertEqual(len(quarters), len(codes))
        self.assertIn(128, codes)
        seconds_per_quarter = 60 / 125
        start = 0.0
        expected = []
        for code, length in zip(codes, quarters):
            duration = length * seconds_per_quarter
            expected.append((None if code == 128 else code, start, duration))
            start += duration
        self.assertEqual(len(played), len(expected))
        for event, (note, begin, duration) in zip(played, expected):
            self.assertEqual(event["note"], note)
            self.assertAlmostEqual(event["start"], begin, places=9)
            self.assertAlmostEqual(event["duration"], duration, places=9)

        # The MIDI file holds what Play plays, and is what the Linux tool
        # makes of the same MML file.
        midi = page.link_bytes("midi")
        tempi, sounds = midi_sounds(midi)
        self.assertEqual(tempi, [480000])
        self.assertEqual(len(sounds), len(expected))
        for (note, begin, duration), (expected_note, expected_begin, expected_duration) \
                in zip(sounds, expected):
            self.assertEqual(note, expected_note)
            self.assertAlmostEqual(begin, expected_begin, places=9)
            self.assertAlmostEqual(duration, expected_duration, places=9)
        self.assertEqual(midi, midi_of_tool(mml, "SLOWSONG"))

    # ------------------------------------------------------------ Serving

    def test_the_page_works_from_a_static_server(self):
        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(QuietFiles, directory=PAGE))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            page = self.open_page("http://127.0.0.1:%d/" % server.server_address[1])
            page.choose_song(MORNING)
            page.wait_for_screen(CHOICE)
            page.type_keys(Keys.RETURN)
            self.assertEqual(page.wait_for_end(), 0)
            posix = posix_accepted(MORNING)
            self.assertEqual(page.link_bytes("mml"), posix.file("MORNING.mml"))
            posix.remove()
        finally:
            server.shutdown()
            server.server_close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
