#!/usr/bin/env python3
"""Figures of the page in headless Chromium, to set beside scripts/bench-process.sh's desktop ones.

Each file of build/web/ as served and gzip-compressed; then, for each run on a fresh profile: the
time from navigation to the launcher drawn, and during 4 s standing and 7 s walking right in a game
the frames per second, the share of the time the page's main thread was busy and its busy time per
frame (Chromium's TaskDuration). Each figure is the median of the runs. With --throttle: instead, for a network of 5 and of 20 Mbit/s
(Chromium's throttling, 20 ms of latency) and the files served compressed and as they are, the bytes
that crossed it and the time from navigation to the launcher drawn, on a fresh profile each run.
With --frames WxH: instead, the page in a view of W x H CSS pixels (its canvas as many pixels) run
as scripts/bench-process.sh runs the desktop game: 4 s standing, then left along the landing deck
(held 1 s first, then 4 s measured while the view scrolls every frame); per run, the main thread's
busy time per frame of each part, the part of it in the game's frame
(animation-frame callbacks) and in putImageData, and the canvas's size (scripts/bench-page.sh sets them beside the
desktop's).
Usage: bench-web.py BUILD WEB [RUNS] [--throttle | --frames WxH]
"""
import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "e2e"))
from browser_page import Page, read_logo, serve, view  # noqa: E402
from chromium import Chromium  # noqa: E402


def task_seconds(browser):
    return {m["name"]: m["value"] for m in browser.send("Performance.getMetrics")["metrics"]}["TaskDuration"]


def measure(browser, page, seconds, key=None):
    frames0, busy0, t0 = browser.evaluate("Module.vxFrames || 0"), task_seconds(browser), time.monotonic()
    if key:
        page.hold(key, seconds)
    else:
        browser.pump(seconds)
    frames = browser.evaluate("Module.vxFrames || 0") - frames0
    busy, wall = task_seconds(browser) - busy0, time.monotonic() - t0
    return frames / wall, 100 * busy / wall, 1000 * busy / max(1, frames)


def throttled(build, web, runs):
    logo = read_logo(os.path.join(build, "resources", "VXLOGO.bmp"))
    work = tempfile.mkdtemp(prefix="bench-web-")
    try:
        for mbit in (5, 20):
            for compress in (False, True):
                server = serve(web, compress)
                url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
                sizes, times = [], []
                for run in range(runs):
                    browser = Chromium(os.path.join(work, "throttled%d" % run), os.path.join(work, "chromium.log"))
                    try:
                        browser.attach_page()
                        browser.send("Network.enable")
                        browser.send("Network.emulateNetworkConditions", {
                            "offline": False, "latency": 20, "downloadThroughput": mbit * 1e6 / 8,
                            "uploadThroughput": mbit * 1e6 / 8})
                        page = Page(browser, url, logo)
                        started = time.monotonic()
                        browser.send("Page.navigate", {"url": url})
                        drawn = page.wait_launcher("the launcher was not drawn", 120)
                        times.append(1000 * (drawn - started))
                        sizes.append(sum(m["params"]["encodedDataLength"] for m in browser.events
                                         if m.get("method") == "Network.loadingFinished"))
                    finally:
                        browser.close()
                        shutil.rmtree(os.path.join(work, "throttled%d" % run), ignore_errors=True)
                server.shutdown()
                print("web_throttled %2d Mbit/s %-12s %9d bytes %8.0f ms to the launcher   (runs: %s)" % (
                    mbit, "compressed" if compress else "as they are", statistics.median(sizes),
                    statistics.median(times), " ".join("%.0f" % t for t in times)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


# The time the page spends in putImageData (however the game calls it), summed in window.vxPutMs, and
# in animation-frame callbacks (the game's frame, from its resuming to its next wait), in window.vxRafMs.
PUT_TIMER = """(function() {
    var proto = CanvasRenderingContext2D.prototype, put = proto.putImageData, raf = window.requestAnimationFrame;
    window.vxPutMs = window.vxRafMs = 0;
    window.requestAnimationFrame = function(callback) {
        return raf.call(window, function(t) {
            var s = performance.now();
            try { callback(t); } finally { window.vxRafMs += performance.now() - s; }
        });
    };
    proto.putImageData = function() {
        var t = performance.now();
        put.apply(this, arguments);
        window.vxPutMs += performance.now() - t;
    };
    return true;
})()"""


def frames(build, web, runs, size):
    width, height = (int(v) for v in size.split("x"))
    logo = read_logo(os.path.join(build, "resources", "VXLOGO.bmp"))
    server = serve(web)
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    work = tempfile.mkdtemp(prefix="bench-web-")
    try:
        for run in range(runs):
            browser = Chromium(os.path.join(work, "profile%d" % run), os.path.join(work, "chromium.log"),
                               window=(width, height))
            try:
                browser.attach_page()
                view(browser, width, height)
                page = Page(browser, url, logo)
                browser.send("Page.navigate", {"url": url})
                browser.wait_event("Page.loadEventFired", timeout=60)
                page.wait_launcher("the launcher was not drawn")
                page.click(166, 155)
                page.wait_game("Start did not start a game")
                browser.pump(2)
                canvas = browser.evaluate("Module.canvas.width + 'x' + Module.canvas.height")
                browser.evaluate(PUT_TIMER)
                figures = []
                for part, key in (("stand", None), ("scroll", "ArrowLeft")):
                    if key:
                        page.key(key, True)
                        browser.pump(1)
                    timers = "[Module.vxFrames || 0, window.vxPutMs, window.vxRafMs]"
                    before = browser.evaluate(timers)
                    _, _, per_frame = measure(browser, page, 4)
                    after = browser.evaluate(timers)
                    n = max(1, after[0] - before[0])
                    figures += ["%s_main_ms_per_frame %.3f %s_frame_ms_per_frame %.3f %s_put_ms_per_frame %.3f" % (
                        part, per_frame, part, (after[2] - before[2]) / n, part, (after[1] - before[1]) / n)]
                    if key:
                        page.key(key, False)
                print("page_frames canvas %s %s" % (canvas, " ".join(figures)), flush=True)
                page.tap("Escape")
            finally:
                browser.close()
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


def main():
    build, web = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3].isdigit() else 3
    if "--throttle" in sys.argv:
        throttled(build, web, runs)
        return
    if "--frames" in sys.argv:
        frames(build, web, runs, sys.argv[sys.argv.index("--frames") + 1])
        return
    total = total_gz = 0
    for name in sorted(os.listdir(web)):
        if name.endswith((".gz", ".br")):
            continue
        with open(os.path.join(web, name), "rb") as f:
            raw = f.read()
        packed = len(gzip.compress(raw, 9))
        total, total_gz = total + len(raw), total_gz + packed
        print("web_file %-14s %9d bytes %9d gzip" % (name, len(raw), packed))
    print("web_file %-14s %9d bytes %9d gzip" % ("(all)", total, total_gz))
    logo = read_logo(os.path.join(build, "resources", "VXLOGO.bmp"))
    server = serve(web)
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    figures = {}
    work = tempfile.mkdtemp(prefix="bench-web-")
    try:
        for run in range(runs):
            profile = os.path.join(work, "profile%d" % run)
            browser = Chromium(profile, os.path.join(work, "chromium.log"))
            try:
                browser.attach_page()
                page = Page(browser, url, logo)
                started = time.monotonic()
                browser.send("Page.navigate", {"url": url})
                browser.wait_event("Page.loadEventFired", timeout=60)
                drawn = page.wait_launcher("the launcher was not drawn")
                figures.setdefault("launcher_ms", []).append(1000 * (drawn - started))
                page.click(166, 155)
                page.wait_game("Start did not start a game")
                for label, key, seconds in (("stand", None, 4), ("walk", "ArrowRight", 7)):
                    fps, busy, per_frame = measure(browser, page, seconds, key)
                    figures.setdefault(label + "_fps", []).append(fps)
                    figures.setdefault(label + "_main_thread_percent", []).append(busy)
                    figures.setdefault(label + "_main_thread_ms_per_frame", []).append(per_frame)
                page.tap("Escape")
            finally:
                browser.close()
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    for name, values in figures.items():
        print("web %-32s %8.2f   (runs: %s)" % (name, statistics.median(values),
                                               " ".join("%.2f" % v for v in values)))


main()
