"""The page on a phone (390 x 844 at three screen pixels a CSS pixel, touch only), for browser_page.py.

The picture sits at the top with the touch controls below, each at least 9 mm across; a tap starts a
game, the Information box and the options screen, and closes them; the robot is moved and fires and switches weapons by fingers on the
stick and the buttons at once; the controls go when a key is used and come back at the next touch;
turned on its side the picture fills the height with the controls over its edges; paused, a tap opens the options screen (closed by a tap on its
Done) or ends the game; the summary ends by a tap; the replay the page keeps shows the moves and the shots.
"""
import json
import os
import time

from browser_page import check_fill, download_kept, fail, note, verify, view

MM = 160 / 25.4   # CSS pixels a millimetre on a phone, as web/page.js counts them
INFO_BOX = (552, 366)   # the Information box's picture (src/app/launcher/information_box.cpp), placed on the canvas
INFO_OK = (276, 341)    # the middle of its OK
OPTIONS_SCREEN = (560, 410)      # the options screen's picture (src/app/settings/options_window.h)
OPTIONS_SECOND_TAB = (170, 16)   # its second page's tab in the strip along the top
OPTIONS_DONE = (60, 170)         # the Done row of its second page
GAME = (640, 480)   # the game's picture
PAUSED_DONE = (320, 203)   # the Done row of the options screen's first page over the pause


def canvas_digest(browser):
    return browser.evaluate("(function(c) { var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data,"
                            " h = 0; for (var i = 0; i < d.length; i += 7) h = (h * 31 + d[i]) | 0; return h; })"
                            "(document.getElementById('canvas'))")


def pads(browser):
    """Each touch control's place on the page (CSS pixels), or None while hidden."""
    return json.loads(browser.evaluate(
        "JSON.stringify(['stick', 'fire', 'switch', 'pause', 'end', 'options'].reduce(function(o, id) {"
        " var e = document.getElementById(id), r = e.getBoundingClientRect();"
        " o[id] = getComputedStyle(e).display === 'none' ? null : {x: r.left + r.width / 2, y: r.top + r.height / 2,"
        " d: r.width}; return o; }, {}))"))


class Fingers:
    """Fingers on the touch screen, by CDP touch events: each has an id and stays until lifted."""
    def __init__(self, browser):
        self.browser = browser
        self.down = {}

    def _send(self, kind):
        points = [{"x": x, "y": y, "id": i, "radiusX": 8, "radiusY": 8, "force": 1}
                  for i, (x, y) in sorted(self.down.items())]
        self.browser.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def press(self, finger, x, y):
        self.down[finger] = (x, y)
        self._send("touchStart")

    def move(self, finger, x, y):
        self.down[finger] = (x, y)
        self._send("touchMove")

    def lift(self, finger):
        del self.down[finger]
        # touchEnd names the fingers still down; the one missing is the one lifted.
        self._send("touchEnd")

    def tap(self, x, y):
        self.press(9, x, y)
        self.browser.pump(0.08)
        self.lift(9)


def run(browser, page, context):
    out = context["out"]
    view(browser, 390, 844, 3, mobile=True)
    browser.send("Page.navigate", {"url": page.url})
    browser.wait_event("Page.loadEventFired", timeout=60)
    page.wait_launcher("the launcher was not drawn on the phone")
    fingers = Fingers(browser)
    # The first touch shows the controls (a phone's pointer shows them from the start).
    fingers.tap(195, 830)
    page.wait_until("no touch controls after a touch", lambda: pads(browser)["stick"] is not None, 10)
    c = check_fill(page, 390, 844, 3, "the phone upright")
    if abs(c["width"] - 390) > 1 or c["top"] > 0.5:
        fail("upright, the picture is not across the top: %s" % c)
    p = {name: at for name, at in pads(browser).items() if at is not None}
    for name, at in p.items():
        if at["d"] < 9 * MM - 0.5:
            fail("the %s control is %.1f CSS pixels across, under 9 mm (%.1f)" % (name, at["d"], 9 * MM))
        if at["y"] - at["d"] / 2 < c["top"] + c["height"] - 0.5:
            fail("upright, the %s control is over the picture: %s, picture %s" % (name, at, c))
    note("upright the picture is %.0f x %.0f at the top (%d x %d pixels); the controls below it, "
         "%.0f to %.0f CSS pixels (%.1f mm at least)" % (c["width"], c["height"], c["pixelsW"], c["pixelsH"],
                                                          min(a["d"] for a in p.values()), max(a["d"] for a in p.values()),
                                                          min(a["d"] for a in p.values()) / MM))
    browser.screenshot(os.path.join(out, "launcher-390x844.png"))

    # The Information box by tap, and closed by a tap on its OK.
    fingers.tap(*page.page_point(166, 185))
    page.wait_until("a tap on Information showed no box", lambda: page.launcher_likeness() < 0.6, 20)
    browser.screenshot(os.path.join(out, "information-390x844.png"))
    fingers.tap(*page.page_point(INFO_OK[0], INFO_OK[1], INFO_BOX))
    page.wait_launcher("a tap on the Information box's OK did not close it", 20)
    note("a tap opens the Information box and a tap on its OK closes it")

    # The options screen by tap: opened, and a tap on its second page's tab turns to that page.
    fingers.tap(*page.page_point(166, 215))
    page.wait_until("a tap on Options showed no options screen", lambda: page.launcher_likeness() < 0.6, 20)
    before = canvas_digest(browser)
    fingers.tap(*page.page_point(OPTIONS_SECOND_TAB[0], OPTIONS_SECOND_TAB[1], OPTIONS_SCREEN))
    page.wait_until("a tap on the options screen's second tab changed nothing",
                    lambda: canvas_digest(browser) != before, 10)
    browser.screenshot(os.path.join(out, "options-390x844.png"))
    fingers.tap(*page.page_point(OPTIONS_DONE[0], OPTIONS_DONE[1], OPTIONS_SCREEN))
    page.wait_launcher("a tap on the options screen's Done did not close it", 20)
    note("a tap opens the options screen, a tap on a tab turns its page and a tap on its Done closes it")

    # A tap on Start starts a game.
    fingers.tap(*page.page_point(166, 155))
    page.wait_game("a tap on Start did not start a game")
    note("a tap on Start starts a game")
    p = pads(browser)
    stick, fire, switch = p["stick"], p["fire"], p["switch"]
    r = stick["d"] / 2
    # Right on the stick and fire held at once, then up-right; a switch of weapons; the pause and back.
    fingers.press(1, stick["x"], stick["y"])
    fingers.move(1, stick["x"] + 0.9 * r, stick["y"])
    fingers.press(2, fire["x"], fire["y"])
    deadline = time.monotonic() + 2.5
    while time.monotonic() < deadline:
        browser.pump(0.2)
        fingers.move(1, stick["x"] + 0.9 * r, stick["y"] + (0.05 if int(time.monotonic() * 5) % 2 else 0))
    browser.screenshot(os.path.join(out, "game-390x844.png"))
    fingers.lift(2)
    fingers.move(1, stick["x"] + 0.7 * r, stick["y"] - 0.7 * r)
    browser.pump(1.0)
    fingers.lift(1)
    fingers.tap(switch["x"], switch["y"])
    browser.pump(0.5)
    fingers.tap(p["pause"]["x"], p["pause"]["y"])
    page.wait_until("paused, no End game or Options control", lambda: pads(browser)["options"] is not None, 10)
    browser.pump(0.3)
    browser.screenshot(os.path.join(out, "paused-390x844.png"))
    # Options by tap over the pause, and a tap on its Done back to the pause.
    m = pads(browser)
    before = canvas_digest(browser)
    fingers.tap(m["options"]["x"], m["options"]["y"])
    page.wait_until("a tap on Options over the pause showed no options screen",
                    lambda: canvas_digest(browser) != before and pads(browser)["options"] is None, 10)
    browser.screenshot(os.path.join(out, "paused-options-390x844.png"))
    fingers.tap(*page.page_point(PAUSED_DONE[0], PAUSED_DONE[1], GAME))
    page.wait_until("a tap on Done did not close the options screen over the pause",
                    lambda: pads(browser)["options"] is not None and canvas_digest(browser) == before, 10)
    note("paused, a tap on Options opens the options screen and a tap on its Done goes back to the pause")
    fingers.tap(p["pause"]["x"], p["pause"]["y"])
    page.wait_until("the End game control stayed after the pause", lambda: pads(browser)["end"] is None, 10)
    browser.pump(0.3)

    # On its side: the picture fills the height, the controls lie over its edges.
    view(browser, 844, 390, 3, mobile=True)
    page.wait_until("on its side the picture does not fill the height",
                    lambda: abs(page.canvas()["height"] - 390) <= 1 and abs(page.canvas()["pixelsH"] - 1170) <= 1, 20)
    c, p = page.canvas(), pads(browser)
    if p["stick"]["x"] > c["left"] + p["stick"]["d"] or p["fire"]["x"] < c["left"] + c["width"] - p["fire"]["d"]:
        fail("on its side the controls are not at the picture's edges: %s, picture %s" % (p, c))
    fingers.press(1, p["stick"]["x"], p["stick"]["y"])
    fingers.move(1, p["stick"]["x"] + 0.9 * p["stick"]["d"] / 2, p["stick"]["y"])
    browser.pump(1.0)
    browser.screenshot(os.path.join(out, "game-844x390.png"))
    fingers.lift(1)
    note("on its side the picture is %.0f x %.0f, filling the height, the controls over its edges" %
         (c["width"], c["height"]))

    # A key hides the controls; the next touch brings them back.
    page.tap("ArrowRight")
    page.wait_until("a key did not hide the touch controls", lambda: pads(browser)["stick"] is None, 10)
    fingers.tap(420, 200)
    page.wait_until("a touch did not bring the touch controls back", lambda: pads(browser)["stick"] is not None, 10)
    note("a key hides the touch controls and the next touch brings them back")

    # The end of the game by tap (End game on the paused game), and its summary closed by a tap.
    m = pads(browser)
    fingers.tap(m["pause"]["x"], m["pause"]["y"])
    page.wait_until("paused on its side, no End game control", lambda: pads(browser)["end"] is not None, 10)
    browser.screenshot(os.path.join(out, "paused-844x390.png"))
    m = pads(browser)
    fingers.tap(m["end"]["x"], m["end"]["y"])
    page.wait_until("a tap on End game did not end the game", lambda: pads(browser)["end"] is None, 10)
    note("paused, a tap on End game ends the game")
    browser.pump(1.2)
    fingers.tap(422, 195)
    page.wait_launcher("the launcher did not come back after the summary", 30)
    note("the summary of the game ends by a tap")
    replay = download_kept(browser, page, context["downloads"], 0)
    trace = verify(context, replay, "the replay of a game played by touch")
    xs = [t["playerX"] for t in trace]
    # A shot sets the weapon's cooldown (the ammunition it took may be back before the next line).
    shots = [t["tick"] for t in trace if t["fireCooldown"] > 0]
    weapons = set(t["weapon"] for t in trace)
    if max(xs) <= xs[0]:
        fail("played by touch, the robot did not go right: x from %d to at most %d" % (xs[0], max(xs)))
    if not shots:
        fail("played by touch, the robot never fired: no line has a weapon cooling down")
    if len(weapons) < 2:
        fail("played by touch, the weapon never changed: %s" % weapons)
    note("the kept replay verifies: by touch the robot went right from x %d to %d, fired (cooling down at tick %d) "
         "and switched weapons %s" % (xs[0], max(xs), shots[0], sorted(weapons)))
