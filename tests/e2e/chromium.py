"""Headless Chromium driven through the DevTools protocol over a pipe, with Python's standard library.

The browser reads commands on its file descriptor 3 and answers on 4, each message JSON ended by a
NUL byte. One page is attached in flat mode; its events are kept until a caller waits for them.
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time


class ChromiumError(Exception):
    pass


class Chromium:
    def __init__(self, profile, log_path, window=(1024, 768)):
        self.profile = profile
        self.events = []
        self.next_id = 0
        self.session = None
        self.buffer = b""
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        args = [
            shutil.which("chromium") or "chromium",
            "--headless=new", "--disable-gpu", "--remote-debugging-pipe",
            # A closed network: nothing to fetch, sync or update.
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-first-run", "--disable-quic", "--no-default-browser-check",
            "--mute-audio",
            "--user-data-dir=" + profile, "--window-size=%d,%d" % window,
        ]
        if os.geteuid() == 0:
            args.append("--no-sandbox")   # Chromium's sandbox refuses to run as root
        args.append("about:blank")

        def wire():
            # Through numbers above both, so that neither end is overwritten before it is moved.
            r = os.dup(to_browser_r) if to_browser_r > 4 else os.dup2(to_browser_r, 100)
            w = os.dup(from_browser_w) if from_browser_w > 4 else os.dup2(from_browser_w, 101)
            os.dup2(r, 3)
            os.dup2(w, 4)

        self.log = open(log_path, "ab")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                     preexec_fn=wire, pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        os.set_blocking(self.from_browser, False)

    # The wire.
    def _read_messages(self, timeout):
        import select
        ready, _, _ = select.select([self.from_browser], [], [], timeout)
        if not ready:
            return
        chunk = os.read(self.from_browser, 1 << 20)
        if not chunk:
            raise ChromiumError("the browser closed its end of the pipe (exit %s)" % self.proc.poll())
        self.buffer += chunk
        while b"\0" in self.buffer:
            raw, self.buffer = self.buffer.split(b"\0", 1)
            self.events.append(json.loads(raw))

    def send(self, method, params=None, session=True, timeout=60):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self.to_browser, data):]
        deadline = time.monotonic() + timeout
        while True:
            for i, m in enumerate(self.events):
                if m.get("id") == self.next_id:
                    del self.events[i]
                    if "error" in m:
                        raise ChromiumError("%s: %s" % (method, m["error"]))
                    return m.get("result", {})
            left = deadline - time.monotonic()
            if left <= 0:
                raise ChromiumError("no answer to %s in %d s" % (method, timeout))
            self._read_messages(min(left, 0.5))

    def wait_event(self, method, predicate=lambda p: True, timeout=60):
        """The first event `method` whose parameters satisfy `predicate`, taken off the list."""
        deadline = time.monotonic() + timeout
        while True:
            for i, m in enumerate(self.events):
                if m.get("method") == method and predicate(m.get("params", {})):
                    del self.events[i]
                    return m["params"]
            left = deadline - time.monotonic()
            if left <= 0:
                raise ChromiumError("no %s event in %d s" % (method, timeout))
            self._read_messages(min(left, 0.5))

    def pump(self, seconds=0.0):
        """Reads what the browser sent for `seconds` (events are kept)."""
        deadline = time.monotonic() + seconds
        while True:
            self._read_messages(max(0.0, min(0.05, deadline - time.monotonic())))
            if time.monotonic() >= deadline:
                return

    def drop_events(self, method):
        self.events = [m for m in self.events if m.get("method") != method]

    # The page.
    def attach_page(self):
        targets = self.send("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.send("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Performance"):
            self.send(domain + ".enable")
        return self.session

    def evaluate(self, expression, await_promise=False, timeout=60):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": await_promise}, timeout=timeout)
        if "exceptionDetails" in r:
            raise ChromiumError("%s: %s" % (expression[:60], r["exceptionDetails"]))
        return r["result"].get("value")

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.send("Browser.close", session=False, timeout=10)
        except (ChromiumError, OSError):
            pass
        try:
            self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for fd in (self.to_browser, self.from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        self.log.close()


def new_profile(parent):
    return tempfile.mkdtemp(prefix="chromium-profile-", dir=parent)
