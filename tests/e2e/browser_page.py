"""End to end in headless Chromium: the page of build/web/ served on 127.0.0.1 plays the game.

The launcher is drawn, a click on Start and Return each start a game, the arrow keys move the robot, F12 downloads
the picture, Alt+Enter and a double click ask for full screen, Escape ends the game, a volume changed
in one visit is there after a reload, and the replay the page offers for download verifies with the
Linux vxplay and shows the robot moving right, and Escape on the launcher does nothing (a page is not
closed from inside). With a damaged vexmire.data, Start shows the page's own box that says why, Return or a click
closes it, and the launcher is back. A browser without WebAssembly SIMD is told so and loads nothing.
Usage: browser_page.py BUILD DATA WEB OUT
"""
import base64
import importlib.util
import json
import os
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Chromium, ChromiumError  # noqa: E402

LAUNCHER = (320, 240)   # the launcher's picture, placed on the canvas as the game's frames are
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def place_picture(out_w, out_h, w, h):
    """Where the game puts a w x h picture on an output (src/platform/picture_fit.cpp, SCALE_AUTO)."""
    k = min(out_w // w, out_h // h)
    if k >= 1 and (out_h - k * h) * 4 <= out_h:
        return ((out_w - k * w) // 2, (out_h - k * h) // 2, k * w, k * h)
    if out_w * h <= out_h * w:
        fw, fh = out_w, out_w * h // w
    else:
        fw, fh = out_h * w // h, out_h
    return ((out_w - fw) // 2, (out_h - fh) // 2, fw, fh)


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


# Reads the canvas at the centre of each of the picture's pixels, the picture placed at (x, y) and
# w x h canvas pixels; three bytes a pixel, base64.
CANVAS_PIXELS = """(function(pw, ph) {
  var c = document.getElementById('canvas');
  var ctx = c && c.width > 0 && c.height > 0 && c.getContext('2d');
  if (!ctx) return '';
  var p = %(place)s;
  var all = ctx.getImageData(0, 0, c.width, c.height).data;
  var out = new Uint8Array(pw * ph * 3);
  for (var y = 0; y < ph; ++y) for (var x = 0; x < pw; ++x) {
    var cx = Math.floor(p[0] + (x + 0.5) * p[2] / pw), cy = Math.floor(p[1] + (y + 0.5) * p[3] / ph);
    var i = (cy * c.width + cx) * 4, o = (y * pw + x) * 3;
    out[o] = all[i]; out[o + 1] = all[i + 1]; out[o + 2] = all[i + 2];
  }
  var s = ''; for (var k = 0; k < out.length; ++k) s += String.fromCharCode(out[k]);
  return btoa(s);
})(%(w)d, %(h)d)"""

# The same rule as place_picture, in the page.
PLACE_JS = """(function(ow, oh, w, h) {
  var k = Math.min(Math.floor(ow / w), Math.floor(oh / h));
  if (k >= 1 && (oh - k * h) * 4 <= oh) return [Math.floor((ow - k * w) / 2), Math.floor((oh - k * h) / 2), k * w, k * h];
  var fw = ow * h <= oh * w ? ow : Math.floor(oh * w / h), fh = ow * h <= oh * w ? Math.floor(ow * h / w) : oh;
  return [Math.floor((ow - fw) / 2), Math.floor((oh - fh) / 2), fw, fh];
})(c.width, c.height, pw, ph)"""


class Page:
    def __init__(self, browser, url, logo):
        self.browser = browser
        self.url = url
        self.logo_w, self.logo_h, self.logo = logo
        self.script = CANVAS_PIXELS % {"w": self.logo_w, "h": self.logo_h, "place": PLACE_JS}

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

    def canvas(self):
        """The canvas on the page (CSS pixels) and its own size in pixels."""
        return json.loads(self.browser.evaluate(
            "(function(c) { var r = c.getBoundingClientRect(); return JSON.stringify({left: r.left, top: r.top,"
            " width: r.width, height: r.height, pixelsW: c.width, pixelsH: c.height}); })"
            "(document.getElementById('canvas'))"))

    def page_point(self, x, y, picture=LAUNCHER):
        """Where a point of the picture (the launcher's 320 x 240 by default) is on the page."""
        c = self.canvas()
        px, py, pw, ph = place_picture(c["pixelsW"], c["pixelsH"], picture[0], picture[1])
        sx, sy = c["width"] / c["pixelsW"], c["height"] / c["pixelsH"]
        return (c["left"] + (px + (x + 0.5) * pw / picture[0]) * sx, c["top"] + (py + (y + 0.5) * ph / picture[1]) * sy)

    def click(self, x, y, picture=LAUNCHER):
        px, py = self.page_point(x, y, picture)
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
        px, py = self.page_point(x, y)
        for count in (1, 2):
            for kind in ("mousePressed", "mouseReleased"):
                self.browser.send("Input.dispatchMouseEvent", {"type": kind, "x": px, "y": py,
                                                               "button": "left", "clickCount": count})
                self.browser.pump(0.05)

    def full_screen(self):
        return self.browser.evaluate("document.fullscreenElement === document.getElementById('stage')")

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


def serve(folder, compress=True):
    """The page served as scripts/serve-web.py serves it: compressed copies sent with Content-Encoding."""
    found = importlib.util.spec_from_file_location("serve_web", os.path.join(ROOT, "scripts", "serve-web.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    server = module.make_server(folder, quiet=True, compress=compress)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


CONTEXT = {}   # where the scenes find the build, the data set, the output folder and the downloads


def session(name, run_scene, page_url=None):
    """One scene in a browser of its own, on a fresh profile: what one player's first visit is."""
    profile = os.path.join(out, "profile-" + name)
    subprocess.run(["rm", "-rf", profile], check=True)
    browser = Chromium(profile, os.path.join(out, "chromium-%s.log" % name))
    try:
        browser.attach_page()
        browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads,
                                                     "eventsEnabled": True}, session=False)
        run_scene(browser, Page(browser, page_url or url, logo), CONTEXT)
        problems = [line for line in console_lines(browser) if "exception" in line or "Aborted" in line]
        if problems:
            fail("the page reported: %s" % problems[:3])
    except ChromiumError as e:
        fail("the browser: %s" % e)
    finally:
        browser.close()


def main():
    global build, data, web, out, downloads, url, logo
    build, data, web, out = sys.argv[1:5]
    CONTEXT.update(build=build, data=data, web=web, out=out)
    for name in ("index.html", "vexmire.js", "vexmire.wasm", "vexmire.data", "build.json", "sw.js"):
        if not os.path.isfile(os.path.join(web, name)):
            fail("%s/%s is missing: make web builds it" % (web, name))
    os.makedirs(out, exist_ok=True)
    downloads = os.path.join(out, "downloads")
    os.makedirs(downloads, exist_ok=True)
    CONTEXT["downloads"] = downloads
    logo = read_logo(os.path.join(build, "resources", "VXLOGO.bmp"))
    server = serve(web)
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    damaged = os.path.join(out, "damaged-web")
    damaged_copy(web, data, build, damaged)
    damaged_server = serve(damaged)
    damaged_url = "http://127.0.0.1:%d/index.html" % damaged_server.server_address[1]
    import browser_phone
    import browser_kept
    try:
        only = os.environ.get("VX_BROWSER_SCENES", "desktop phone kept pad damaged nosimd").split()
        scenes = (("desktop", run, None), ("phone", browser_phone.run, None), ("kept", browser_kept.run, None),
                  ("pad", browser_kept.run_pad, None),
                  ("damaged", lambda browser, page, context: run_damaged(browser, page, context["out"]), damaged_url),
                  ("nosimd", run_no_simd, None))
        for name, scene, scene_url in scenes:
            if name in only:
                session(name, scene, scene_url)
    finally:
        server.shutdown()
        damaged_server.shutdown()


def console_lines(browser):
    lines = []
    for m in browser.events:
        if m.get("method") == "Runtime.consoleAPICalled":
            lines.append(" ".join(str(a.get("value", "")) for a in m["params"]["args"]))
        elif m.get("method") == "Runtime.exceptionThrown":
            details = m["params"]["exceptionDetails"]
            lines.append("exception: %s %s" % (details.get("text", ""),
                                               details.get("exception", {}).get("description", "")[:300]))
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


def view(browser, width, height, ratio=1, mobile=False):
    """The page's window as a screen of width x height CSS pixels at a device pixel ratio."""
    browser.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                        "deviceScaleFactor": ratio, "mobile": mobile})
    if mobile:
        browser.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})


def check_fill(page, width, height, ratio, what):
    """The canvas is the largest 4:3 rectangle of the view (or the part for the picture), holding as
    many pixels as the screen shows for it, and nothing of the page scrolls."""
    def filled():
        c = page.canvas()
        return (abs(c["width"] * 3 - c["height"] * 4) <= 4 and abs(c["pixelsW"] - round(c["width"] * ratio)) <= 1
                and abs(c["pixelsH"] - round(c["height"] * ratio)) <= 1 and page.launcher_likeness() > 0.85
                and (abs(c["width"] - width) <= 1 or abs(c["height"] - height) <= 1 or "phone" in what))
    page.wait_until("%s: the canvas does not fill the window at 4:3 (%s)" % (what, page.canvas()), filled, 30)
    c = page.canvas()
    scroll = json.loads(page.browser.evaluate(
        "JSON.stringify([document.documentElement.scrollWidth, document.documentElement.scrollHeight,"
        " innerWidth, innerHeight])"))
    if scroll[0] > scroll[2] or scroll[1] > scroll[3]:
        fail("%s: the page scrolls to %d x %d in a %d x %d window" % ((what,) + tuple(scroll)))
    if c["left"] < -0.5 or c["top"] < -0.5 or c["left"] + c["width"] > width + 0.5 or c["top"] + c["height"] > height + 0.5:
        fail("%s: the canvas is partly out of the window: %s" % (what, c))
    return c


def run(browser, page, context):
    """The page on a desktop: filling each window, loading compressed, played by keys and mouse."""
    downloads, build, data = context["downloads"], context["build"], context["data"]
    browser.send("Network.enable")
    view(browser, 1920, 1080)
    started = time.monotonic()
    browser.send("Page.navigate", {"url": page.url})
    browser.wait_event("Page.loadEventFired", timeout=60)
    drawn = page.wait_launcher("the launcher was not drawn")
    note("the launcher is drawn %.0f ms after navigation" % ((drawn - started) * 1000))
    # Every file came compressed, and the loading line counted them all.
    encodings = {}
    for m in browser.events:
        if m.get("method") == "Network.responseReceived":
            r = m["params"]["response"]
            headers = {k.lower(): v for k, v in r.get("headers", {}).items()}
            encodings[r["url"].rsplit("/", 1)[-1]] = headers.get("content-encoding", "")
    for name in ("vexmire.wasm", "vexmire.data", "vexmire.js"):
        if encodings.get(name) not in ("br", "gzip"):
            fail("%s came with Content-Encoding %r (every response: %s)" % (name, encodings.get(name), encodings))
    with open(os.path.join(context["web"], "build.json")) as f:
        sizes = {e["name"]: e["size"] for e in json.load(f)["files"]}
    counted = browser.evaluate("Module.vxLoadedBytes")
    whole = sizes["vexmire.js"] + sizes["vexmire.wasm"] + sizes["vexmire.data"]
    if counted != whole:
        fail("the loading line counted %s bytes of the %d of the game's files" % (counted, whole))
    note("the game's files came %s-compressed; the loading line counted all %d bytes" % (encodings["vexmire.wasm"], whole))
    for width, height in ((1920, 1080), (1280, 720)):
        view(browser, width, height)
        c = check_fill(page, width, height, 1, "%d x %d" % (width, height))
        browser.screenshot(os.path.join(context["out"], "launcher-%dx%d.png" % (width, height)))
        note("at %d x %d the canvas is %.0f x %.0f at (%.0f, %.0f), %d x %d pixels" %
             (width, height, c["width"], c["height"], c["left"], c["top"], c["pixelsW"], c["pixelsH"]))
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
    browser.screenshot(os.path.join(context["out"], "game-1280x720.png"))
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
    replay = download_kept(browser, page, downloads, 0)
    note("the replay %s is downloaded from the kept ones (%d bytes)" % (os.path.basename(replay), os.path.getsize(replay)))
    xs = [line["playerX"] for line in verify(context, replay, "the page's replay")]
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
    # A click (what a tap becomes) on the page strip's "Sound", across the top of the 560 x 410 screen.
    page.click(170, 14, (560, 410))
    for name in ("ArrowDown", "ArrowLeft"):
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


def kept_replays(browser):
    """The page's list of kept replays, newest first: [name, date, score text] for each."""
    return browser.evaluate(
        "(function() { if (window.vxReplays) vxReplays.refresh(); return Array.prototype.map.call("
        "document.querySelectorAll('#replay-list tr.replay'), function(r) {"
        " return [r.dataset.name, r.cells[0].textContent, r.cells[1].textContent]; }); })()") or []


def press_kept(browser, index, label):
    browser.evaluate("(function() { var row = document.querySelectorAll('#replay-list tr.replay')[%d];"
                     " Array.prototype.filter.call(row.querySelectorAll('button'), function(b) {"
                     " return b.textContent === %s; })[0].click(); })()" % (index, json.dumps(label)))


def download_kept(browser, page, downloads, index, name_test=lambda n: True):
    """The kept replay at `index` of the list (newest first), downloaded by its button."""
    page.wait_until("no kept replay is listed", lambda: len(kept_replays(browser)) > index and
                    name_test(kept_replays(browser)[index][0]), 30)
    name = kept_replays(browser)[index][0]
    for old in os.listdir(downloads):
        os.remove(os.path.join(downloads, old))
    browser.drop_events("Browser.downloadProgress")
    press_kept(browser, index, "Download")
    path = download(browser, downloads, ".vxr", "the replay")
    if os.path.basename(path) != name:
        fail("the download of %s is named %s" % (name, os.path.basename(path)))
    return path


def verify(context, replay, what):
    """vxplay --verify's trace of a replay the page kept, a line every 5 ticks."""
    trace = os.path.join(context["out"], os.path.basename(replay) + ".jsonl")
    r = subprocess.run([os.path.join(context["build"], "vxplay"), "--data", context["data"], "--replay", replay,
                        "--verify", "--trace", trace, "--every", "5"], capture_output=True, text=True)
    if r.returncode != 0:
        fail("vxplay --verify refused %s: %s" % (what, r.stderr.strip()))
    with open(trace) as f:
        return [json.loads(line) for line in f if line.strip()]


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
    # The compressed copies beside it are of the whole pack: the server would send those instead.
    for suffix in (".gz", ".br"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)


def canvas_words(browser, out):
    """The words on the canvas, read by OCR from a screenshot of it scaled up."""
    r = json.loads(browser.evaluate("JSON.stringify(document.getElementById('canvas').getBoundingClientRect())"))
    shot = browser.send("Page.captureScreenshot", {"format": "png", "clip": {
        "x": r["left"], "y": r["top"], "width": r["width"], "height": r["height"], "scale": 2}})["data"]
    path = os.path.join(out, "box.png")
    with open(path, "wb") as f:
        f.write(base64.b64decode(shot))
    seen = subprocess.run(["tesseract", path, "stdout"], capture_output=True, text=True,
                          env=dict(os.environ, OMP_THREAD_LIMIT="1"))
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



def run_no_simd(browser, page, context):
    """A browser whose WebAssembly has no vectors is told why the game cannot run, and nothing is loaded."""
    browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": """
        (function() {
          var validate = WebAssembly.validate.bind(WebAssembly);
          // Any module with a vector type (0x7b) is refused, as such a browser refuses the game's.
          WebAssembly.validate = function(bytes) {
            return Array.prototype.indexOf.call(new Uint8Array(bytes), 0x7b) < 0 && validate(bytes);
          };
        })();"""})
    browser.drop_events("Page.loadEventFired")
    browser.send("Page.navigate", {"url": page.url})
    browser.wait_event("Page.loadEventFired", timeout=60)
    status = [""]

    def told():
        status[0] = browser.evaluate("document.getElementById('status').textContent") or ""
        return "lacks WebAssembly SIMD" in status[0]
    page.wait_until("a browser without WebAssembly SIMD was not told why (the page says: %s)" % status[0], told, 30)
    if browser.evaluate("typeof Module.wasmBinary") != "undefined":
        fail("the page loaded the game on a browser that cannot compile it")
    note("no WebAssembly SIMD: the page says \"%s\"" % status[0])


if __name__ == "__main__":
    main()
    print("e2e browser: passed")
