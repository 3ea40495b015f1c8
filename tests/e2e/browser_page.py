"""End to end in headless Chromium: the page of build/web/ served on 127.0.0.1 plays the game.

The launcher is drawn, a click on Start and Return each start a game, the arrow keys move the robot, F12 downloads
the picture, Alt+Enter and a double click ask for full screen, Escape ends the game, a volume changed
in one visit is there after a reload, and the replay the page offers for download verifies with the
Linux vxplay and shows the robot moving right, and Escape on the launcher does nothing (a page is not
closed from inside). With a damaged vexmire.data, Start shows the page's own box that says why, Return or a click
closes it, and the launcher is back.
Usage: browser_page.py BUILD DATA WEB OUT
"""
import base64
import functools
import http.server
import json
import os
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Chromium, ChromiumError  # noqa: E402

SCALE = 2   # the launcher's 320 x 240 picture on the page's 640 x 480 canvas


def fail(why):
    print("e2e browser: FAIL: " + why)
    sys.exit(1)


def note(what):
    print("e2e browser: " + what, flush=True)


def read_logo(path):
    """The launcher's logo (an 8-bit BMP) as rows of (r, g, b)."""
    with open(path, "rb") as f:
        b = f.read()
    offset, = struct.unpack_from("<I", b, 10)
    width, height, _, bpp = struct.unpack_from("<iiHH", b, 18)
    colours, = struct.unpack_from("<I", b, 46)
    if bpp != 8:
        fail("the logo is not an 8-bit BMP")
    palette = [tuple(b[54 + 4 * i + 2 - c] for c in range(3)) for i in range(colours or 256)]
    stride = (width + 3) & ~3
    rows = []
    for y in range(abs(height)):
        source = y if height < 0 else abs(height) - 1 - y
        row = b[offset + source * stride: offset + source * stride + width]
        rows.append([palette[i] for i in row])
    return width, abs(height), rows


# Reads the canvas at the centre of each of the picture's pixels; three bytes a pixel, base64.
CANVAS_PIXELS = """(function() {
  var c = document.getElementById('canvas');
  var ctx = c.getContext('2d');
  if (!ctx || c.width < %(w)d * %(s)d) return '';
  var all = ctx.getImageData(0, 0, %(w)d * %(s)d, %(h)d * %(s)d).data;
  var out = new Uint8Array(%(w)d * %(h)d * 3);
  for (var y = 0; y < %(h)d; ++y) for (var x = 0; x < %(w)d; ++x) {
    var i = ((y * %(s)d + 1) * %(w)d * %(s)d + x * %(s)d + 1) * 4, o = (y * %(w)d + x) * 3;
    out[o] = all[i]; out[o + 1] = all[i + 1]; out[o + 2] = all[i + 2];
  }
  var s = ''; for (var k = 0; k < out.length; ++k) s += String.fromCharCode(out[k]);
  return btoa(s);
})()"""


class Page:
    def __init__(self, browser, url, logo):
        self.browser = browser
        self.url = url
        self.logo_w, self.logo_h, self.logo = logo
        self.script = CANVAS_PIXELS % {"w": self.logo_w, "h": self.logo_h, "s": SCALE}

    def launcher_likeness(self):
        """The share of the canvas's pixels that are the logo's (the buttons cover the rest)."""
        raw = base64.b64decode(self.browser.evaluate(self.script) or "")
        if len(raw) != self.logo_w * self.logo_h * 3:
            return 0.0
        same = 0
        for y in range(self.logo_h):
            row = self.logo[y]
            base = y * self.logo_w * 3
            for x in range(0, self.logo_w, 2):
                r, g, b = row[x]
                i = base + x * 3
                if abs(raw[i] - r) + abs(raw[i + 1] - g) + abs(raw[i + 2] - b) < 24:
                    same += 1
        return same / (self.logo_h * self.logo_w / 2)

    def wait_until(self, what, test, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if test():
                return time.monotonic()
            self.browser.pump(0.05)
        fail(what + " (waited %d s)" % timeout)

    def wait_launcher(self, what, timeout=60):
        return self.wait_until(what, lambda: self.launcher_likeness() > 0.85, timeout)

    def wait_game(self, what, timeout=30):
        # The launcher gone from the canvas and the page still running.
        return self.wait_until(what, lambda: self.launcher_likeness() < 0.3 and self.running(), timeout)

    def running(self):
        return self.browser.evaluate("typeof ABORT === 'undefined' || !ABORT") is not False

    def canvas_origin(self):
        r = json.loads(self.browser.evaluate(
            "JSON.stringify(document.getElementById('canvas').getBoundingClientRect())"))
        return r["left"], r["top"]

    def click(self, x, y):
        left, top = self.canvas_origin()
        px, py = left + x * SCALE, top + y * SCALE
        self.browser.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": px, "y": py})
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.send("Input.dispatchMouseEvent",
                              {"type": kind, "x": px, "y": py, "button": "left", "clickCount": 1})

    KEYS = {"ArrowRight": ("ArrowRight", 39), "ArrowLeft": ("ArrowLeft", 37), "ArrowDown": ("ArrowDown", 40),
            "Escape": ("Escape", 27), "Enter": ("Enter", 13),
            "-": ("Minus", 189), "F12": ("F12", 123)}

    def key(self, name, down):
        code, vk = self.KEYS[name]
        params = {"type": "rawKeyDown" if down else "keyUp", "key": name, "code": code,
                  "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
        if name == "Enter" and down:
            params["text"] = "\r"
            params["type"] = "keyDown"
        self.browser.send("Input.dispatchKeyEvent", params)

    def alt_enter(self):
        send = self.browser.send
        send("Input.dispatchKeyEvent", {"type": "rawKeyDown", "key": "Alt", "code": "AltLeft",
                                        "windowsVirtualKeyCode": 18, "modifiers": 1})
        send("Input.dispatchKeyEvent", {"type": "keyDown", "key": "Enter", "code": "Enter", "text": "\r",
                                        "windowsVirtualKeyCode": 13, "modifiers": 1})
        self.browser.pump(0.1)
        send("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Enter", "code": "Enter",
                                        "windowsVirtualKeyCode": 13, "modifiers": 1})
        send("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Alt", "code": "AltLeft", "windowsVirtualKeyCode": 18})

    def double_click(self, x, y):
        left, top = self.canvas_origin()
        for count in (1, 2):
            for kind in ("mousePressed", "mouseReleased"):
                self.browser.send("Input.dispatchMouseEvent", {"type": kind, "x": left + x * SCALE, "y": top + y * SCALE,
                                                               "button": "left", "clickCount": count})
                self.browser.pump(0.05)

    def full_screen(self):
        return self.browser.evaluate("document.fullscreenElement === document.getElementById('canvas')")

    def tap(self, name):
        self.key(name, True)
        self.browser.pump(0.1)
        self.key(name, False)

    def hold(self, name, seconds):
        # A held key repeats, as a player's does.
        self.key(name, True)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.browser.pump(0.1)
        self.key(name, False)

    def read_text_file(self, path):
        return self.browser.evaluate(
            "(function(){ try { return Module.FS.readFile(%s, {encoding: 'utf8'}); } catch (e) { return null; } })()"
            % json.dumps(path))

    def saves(self):
        return self.browser.evaluate("Module.vxSaves || 0")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    global build, data, web, out
    build, data, web, out = sys.argv[1:5]
    for name in ("index.html", "vexmire.js", "vexmire.wasm", "vexmire.data"):
        if not os.path.isfile(os.path.join(web, name)):
            fail("%s/%s is missing: make web builds it" % (web, name))
    os.makedirs(out, exist_ok=True)
    downloads = os.path.join(out, "downloads")
    os.makedirs(downloads, exist_ok=True)
    for old in os.listdir(downloads):
        os.remove(os.path.join(downloads, old))
    logo = read_logo(os.path.join(build, "resources", "VXLOGO.bmp"))
    server = serve(web)
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    profile = os.path.join(out, "profile")
    subprocess.run(["rm", "-rf", profile], check=True)
    browser = Chromium(profile, os.path.join(out, "chromium.log"))
    damaged = os.path.join(out, "damaged-web")
    damaged_copy(web, data, build, damaged)
    damaged_server = serve(damaged)
    damaged_url = "http://127.0.0.1:%d/index.html" % damaged_server.server_address[1]
    try:
        run(browser, Page(browser, url, logo), downloads)
        run_damaged(browser, Page(browser, damaged_url, logo), out)
    except ChromiumError as e:
        fail("the browser: %s" % e)
    finally:
        browser.close()
        server.shutdown()
        damaged_server.shutdown()


def console_lines(browser):
    lines = []
    for m in browser.events:
        if m.get("method") == "Runtime.consoleAPICalled":
            lines.append(" ".join(str(a.get("value", "")) for a in m["params"]["args"]))
        elif m.get("method") == "Runtime.exceptionThrown":
            lines.append("exception: " + json.dumps(m["params"]["exceptionDetails"])[:400])
    return lines


def download(browser, downloads, suffix, what):
    """The one file ending in `suffix` that the download under way leaves in `downloads`."""
    done = browser.wait_event("Browser.downloadProgress", lambda p: p.get("state") in ("completed", "canceled"), 30)
    if done["state"] != "completed":
        fail("the download of %s was canceled" % what)
    found = [f for f in os.listdir(downloads) if f.endswith(suffix)]
    if len(found) != 1:
        fail("expected one downloaded %s, found %s" % (what, found))
    return os.path.join(downloads, found[0])


def run(browser, page, downloads):
    browser.attach_page()
    browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads,
                                                 "eventsEnabled": True}, session=False)
    started = time.monotonic()
    browser.send("Page.navigate", {"url": page.url})
    browser.wait_event("Page.loadEventFired", timeout=60)
    drawn = page.wait_launcher("the launcher was not drawn")
    note("the launcher is drawn %.0f ms after navigation" % ((drawn - started) * 1000))
    settings_path = "/home/web_user/.config/vexmire/vexmire.ini"
    page.wait_until("the settings file was not saved", lambda: page.saves() >= 1, 30)

    # Start by a click; the arrow key moves the robot; a volume step; Escape ends the game.
    page.click(166, 155)
    page.wait_game("a click on Start did not start a game")
    note("a click on Start starts a game")
    metrics_before = browser.send("Performance.getMetrics")["metrics"]
    frames_before = browser.evaluate("Module.vxFrames || 0")
    t0 = time.monotonic()
    page.hold("ArrowRight", 2.0)
    saves = page.saves()
    page.tap("-")
    page.wait_until("the volume step was not saved", lambda: page.saves() > saves, 30)
    page.hold("ArrowRight", 1.0)
    seconds = time.monotonic() - t0
    frames = browser.evaluate("Module.vxFrames || 0") - frames_before
    metrics_after = browser.send("Performance.getMetrics")["metrics"]
    task = {m["name"]: m["value"] for m in metrics_after}["TaskDuration"] - \
        {m["name"]: m["value"] for m in metrics_before}["TaskDuration"]
    note("playing: %.1f frames a second, main thread busy %.0f %% of the time" %
         (frames / seconds, 100 * task / seconds))
    # F12 hands the picture over as a PNG download, of the game's 640 x 480 frame.
    browser.drop_events("Browser.downloadProgress")
    page.tap("F12")
    shot = download(browser, downloads, ".png", "the screenshot")
    with open(shot, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", head[16:24]) != (640, 480):
        fail("the screenshot %s is not a 640 x 480 PNG" % os.path.basename(shot))
    note("F12 downloads the screenshot %s" % os.path.basename(shot))
    # Alt+Enter asks the browser for full screen and back; so does a double click.
    page.alt_enter()
    page.wait_until("Alt+Enter did not make the canvas full screen", page.full_screen, 10)
    page.alt_enter()
    page.wait_until("Alt+Enter did not leave full screen", lambda: not page.full_screen(), 10)
    page.double_click(160, 120)
    page.wait_until("a double click did not make the canvas full screen", page.full_screen, 10)
    note("Alt+Enter and a double click ask for full screen")
    # In full screen Escape is the browser's: it leaves full screen, and the next one ends the game.
    page.tap("Escape")
    page.wait_until("Escape did not leave full screen", lambda: not page.full_screen(), 10)
    if page.launcher_likeness() > 0.85:
        fail("the Escape that left full screen also ended the game")
    page.tap("Escape")
    page.wait_launcher("Escape did not bring the launcher back", 30)
    note("Escape leaves full screen, then ends the game")
    page.wait_until("no replay was offered for download",
                    lambda: browser.evaluate("getComputedStyle(document.getElementById('replay')).visibility")
                    == "visible", 30)
    browser.drop_events("Browser.downloadProgress")
    browser.evaluate("document.getElementById('replay').click()")
    replay = download(browser, downloads, ".vxr", "the replay")
    note("the replay %s is downloaded (%d bytes)" % (os.path.basename(replay), os.path.getsize(replay)))
    trace = os.path.join(os.path.dirname(downloads), "trace.jsonl")
    r = subprocess.run([os.path.join(build, "vxplay"), "--data", data, "--replay", replay, "--verify",
                        "--trace", trace, "--every", "50"], capture_output=True, text=True)
    if r.returncode != 0:
        fail("vxplay --verify refused the page's replay: %s" % r.stderr.strip())
    with open(trace) as f:
        xs = [json.loads(line)["playerX"] for line in f if line.strip()]
    if len(xs) < 2 or max(xs) <= xs[0]:
        fail("the replay does not move the robot right: x from %s to at most %s" % (xs[:1], max(xs or [0])))
    note("vxplay --verify accepts it; the robot went right from x %d to %d" % (xs[0], max(xs)))

    # The volume step is kept over a reload; Return on the launcher starts a game too.
    volume_line = [line for line in (page.read_text_file(settings_path) or "").splitlines()
                   if line.startswith("volume")]
    if not volume_line or volume_line[0].replace(" ", "") == "volume=100":
        fail("the volume step is not in the settings file: %s" % volume_line)
    browser.drop_events("Page.loadEventFired")
    browser.send("Page.reload")
    browser.wait_event("Page.loadEventFired", timeout=60)
    page.wait_launcher("the launcher was not drawn after the reload")
    kept = [line for line in (page.read_text_file(settings_path) or "").splitlines() if line.startswith("volume")]
    if kept != volume_line:
        fail("after the reload the settings say %s, not %s" % (kept, volume_line))
    note("after a reload the settings still say %s" % volume_line[0])
    page.tap("Enter")
    page.wait_game("Return on the launcher did not start a game")
    page.tap("Escape")
    page.wait_launcher("Escape did not bring the launcher back after a game started by Return", 30)
    note("Return on the launcher starts a game")
    # Escape on the launcher does nothing: browser players press it to leave full screen or a box. The
    # launcher answers the key after it, which it could not after a close.
    page.tap("Escape")
    page.tap("Enter")
    page.wait_game("Return after Escape on the launcher did not start a game")
    if "ended" in (browser.evaluate("document.getElementById('status').textContent") or ""):
        fail("Escape on the launcher ended the program")
    page.tap("Escape")
    page.wait_launcher("Escape did not bring the launcher back", 30)
    note("Escape on the launcher does nothing: the program runs on and the launcher answers")
    # The options screen: the launcher's Options button, Sound, the master volume one step down;
    # Escape back to the launcher; the file has it, and so has it after a reload.
    def volume_now():
        return [line for line in (page.read_text_file(settings_path) or "").splitlines()
                if line.split("=")[0].strip() == "volume"]
    before = volume_now()
    page.click(166, 215)
    page.wait_until("Options did not open its screen", lambda: page.launcher_likeness() < 0.5, 30)
    saves = page.saves()
    for name in ("ArrowRight", "ArrowDown", "ArrowLeft"):
        page.tap(name)
    page.wait_until("the volume moved on the options screen was not saved", lambda: page.saves() > saves, 30)
    # Kept to be looked at beside the other systems' pictures of the screen.
    with open(os.path.join(os.path.dirname(downloads), "options.png"), "wb") as f:
        f.write(base64.b64decode(browser.send("Page.captureScreenshot")["data"]))
    page.tap("Escape")
    page.wait_launcher("Escape did not close the options screen", 30)
    after = volume_now()
    want = "volume = %d" % (int(before[0].split("=")[1]) - 5) if before else None
    if after != [want]:
        fail("the options screen's volume step left %s in the file, not %s" % (after, want))
    browser.drop_events("Page.loadEventFired")
    browser.send("Page.reload")
    browser.wait_event("Page.loadEventFired", timeout=60)
    page.wait_launcher("the launcher was not drawn after the second reload")
    if volume_now() != after:
        fail("after the reload the settings say %s, not %s" % (volume_now(), after))
    note("the options screen opens from the launcher; its volume step (%s) is there after a reload" % after[0])
    help_text = browser.evaluate("document.getElementById('help').textContent") or ""
    if "Options" not in help_text:
        fail("the page's help does not say where Options is: %r" % help_text)
    problems = [line for line in console_lines(browser) if "exception" in line or "Aborted" in line]
    if problems:
        fail("the page reported: %s" % problems[:3])


def damaged_copy(web, data, build, folder):
    """A copy of the page whose vexmire.data holds the pack with its level overwritten."""
    subprocess.run(["rm", "-rf", folder], check=True)
    subprocess.run(["cp", "-r", web, folder], check=True)
    with open(os.path.join(data, "VXDATA.GWP"), "rb") as f:
        pack = f.read()
    listing = subprocess.run([os.path.join(build, "vxpack"), "list", os.path.join(data, "VXDATA.GWP")],
                             capture_output=True, text=True, check=True).stdout
    level = int([line.split()[1] for line in listing.splitlines() if line.startswith("LEVEL01.FMP ")][0])
    path = os.path.join(folder, "vexmire.data")
    with open(path, "rb") as f:
        packaged = bytearray(f.read())
    base = packaged.find(pack[:4096])
    if base < 0:
        fail("the pack is not in %s" % path)
    packaged[base + level: base + level + 64] = b"X" * 64
    with open(path, "wb") as f:
        f.write(packaged)


def canvas_words(browser, out):
    """The words on the canvas, read by OCR from a screenshot of it scaled up."""
    r = json.loads(browser.evaluate("JSON.stringify(document.getElementById('canvas').getBoundingClientRect())"))
    shot = browser.send("Page.captureScreenshot", {"format": "png", "clip": {
        "x": r["left"], "y": r["top"], "width": r["width"], "height": r["height"], "scale": 2}})["data"]
    path = os.path.join(out, "box.png")
    with open(path, "wb") as f:
        f.write(base64.b64decode(shot))
    seen = subprocess.run(["tesseract", path, "stdout"], capture_output=True, text=True)
    return " ".join(seen.stdout.split())


def run_damaged(browser, page, out):
    """Start on a damaged pack: the page's own box says why; Return, then a click, closes it."""
    browser.drop_events("Page.loadEventFired")
    browser.send("Page.navigate", {"url": page.url})
    browser.wait_event("Page.loadEventFired", timeout=60)
    page.wait_launcher("the launcher was not drawn with a damaged pack")
    for close in ("Return", "a click"):
        page.tap("Enter")
        seen = [""]

        def box_says():
            seen[0] = canvas_words(browser, out)
            return "could not be started" in seen[0] and "FMP could not be loaded" in seen[0]
        page.wait_until("no box says why Start failed (read on the canvas: %s)" % seen[0], box_says, 60)
        if close == "Return":
            page.tap("Enter")
        else:
            page.click(160, 120)   # the middle of the canvas, on the box
        page.wait_launcher("the launcher is not back after %s closed the box" % close, 30)
        if not page.running():
            fail("the page stopped after the box of a failed Start")
        note("a damaged pack: Start's box says \"%s\"; %s closes it and the launcher is back" % (seen[0], close))
    problems = [line for line in console_lines(browser) if "exception" in line or "Aborted" in line or
                "Uncaught" in line]
    if problems:
        fail("the page reported: %s" % problems[:3])


if __name__ == "__main__":
    main()
    print("e2e browser: passed")
