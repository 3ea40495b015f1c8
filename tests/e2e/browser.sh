#!/usr/bin/env bash
# End-to-end: the page `make web` built, in headless Chromium against a server on 127.0.0.1 (see
# browser_page.py for what it checks). Needs the default data set and build/web/.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
web=${VX_WEB_DIR:-$root/build/web}
out=$build/e2e/browser
[ -f "$data/VXDATA.GWP" ] || e2e_skip browser "$data/VXDATA.GWP does not exist yet"
rm -rf "$out" && mkdir -p "$out"
# The page's folder carries its licences: ours and those of the libraries compiled into it.
for f in LICENSE.txt licenses/libsdl2.txt licenses/libpng1.6.txt licenses/dejavu-fonts.txt; do
    [ -s "$web/$f" ] || { echo "e2e browser: FAIL: the page's folder lacks $f"; exit 1; }
done
# The help the Information box points to is on the page.
grep -q '<h2 id="information">Information</h2>' "$web/index.html" ||
    { echo "e2e browser: FAIL: the page has no Information part in its help"; exit 1; }
exec python3 "$root/tests/e2e/browser_page.py" "$build" "$data" "$web" "$out"
