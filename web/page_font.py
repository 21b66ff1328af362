"""The page's own Japanese font, made when the page is built.

    page_font.py --pyftsubset PROGRAM --font FILE --face NAME --unihan DIR
                 --font-copyright FILE --output FONT.woff2 --licence TEXT
                 TEXT_FILE...

Subsets a face of an installed CJK font (Debian's fonts-noto-cjk) with
pyftsubset into WOFF2, for a page that must read on a machine with no
Japanese font of its own. The subset holds every character of the given
text files (the tool's own texts, the page's HTML and scripts), ASCII, the
half-width katakana and the non-kanji of JIS X 0208 and of code page 932
(full-width digits and letters, kana, punctuation, the circled numbers),
and the kanji a song's name most likely has: JIS X 0208 level 1, the jōyō
and jinmeiyō kanji, and the kanji of level 2 to which Unihan (Debian's
unicode-data) gives a frequency. That keeps the file near 0.9 MB.

Writes the licence beside it: the face's copyright and licence notice from
its name table, then the SIL Open Font License as the font's Debian package
ships it. Run with Debian's Python, which has fontTools.
"""

import argparse
import bz2
import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTCollection


def jis_rows(rows):
    """The characters of these rows of JIS X 0208 (1 to 94), from EUC-JP."""
    characters = set()
    for row in rows:
        for cell in range(1, 95):
            try:
                characters.add(bytes([0xA0 + row, 0xA0 + cell]).decode("euc_jp"))
            except UnicodeDecodeError:
                pass
    return characters


def cp932_leads(leads):
    """The characters of code page 932 whose first byte is one of these."""
    characters = set()
    for lead in leads:
        for trail in range(0x40, 0xFD):
            try:
                characters.add(bytes([lead, trail]).decode("cp932"))
            except UnicodeDecodeError:
                pass
    return characters


def unihan_values(path, field):
    """{character: value} for one field of a Unihan file."""
    values = {}
    with bz2.open(path, "rt", encoding="utf-8") as data:
        for line in data:
            if line.startswith("U+"):
                point, name, value = line.rstrip("\n").split("\t", 2)
                if name == field:
                    values[chr(int(point[2:], 16))] = value
    return values


def wanted_characters(text_files, unihan):
    characters = {chr(point) for point in range(0x20, 0x7F)}
    characters |= {chr(point) for point in range(0xFF61, 0xFFA0)}  # half-width katakana
    characters |= jis_rows(range(1, 9))  # symbols, full-width digits and letters, kana
    # Code page 932's forms of the same (～ for 〜, say), and its row of
    # circled numbers, units and Roman numerals.
    characters |= cp932_leads([0x81, 0x82, 0x83, 0x84, 0x87])
    characters |= jis_rows(range(16, 48))  # level 1 kanji
    mappings = os.path.join(unihan, "Unihan_OtherMappings.txt.bz2")
    characters |= set(unihan_values(mappings, "kJoyoKanji"))
    characters |= set(unihan_values(mappings, "kJinmeiyoKanji"))
    frequency = unihan_values(os.path.join(unihan, "Unihan_DictionaryLikeData.txt.bz2"), "kFrequency")
    characters |= jis_rows(range(48, 85)) & set(frequency)  # level 2 kanji
    for path in text_files:
        with open(path, encoding="utf-8") as text:
            characters |= set(text.read())
    return {character for character in characters if ord(character) >= 0x20}


def face_index(collection_path, face):
    for index, font in enumerate(TTCollection(collection_path).fonts):
        if font["name"].getDebugName(4) == face:
            return index, font
    sys.exit("page_font.py: %s has no face named %s" % (collection_path, face))


def licence_text(font, copyright_path):
    """The face's own notices, then the SIL Open Font License as Debian's
    copyright file of the package quotes it."""
    with open(copyright_path, encoding="utf-8") as copyright_file:
        paragraphs = copyright_file.read().split("\n\n")
    licence = [p for p in paragraphs if p.startswith("License: SIL-1.1\n")]
    if not licence:
        sys.exit("page_font.py: %s quotes no SIL Open Font License" % copyright_path)
    body = []
    for line in licence[0].splitlines()[1:]:
        line = line[1:]
        body.append("" if line == "." else line)
    name = font["name"]
    notices = [name.getDebugName(4), name.getDebugName(0), name.getDebugName(13)]
    return ("This page's font is a subset of %s, made from the installed font when the page "
            "was built.\n\n%s\n\n%s\n\n%s\n" % (notices[0], notices[1], notices[2],
                                               "\n".join(body).strip("\n")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pyftsubset", required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--face", required=True)
    parser.add_argument("--unihan", required=True)
    parser.add_argument("--font-copyright", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--licence", required=True)
    parser.add_argument("texts", nargs="+")
    arguments = parser.parse_args()

    index, font = face_index(arguments.font, arguments.face)
    characters = wanted_characters(arguments.texts, arguments.unihan)
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as unicodes:
        unicodes.write("\n".join("U+%04X" % ord(c) for c in sorted(characters)) + "\n")
    try:
        # The terminal and the page need the glyphs alone: no layout
        # features (they bring in every alternate of every region), no
        # hinting. Every name is kept, the licence notice among them.
        subprocess.run([arguments.pyftsubset, arguments.font, "--font-number=%d" % index,
                        "--unicodes-file=" + unicodes.name, "--flavor=woff2",
                        "--layout-features=", "--no-hinting", "--desubroutinize",
                        "--name-IDs=*", "--output-file=" + arguments.output], check=True)
    finally:
        os.unlink(unicodes.name)
    with open(arguments.licence, "w", encoding="utf-8") as licence:
        licence.write(licence_text(font, arguments.font_copyright))


if __name__ == "__main__":
    main()
