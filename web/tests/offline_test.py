"""The page installable and offline, served from localhost at the root of
a site and under a sub-folder, as a project's site serves it: Chromium
finds nothing against installing it, and after one visit it loads and
converts with its server gone.

Run with Debian's Python (selenium): /usr/bin/python3 web/tests/offline_test.py
RAY2MML_PAGE (the built page's folder) and RAY2MML_BINARY (the POSIX build)
default to the preset folders.
"""

import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import unittest

from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import PATIENCE_SECONDS, Page, start_browser  # noqa: E402
from page_test import CHOICE, MORNING, PAGE, QuietFiles, posix_accepted  # noqa: E402


class Site:
    """A static server on a free port of 127.0.0.1 with the page at prefix."""

    def __init__(self, prefix):
        self.root = tempfile.mkdtemp(prefix="ray2mml-site-")
        shutil.copytree(PAGE, os.path.join(self.root, prefix), dirs_exist_ok=True)
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(QuietFiles, directory=self.root))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://localhost:%d/%s" % (self.server.server_address[1], prefix)

    def stop(self):
        if self.server is not None:
            self.server.shutdown()
            self.server.server_close()
            self.server = None
        shutil.rmtree(self.root, ignore_errors=True)


class Offline(unittest.TestCase):
    def test_installable_and_offline_at_the_root_and_under_a_folder(self):
        posix = posix_accepted(MORNING)
        for prefix in ["", "ray2mml/"]:
            # A browser of its own each time: nothing cached before.
            driver = start_browser()
            site = Site(prefix)
            try:
                page = Page(driver, site.url)
                driver.set_script_timeout(PATIENCE_SECONDS)
                scope = driver.execute_async_script(
                    "const done = arguments[0];"
                    "navigator.serviceWorker.ready.then((ready) => done(ready.scope));")
                self.assertEqual(scope, site.url, prefix)
                self.assertEqual(driver.execute_cdp_cmd("Page.getInstallabilityErrors", {}),
                                 {"installabilityErrors": []}, prefix)
                manifest = driver.execute_cdp_cmd("Page.getAppManifest", {})
                self.assertEqual(manifest["errors"], [], prefix)
                self.assertTrue(manifest["url"].startswith(site.url), prefix)

                site.stop()
                page = Page(driver, site.url)
                page.choose_song(MORNING)
                page.wait_for_screen(CHOICE)
                page.press("return-key")
                self.assertEqual(page.wait_for_end(), 0, prefix)
                self.assertEqual(page.link_bytes("mml"), posix.file("MORNING.mml"), prefix)
                # Only one cache, named by what it holds.
                names = driver.execute_async_script(
                    "caches.keys().then(arguments[0]);")
                self.assertEqual(len(names), 1, names)
                self.assertRegex(names[0], r"^ray2mml-[0-9a-f]{16} ")
                self.assertEqual(page.errors(), [], prefix)
            finally:
                site.stop()
                driver.quit()
        posix.remove()

    def test_a_new_build_replaces_the_cache_whole(self):
        driver = start_browser()
        site = Site("")
        try:
            Page(driver, site.url)
            driver.set_script_timeout(PATIENCE_SECONDS)
            driver.execute_async_script(
                "navigator.serviceWorker.ready.then(() => arguments[0]());")
            first = driver.execute_async_script("caches.keys().then(arguments[0]);")
            # Another build: the same page with another cache name.
            worker = os.path.join(site.root, "service-worker.js")
            with open(worker, encoding="utf-8") as file:
                text = file.read()
            with open(worker, "w", encoding="utf-8") as file:
                file.write(text.replace(first[0].split(" ")[0], "ray2mml-0123456789abcdef"))
            driver.execute_async_script(
                "navigator.serviceWorker.getRegistration().then((registration) =>"
                " registration.update()).then(() => arguments[0]());")
            WebDriverWait(driver, PATIENCE_SECONDS).until(
                lambda d: d.execute_async_script("caches.keys().then(arguments[0]);")
                == ["ray2mml-0123456789abcdef " + site.url])
        finally:
            site.stop()
            driver.quit()


if __name__ == "__main__":
    unittest.main(verbosity=2)
