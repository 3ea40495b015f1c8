#!/usr/bin/env bash
# Completes the page in OUT after emscripten wrote vexmire.js, .wasm and .data there: the page's own
# files and icons, build.json (every file with its size, and the build's version, a hash of them all),
# the service worker for that version, and .gz and .br copies beside every large file.
# Usage: scripts/web-finish.sh OUT WEB_SOURCES RESOURCES
set -euo pipefail
out=$1; src=$2; res=$3

cp "$src/index.html" "$src/page.js" "$src/replays.js" "$src/manifest.webmanifest" "$out/"
cp "$res/vexmire-192.png" "$out/icon-192.png"
cp "$res/vexmire-512.png" "$out/icon-512.png"
files=(index.html page.js replays.js manifest.webmanifest icon-192.png icon-512.png vexmire.js vexmire.wasm vexmire.data)
for f in "${files[@]}"; do
  [ -f "$out/$f" ] || { echo "web-finish: $out/$f is missing" >&2; exit 1; }
done

version=$(cd "$out" && sha256sum "${files[@]}" | sha256sum | cut -c1-16)
{
  printf '{"version": "%s", "files": [' "$version"
  sep=
  for f in "${files[@]}"; do
    printf '%s\n  {"name": "%s", "size": %d}' "$sep" "$f" "$(stat -c %s "$out/$f")"
    sep=,
  done
  printf '\n]}\n'
} >"$out/build.json.new"
mv "$out/build.json.new" "$out/build.json"

# The worker names this version, so that a new build is a new worker and a new cache at once.
list=$(printf '"%s", ' "${files[@]}" build.json)
sed -e "s/@VERSION@/$version/" -e "s/@FILES@/${list%, }/" "$src/sw.js" >"$out/sw.js"

# Compressed copies for servers that send them as they are (README: nginx gzip_static, Caddy
# precompressed, scripts/serve-web.py); old ones go first, so that none is left of an older file.
rm -f "$out"/*.gz "$out"/*.br
for f in "${files[@]}" sw.js build.json; do
  [ "$(stat -c %s "$out/$f")" -ge 4096 ] || continue
  case $f in *.png) continue ;; esac
  gzip -9 -n -c "$out/$f" >"$out/$f.gz"
  if command -v brotli >/dev/null; then brotli -q 11 -f -o "$out/$f.br" "$out/$f"; fi
done
echo "web-finish: build $version in $out"
