"""The built page in headless Chromium, driven through chromedriver, on a
machine that has no Japanese font: Chromium gets a fontconfig of its own
that sees only the system's fonts without kana or kanji, so that the page
has its own font to show them."""

import atexit
import os
import shutil
import subprocess
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

PATIENCE_SECONDS = 20

# The terminal's lines as text, wide characters once each, trailing blanks
# and the empty rows below the last line left out.
SCREEN_LINES_JS = """
window.ray2mmlScreenLines = (terminal) => {
  const buffer = terminal.buffer.active;
  const lines = [];
  for (let i = 0; i < buffer.length; i++) lines.push(buffer.getLine(i).translateToString(true));
  while (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
  return lines;
};
"""


# A kana and a kanji: a font that has either draws Japanese.
JAPANESE_CHARSETS = (":charset=3042", ":charset=66f2")


def fonts_listed(pattern, environment=None):
    listed = subprocess.run(["fc-list", pattern, "--format", "%{file}\n"], env=environment,
                            check=True, stdout=subprocess.PIPE, text=True).stdout
    return set(listed.split())


def scratch_folder(prefix):
    """A new folder under the temporary directory, removed when the tests
    end (after the browser that uses it has quit)."""
    folder = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    return folder


def fontconfig_without_japanese():
    """A fontconfig file whose one font folder links every font of the
    system that has neither kana nor kanji, with the system's rules (the
    aliases such as sans-serif), which name no folder."""
    folder = scratch_folder("ray2mml-fonts-")
    fonts = os.path.join(folder, "fonts")
    os.mkdir(fonts)
    japanese = set().union(*(fonts_listed(charset) for charset in JAPANESE_CHARSETS))
    for number, path in enumerate(sorted(fonts_listed(":") - japanese)):
        os.symlink(path, os.path.join(fonts, "%d-%s" % (number, os.path.basename(path))))
    config = os.path.join(folder, "fonts.conf")
    with open(config, "w", encoding="utf-8") as file:
        file.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                   "<fontconfig><dir>%s</dir><cachedir>%s</cachedir>"
                   '<include ignore_missing="yes">/etc/fonts/conf.d</include></fontconfig>\n'
                   % (fonts, os.path.join(folder, "cache")))
    environment = dict(os.environ, FONTCONFIG_FILE=config)
    for charset in JAPANESE_CHARSETS:
        assert not fonts_listed(charset, environment), "a Japanese font is still seen"
    return environment


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    arguments = [
        "--headless",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
        "--window-size=1000,900",
        "--user-data-dir=" + scratch_folder("ray2mml-browser-"),
    ]
    # Chromium's sandbox refuses to start for root; an ordinary user keeps it.
    if os.geteuid() == 0:
        arguments.append("--no-sandbox")
    for argument in arguments:
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service("/usr/bin/chromedriver", env=fontconfig_without_japanese())
    return webdriver.Chrome(service=service, options=options)


def emulate(driver, width, height, phone):
    """Lays the page out at this size, as a phone does when phone is true
    (its viewport meta tag, touch), or as a desktop window."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": 3 if phone else 1,
        "mobile": phone})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {
        "enabled": phone, "maxTouchPoints": 5 if phone else 1})


class Page:
    """One load of the page, with what the tests do to it."""

    def __init__(self, driver, url):
        self.driver = driver
        driver.get(url)
        WebDriverWait(driver, PATIENCE_SECONDS).until(
            lambda d: d.execute_script("return window.ray2mml !== undefined"))
        driver.execute_script(SCREEN_LINES_JS)

    def choose_song(self, path):
        self.driver.find_element(By.ID, "song").send_keys(os.path.abspath(path))

    def drop_song(self, name, data):
        """Drops a file of these bytes onto the page, as a drag from the desktop would."""
        self.driver.execute_script(
            """
            const [name, bytes] = arguments;
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(bytes)], name));
            document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: transfer, bubbles: true}));
            """, name, list(data))

    def screen(self):
        return self.driver.execute_script(
            "return window.ray2mmlScreenLines(window.ray2mml.terminal)")

    def screen_text(self):
        return "\n".join(self.screen())

    def wait_for_screen(self, text, after=0):
        """Waits until text shows at or after position after of the screen's
        text; gives the position just behind it."""
        found = {}

        def shown(_):
            position = self.screen_text().find(text, after)
            if position < 0:
                return False
            found["end"] = position + len(text)
            return True

        WebDriverWait(self.driver, PATIENCE_SECONDS).until(
            shown, "waiting for %r on the screen:\n%s" % (text, self.screen_text()))
        return found["end"]

    def wait_for_end(self):
        WebDriverWait(self.driver, PATIENCE_SECONDS).until(
            lambda d: d.execute_script("return window.ray2mml.exitStatus !== null"),
            "the conversion did not end:\n" + self.screen_text())
        return self.driver.execute_script("return window.ray2mml.exitStatus")

    def type_keys(self, keys):
        """Types into the terminal, as the keyboard does."""
        self.driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea").send_keys(keys)

    def press(self, button_id):
        self.driver.find_element(By.ID, button_id).click()

    def element(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def link_bytes(self, link_id):
        """The bytes behind a download link."""
        return bytes(self.driver.execute_async_script(
            """
            const [id, done] = arguments;
            fetch(document.getElementById(id).href)
              .then((response) => response.arrayBuffer())
              .then((buffer) => done(Array.from(new Uint8Array(buffer))));
            """, link_id))

    def render(self, data):
        """The lines a terminal like the page's shows for these bytes."""
        return self.driver.execute_async_script(
            """
            const [bytes, done] = arguments;
            const shown = window.ray2mml.terminal;
            const terminal = new Terminal({
              cols: shown.cols, rows: shown.rows, scrollback: shown.options.scrollback});
            terminal.write(new Uint8Array(bytes), () => done(window.ray2mmlScreenLines(terminal)));
            """, list(data))

    def script(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def text(self, element_id):
        return self.element(element_id).text

    def draws_alike(self, font, first, second):
        """Whether two characters draw the same pixels in this font: two
        missing glyphs draw the same box."""
        return self.script(
            """
            const [font, characters] = arguments;
            const canvas = document.createElement("canvas");
            canvas.width = canvas.height = 64;
            const context = canvas.getContext("2d", {willReadFrequently: true});
            context.font = font;
            const pixels = characters.map((character) => {
              context.clearRect(0, 0, 64, 64);
              context.fillText(character, 8, 48);
              return Array.from(context.getImageData(0, 0, 64, 64).data).join();
            });
            return pixels[0] === pixels[1];
            """, font, [first, second])

    def layout(self):
        """Where the page and the terminal lie, in CSS pixels."""
        return self.script(
            """
            const box = document.getElementById("terminal");
            const style = getComputedStyle(box);
            const screen = box.querySelector(".xterm-screen").getBoundingClientRect();
            const scrollbar = box.querySelector(".scrollbar.vertical");
            const terminal = window.ray2mml.terminal;
            const link = document.getElementById("mml").getBoundingClientRect();
            return {
              pageWidth: document.documentElement.scrollWidth,
              viewportWidth: document.documentElement.clientWidth,
              viewportHeight: window.innerHeight,
              boxScrollWidth: box.scrollWidth,
              boxClientWidth: box.clientWidth,
              screenRight: screen.right,
              boxContentRight: box.getBoundingClientRect().right - parseFloat(style.paddingRight),
              columnsRight: screen.left + screen.width,
              scrollbarLeft: scrollbar ? scrollbar.getBoundingClientRect().left : null,
              columns: terminal.cols,
              linkTop: link.top,
              linkBottom: link.bottom,
              focusInTerminal: box.contains(document.activeElement),
            };
            """)

    def errors(self):
        return [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
