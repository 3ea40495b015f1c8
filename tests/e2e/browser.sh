#!/usr/bin/env bash
# End-to-end: the page `make web` built, in headless Chromium against a server on 127.0.0.1 (see
# browser_page.py for what it checks). Needs the default data set and build/web/.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
web=${VX_WEB_DIR:-$root/build/web}
out=$build/e2e/browser
if [ ! -f "$data/VXDATA.GWP" ]; then
    echo "e2e browser: SKIPPED: $data/VXDATA.GWP does not exist yet"
    exit 0
fi
rm -rf "$out" && mkdir -p "$out"
exec python3 "$root/tests/e2e/browser_page.py" "$build" "$data" "$web" "$out"
