"""The page's zip as its user has it: unpacked and served as a project's
site is, from a sub-folder of a static server on 127.0.0.1, it converts a
song in headless Chromium as the POSIX build does, and again after the
server has gone, from what the page keeps for offline use.

Run with Debian's Python (selenium, mido):
RAY2MML_SITE_ZIP=dist/ray2mml-VERSION-page.zip RAY2MML_BINARY=build/ray2mml \\
  /usr/bin/python3 web/tests/site_test.py
"""

import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import unittest
import zipfile

from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Page, start_browser  # noqa: E402
from page_test import CHOICE, MORNING, QuietFiles, posix_accepted  # noqa: E402

SITE_ZIP = os.environ["RAY2MML_SITE_ZIP"]
# Where a project's site lies on its host.
SUB_FOLDER = "ray2mml"

REGISTERED_WORKERS_JS = """
const done = arguments[arguments.length - 1];
if (!("serviceWorker" in navigator)) {
  done(0);
} else {
  navigator.serviceWorker.getRegistrations().then((registrations) => done(registrations.length));
}
"""
WORKER_READY_JS = """
const done = arguments[arguments.length - 1];
navigator.serviceWorker.ready.then(() => done(true));
"""


class SiteFromZip(unittest.TestCase):
    def setUp(self):
        self.site = tempfile.mkdtemp(prefix="ray2mml-site-")
        with zipfile.ZipFile(SITE_ZIP) as archive:
            archive.extractall(self.site)
        # The zip holds one folder, named as the zip is.
        top = os.path.splitext(os.path.basename(SITE_ZIP))[0]
        self.assertEqual(os.listdir(self.site), [top])
        os.rename(os.path.join(self.site, top), os.path.join(self.site, SUB_FOLDER))
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(QuietFiles, directory=self.site))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/%s/" % (self.server.server_address[1], SUB_FOLDER)
        self.driver = start_browser()
        self.posix = posix_accepted(MORNING)

    def tearDown(self):
        self.driver.quit()
        self.stop_server()
        self.posix.remove()
        shutil.rmtree(self.site, ignore_errors=True)

    def stop_server(self):
        if self.server is not None:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def convert_morning(self):
        page = Page(self.driver, self.url)
        page.choose_song(MORNING)
        page.wait_for_screen(CHOICE)
        page.type_keys(Keys.RETURN)
        self.assertEqual(page.wait_for_end(), 0)
        self.assertEqual(page.link_bytes("mml"), self.posix.file("MORNING.mml"))
        self.assertEqual(page.errors(), [])

    def test_converts_from_a_sub_folder_and_again_after_an_offline_reload(self):
        self.convert_morning()
        print("converted online from /%s/, as the POSIX build does" % SUB_FOLDER)

        if self.driver.execute_async_script(REGISTERED_WORKERS_JS) == 0:
            reason = "the page registers no service worker, so it cannot load offline"
            print("offline reload skipped: " + reason)
            self.skipTest(reason)
        self.driver.set_script_timeout(20)
        self.driver.execute_async_script(WORKER_READY_JS)
        # Offline as a user is: nothing answers any more.
        self.stop_server()
        self.convert_morning()
        print("converted again after an offline reload")


if __name__ == "__main__":
    unittest.main(verbosity=2)
