"""The POSIX build of ray2mml on a pseudo-terminal of its own, with a UTF-8
locale: what its terminal is sent, keys typed as a user types them."""

import os
import pty
import select
import shutil
import signal
import tempfile
import time

PATIENCE_SECONDS = 20


class TerminalRun:
    def __init__(self, binary, song_path, name=None):
        self.directory = tempfile.mkdtemp(prefix="ray2mml-posix-")
        self.name = name or os.path.basename(song_path)
        shutil.copyfile(song_path, os.path.join(self.directory, self.name))
        self.output = b""
        self.status = None
        pid, self.master = pty.fork()
        if pid == 0:
            os.chdir(self.directory)
            for variable in ("LANGUAGE", "LC_ALL", "LC_CTYPE"):
                os.environ.pop(variable, None)
            os.environ["LANG"] = "C.UTF-8"
            os.execv(binary, ["ray2mml", self.name])
        self.pid = pid

    def _read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            block = os.read(self.master, 4096)
        except OSError:  # the tool has ended and the terminal is gone
            return False
        self.output += block
        return len(block) > 0

    def wait_for(self, text, after=0):
        """Reads until the UTF-8 text has been sent at or after position
        after; gives the position just behind it."""
        wanted = text.encode("utf-8")
        deadline = time.monotonic() + PATIENCE_SECONDS
        while wanted not in self.output[after:]:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("waiting for %r from the POSIX build:\n%s"
                                     % (text, self.output.decode("utf-8", "replace")))
            self._read(left)
        return self.output.index(wanted, after) + len(wanted)

    def type_keys(self, keys):
        os.write(self.master, keys)

    def finish(self):
        """Waits for the tool to end; gives its exit status."""
        deadline = time.monotonic() + PATIENCE_SECONDS
        while time.monotonic() < deadline and self._read(deadline - time.monotonic()):
            pass
        # One still waiting for a key must not outlive the tests.
        ended, status = os.waitpid(self.pid, os.WNOHANG)
        if ended == 0:
            os.kill(self.pid, signal.SIGKILL)
            _, status = os.waitpid(self.pid, 0)
        os.close(self.master)
        self.status = os.waitstatus_to_exitcode(status)
        return self.status

    def file(self, name):
        with open(os.path.join(self.directory, name), "rb") as made:
            return made.read()

    def remove(self):
        shutil.rmtree(self.directory, ignore_errors=True)
