"""The built page in headless Chromium, driven through chromedriver."""

import os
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
        "--user-data-dir=" + tempfile.mkdtemp(prefix="ray2mml-browser-"),
    ]
    # Chromium's sandbox refuses to start for root; an ordinary user keeps it.
    if os.geteuid() == 0:
        arguments.append("--no-sandbox")
    for argument in arguments:
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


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

    def errors(self):
        return [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
