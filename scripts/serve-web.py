#!/usr/bin/env python3
"""Serves the page of build/web/ for trying it locally, as a server set up for it would: a file's
.br or .gz copy (made by the build beside it) is sent with Content-Encoding when the browser takes
that encoding, with the file's own type and Vary: Accept-Encoding; anything else as it is.
Usage: scripts/serve-web.py [FOLDER [PORT [ADDRESS]]]   (build/web, 8000, 127.0.0.1)
"""
import email.utils
import functools
import http.server
import os
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                             ".webmanifest": "application/manifest+json", ".json": "application/json"})
    quiet = False
    compress = True

    def accepted(self):
        wanted = set()
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, q = part.strip().partition(";")
            if q.strip().replace(" ", "") in ("q=0", "q=0.0", "q=0.00", "q=0.000"):
                continue
            wanted.add(name.strip().lower())
        return wanted

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            return super().send_head()
        wanted = self.accepted() if self.compress else set()
        for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
            if encoding in wanted and os.path.isfile(path + suffix) and os.path.isfile(path):
                if self.unchanged(path):
                    self.send_response(304)
                    self.send_header("Vary", "Accept-Encoding")
                    self.end_headers()
                    return None
                try:
                    f = open(path + suffix, "rb")
                except OSError:
                    break
                size = os.fstat(f.fileno()).st_size
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", encoding)
                self.send_header("Content-Length", str(size))
                self.send_header("Vary", "Accept-Encoding")
                self.send_header("Last-Modified", self.date_time_string(int(os.path.getmtime(path))))
                self.end_headers()
                return f
        return super().send_head()

    def unchanged(self, path):
        """Whether the browser's copy (If-Modified-Since) is as new as the file."""
        since = self.headers.get("If-Modified-Since")
        if not since or self.headers.get("If-None-Match"):
            return False
        try:
            return int(os.path.getmtime(path)) <= email.utils.parsedate_to_datetime(since).timestamp()
        except (TypeError, ValueError, OverflowError):
            return False

    def end_headers(self):
        # The page is checked for a new build at each visit; the service worker keeps it offline.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)


def make_server(folder, port=0, address="127.0.0.1", quiet=False, compress=True):
    handler = functools.partial(type("Handler", (PageHandler,), {"quiet": quiet, "compress": compress}),
                                directory=folder)
    return http.server.ThreadingHTTPServer((address, port), handler)


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "web")
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    address = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
    server = make_server(folder, port, address)
    print("serving %s on http://%s:%d/" % (folder, address, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
