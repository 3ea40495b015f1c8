"""What the page keeps, and a pad of our own, for browser_page.py.

run: the first visit on a slow network shows a loading line counting bytes with a bar, the browser
finds the page installable, after one visit the page starts and plays with the network off (its service worker); a reload in
the middle of a game keeps it as a cut replay that the Linux vxplay verifies; a replay dropped on the
page, one picked with the file button and one chosen among the kept ones each play in the page; a kept
replay deleted is gone after a reload too; a level file dropped on the page is kept in the levels
folder, also after a reload.
run_pad: a standard pad given to the page before it loads (navigator.getGamepads of our own) starts
a game from the launcher, moves the robot and fires.
"""
import base64
import json
import re
import os

from browser_page import download_kept, fail, kept_replays, note, press_kept, verify, view

REPLAYS = "/home/web_user/.local/state/vexmire/replays"


def navigate(browser, url):
    browser.drop_events("Page.loadEventFired")
    browser.send("Page.navigate", {"url": url})
    browser.wait_event("Page.loadEventFired", timeout=60)


def reload(browser):
    browser.drop_events("Page.loadEventFired")
    browser.send("Page.reload")
    browser.wait_event("Page.loadEventFired", timeout=60)


def offline_copy_complete(browser):
    """Whether the service worker controls the page and its cache holds every file of build.json."""
    return browser.evaluate(
        "(async function() {"
        " if (!navigator.serviceWorker.controller) return false;"
        " var build = await (await fetch('build.json')).json();"
        " var cache = await caches.open('vexmire-' + build.version);"
        " for (var f of build.files) if (!(await cache.match(f.name))) return false;"
        " return true; })()", await_promise=True)


def part_written(browser):
    """Bytes of the replay being written, once the page's storage has been told of it."""
    return browser.evaluate(
        "(function() { try { return Module.FS.readdir(%s).filter(function(n) { return /\\.vxr\\.part$/.test(n); })"
        ".map(function(n) { return Module.FS.stat(%s + '/' + n).size; })[0] || 0; } catch (e) { return 0; } })()"
        % (json.dumps(REPLAYS), json.dumps(REPLAYS)))


def watched_to_the_end(page, what):
    """Start plays the replay the page was given; the game ends by itself when it is over."""
    if not page.browser.evaluate("Module.vxWatching || ''"):
        fail("%s: the page was not started to watch a replay" % what)
    page.wait_launcher("%s: the launcher was not drawn" % what)
    page.click(166, 155)
    page.wait_game("%s: Start did not play the replay" % what)
    page.wait_launcher("%s: the replay did not end by itself" % what, 60)


def run(browser, page, context):
    downloads = context["downloads"]
    view(browser, 1280, 720)
    browser.send("Network.enable")
    # The first visit on a slow network: the loading line counts the bytes of every file, with a bar.
    browser.send("Network.emulateNetworkConditions", {"offline": False, "latency": 20, "downloadThroughput": 5e6 / 8,
                                                      "uploadThroughput": 5e6 / 8})
    navigate(browser, page.url)
    seen = []

    def loading_line():
        line = browser.evaluate("(function(s) { return s.querySelector('#bar > div') ? s.textContent + '|' +"
                                " s.querySelector('#bar > div').style.width : ''; })(document.getElementById('status'))")
        if line and re.match(r"Loading [\d,]+ of [\d,]+ bytes\|[\d.]+%$", line) and not line.startswith("Loading 0 "):
            seen.append(line)
        return bool(seen) or page.launcher_likeness() > 0.85
    page.wait_until("no loading line", loading_line, 60)
    if not seen:
        fail("the launcher came with no loading line counting bytes seen")
    page.wait_launcher("the launcher was not drawn")
    browser.send("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "downloadThroughput": -1,
                                                      "uploadThroughput": -1})
    text, width = seen[0].split("|")
    note("on a 5 Mbit/s network the loading line says \"%s\" over a bar %s full" % (text, width))
    errors = browser.send("Page.getInstallabilityErrors")["installabilityErrors"]
    if errors:
        fail("the page cannot be installed: %s" % errors)
    note("the browser finds the page installable (its manifest, icons and worker)")
    page.wait_until("the offline copy was not made", lambda: offline_copy_complete(browser), 60)
    browser.send("Network.emulateNetworkConditions", {"offline": True, "latency": 0, "downloadThroughput": -1,
                                                      "uploadThroughput": -1})
    reload(browser)
    page.wait_launcher("with the network off the launcher was not drawn")
    page.click(166, 155)
    page.wait_game("with the network off Start did not start a game")
    page.hold("ArrowRight", 1.0)
    page.tap("Escape")
    page.wait_launcher("with the network off Escape did not end the game", 30)
    browser.send("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "downloadThroughput": -1,
                                                      "uploadThroughput": -1})
    note("after one visit the page starts and plays a game with the network off")
    page.wait_until("the game's replay is not kept", lambda: len(kept_replays(browser)) >= 1, 30)

    # A reload in the middle of a game: what was written of it is kept as a cut replay.
    page.click(166, 155)
    page.wait_game("Start did not start a game")
    page.hold("ArrowRight", 4.0)
    page.wait_until("the replay being written never reached the page's storage",
                    lambda: part_written(browser) > 32 and browser.evaluate("!(Module.vxSaver && Module.vxSaver.busy)"), 30)
    reload(browser)
    page.wait_launcher("the launcher was not drawn after a reload in the middle of a game")
    cut = download_kept(browser, page, downloads, 0, lambda name: "_cut" in name)
    xs = [line["playerX"] for line in verify(context, cut, "the cut replay")]
    if max(xs) <= xs[0]:
        fail("the cut replay does not move the robot right: x from %d to at most %d" % (xs[0], max(xs)))
    rows = kept_replays(browser)
    note("a reload in the middle of a game keeps it as %s, listed first of %d (%s, %s); vxplay --verify "
         "accepts it, x from %d to %d" % (os.path.basename(cut), len(rows), rows[0][1], rows[0][2], xs[0], max(xs)))

    # Dropped on the page, the replay plays there.
    with open(cut, "rb") as f:
        data = base64.b64encode(f.read()).decode()
    browser.drop_events("Page.loadEventFired")
    browser.evaluate(
        "(function() { var raw = atob(%s), bytes = new Uint8Array(raw.length);"
        " for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);"
        " var dt = new DataTransfer(); dt.items.add(new File([bytes], %s));"
        " var stage = document.getElementById('stage');"
        " stage.dispatchEvent(new DragEvent('dragover', {dataTransfer: dt, bubbles: true, cancelable: true}));"
        " stage.dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true})); })()"
        % (json.dumps(data), json.dumps(os.path.basename(cut))))
    browser.wait_event("Page.loadEventFired", timeout=60)
    watched_to_the_end(page, "a dropped replay")
    note("a replay dropped on the page plays in it")

    # Picked with the file button.
    doc = browser.send("DOM.getDocument")
    node = browser.send("DOM.querySelector", {"nodeId": doc["root"]["nodeId"], "selector": "#replay-file"})
    browser.drop_events("Page.loadEventFired")
    browser.send("DOM.setFileInputFiles", {"nodeId": node["nodeId"], "files": [os.path.abspath(cut)]})
    browser.wait_event("Page.loadEventFired", timeout=60)
    watched_to_the_end(page, "a replay picked with the file button")
    note("a replay picked with the file button plays in the page")

    # Watched from the kept ones; deleted, it stays gone after a reload.
    page.wait_until("the kept replays are not listed", lambda: len(kept_replays(browser)) >= 2, 30)
    browser.drop_events("Page.loadEventFired")
    press_kept(browser, 0, "Watch")
    browser.wait_event("Page.loadEventFired", timeout=60)
    watched_to_the_end(page, "a kept replay")
    before = kept_replays(browser)
    press_kept(browser, 0, "Delete")
    page.wait_until("the deleted replay is still listed", lambda: len(kept_replays(browser)) == len(before) - 1, 10)
    saves = page.saves()
    page.wait_until("the deletion was not saved", lambda: page.saves() > saves or not browser.evaluate(
        "Module.vxSaver && Module.vxSaver.busy"), 30)
    navigate(browser, page.url)
    page.wait_launcher("the launcher was not drawn after the deletion")
    after = [r[0] for r in kept_replays(browser)]
    if before[0][0] in after or len(after) != len(before) - 1:
        fail("after a reload the deleted %s is listed again: %s" % (before[0][0], after))
    note("a kept replay is watched from the list, and deleted it stays gone after a reload")

    # A level file dropped on the page is kept in the levels folder, also after a reload.
    with open(os.path.join(context["data"], "LEVEL02.FMP"), "rb") as f:
        level = f.read()
    browser.evaluate(
        "(function() { var raw = atob(%s), bytes = new Uint8Array(raw.length);"
        " for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);"
        " var dt = new DataTransfer(); dt.items.add(new File([bytes], 'My Shaft.FMP'));"
        " document.getElementById('stage').dispatchEvent("
        " new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true})); })()"
        % json.dumps(base64.b64encode(level).decode()))
    kept_level = ("(function() { try { return Module.FS.readFile(Module.vxLevelsFolder + '/My_Shaft.FMP').length; }"
                  " catch (e) { return -1; } })()")
    page.wait_until("the dropped level is not in the levels folder", lambda: browser.evaluate(kept_level) == len(level), 10)
    page.wait_until("the dropped level was not saved", lambda: not browser.evaluate(
        "Module.vxSaver && Module.vxSaver.busy"), 30)
    navigate(browser, page.url)
    page.wait_launcher("the launcher was not drawn after a level was dropped")
    if browser.evaluate(kept_level) != len(level):
        fail("after a reload the dropped level is gone from %s" % browser.evaluate("Module.vxLevelsFolder"))
    note("a level dropped on the page is kept in %s as My_Shaft.FMP, also after a reload"
         % browser.evaluate("Module.vxLevelsFolder"))


# A standard-mapping pad of our own, there before the page's scripts run; the test sets window.vxPad.
FAKE_PAD = """(function() {
  var state = {axes: [0, 0, 0, 0], buttons: []};
  for (var i = 0; i < 17; ++i) state.buttons.push(0);
  window.vxPad = state;
  var start = performance.now();
  navigator.getGamepads = function() {
    return [{id: 'Vexmire test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
             timestamp: performance.now() - start,
             axes: state.axes.slice(),
             buttons: state.buttons.map(function(v) { return {pressed: v > 0.5, touched: v > 0.5, value: v}; })}];
  };
})();"""


def run_pad(browser, page, context):
    view(browser, 1280, 720)
    browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_PAD})
    navigate(browser, page.url)
    page.wait_launcher("the launcher was not drawn with a pad")

    def pad(button=None, value=0, axis=None):
        if button is not None:
            browser.evaluate("window.vxPad.buttons[%d] = %s" % (button, value))
        if axis is not None:
            browser.evaluate("window.vxPad.axes[%d] = %s" % (axis, value))

    # The pad's A on the launcher's Start, pressed until the launcher goes: the pad is read once a
    # frame, and a press counts only once the pad has been seen with A up.
    def press_a():
        pad(button=0, value=1)
        browser.pump(0.3)
        pad(button=0, value=0)
        browser.pump(0.3)
        return page.launcher_likeness() < 0.85
    page.wait_until("the pad's A on the launcher did nothing", press_a, 30)
    page.wait_game("the pad's A on the launcher did not start a game")
    note("the pad's A starts a game from the launcher")
    browser.pump(0.5)
    pad(axis=0, value=1)
    browser.pump(2.0)
    pad(button=0, value=1)
    browser.pump(1.0)
    pad(button=0, value=0)
    pad(axis=0, value=0)
    page.tap("Escape")
    page.wait_launcher("Escape did not end the game played by pad", 30)
    replay = download_kept(browser, page, context["downloads"], 0)
    trace = verify(context, replay, "the replay of a game played by pad")
    xs = [t["playerX"] for t in trace]
    if max(xs) <= xs[0]:
        fail("by pad the robot did not go right: x from %d to at most %d" % (xs[0], max(xs)))
    # Fired once it had gone halfway (the A that started the game may have fired at once too).
    went = next(i for i, t in enumerate(trace) if t["playerX"] >= xs[0] + (max(xs) - xs[0]) // 2)
    # A shot sets the weapon's cooldown (the ammunition it took may be back before the next line).
    shots = [t["tick"] for t in trace[went:] if t["fireCooldown"] > 0]
    if not shots:
        fail("by pad the robot never fired after moving: no line from tick %d on has a weapon cooling down"
             % trace[went]["tick"])
    note("by pad the robot went right from x %d to %d and fired (cooling down at tick %d); the replay verifies"
         % (xs[0], max(xs), shots[0]))
