"""The page's font against what the page shows: every character of the
tool's own texts, of the page's HTML and scripts, and the full-width digits
of the report must have a glyph in it, since a machine without a Japanese
font has nothing else to draw them with.

Run with Debian's Python (fontTools, brotli): /usr/bin/python3 web/tests/font_test.py
RAY2MML_PAGE (the built page's folder) defaults to the preset folder, and
RAY2MML_OWN_TEXTS to the catalogue of the tool's own texts, one a line.
"""

import glob
import os
import unittest

from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE = os.environ.get("RAY2MML_PAGE", os.path.join(ROOT, "build-web", "page"))
OWN_TEXTS = os.environ.get(
    "RAY2MML_OWN_TEXTS", os.path.join(ROOT, "src", "platform", "text", "catalogue.txt"))
PAGE_SOURCES = [os.path.join(ROOT, "web", "index.html")] + sorted(
    glob.glob(os.path.join(ROOT, "web", "src", "*.js")))


def missing(text, characters):
    return sorted({c for c in text if ord(c) >= 0x20 and ord(c) not in characters})


class PageFont(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.characters = set(TTFont(os.path.join(PAGE, "page-font.woff2")).getBestCmap())

    def test_every_own_text_has_its_glyphs(self):
        with open(OWN_TEXTS, encoding="utf-8") as texts:
            lines = texts.read().splitlines()
        self.assertGreater(len(lines), 0)
        for line in lines:
            self.assertEqual(missing(line, self.characters), [], line)

    def test_the_page_and_the_report_digits_have_their_glyphs(self):
        for path in PAGE_SOURCES:
            with open(path, encoding="utf-8") as source:
                self.assertEqual(missing(source.read(), self.characters), [], path)
        self.assertEqual(missing("０１２３４５６７８９", self.characters), [])

    def test_a_song_name_in_common_kanji_has_its_glyphs(self):
        # Jōyō kanji, level 2 kanji in use, a jinmeiyō kanji, half-width katakana.
        self.assertEqual(missing("朝の歌・彷徨・凜・ｿﾝｸﾞ", self.characters), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
