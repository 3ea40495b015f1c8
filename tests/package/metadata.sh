#!/usr/bin/env bash
# The installed metadata holds up: the desktop entry and the AppStream metainfo validate and name
# one id, the manual pages render without a warning and list every option the programs print in
# their usage, and every version that is written down is the build's.
# Arguments: source folder, build folder, project version.
set -u
src=$1; build=$2; version=$3
id=io.github.vexmire.Vexmire
status=0
fail() { echo "FAIL: $*"; status=1; }

# Desktop entry and metainfo.
desktop-file-validate "$src/data/$id.desktop" || fail "desktop-file-validate rejects $id.desktop"
appstreamcli validate --no-net "$src/data/$id.metainfo.xml" || fail "appstreamcli rejects $id.metainfo.xml"
grep -q "<id>$id</id>" "$src/data/$id.metainfo.xml" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$src/data/$id.metainfo.xml" ||
    fail "the metainfo does not launch $id.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$src/data/$id.desktop")
[ "$exec_line" = vexmire ] || fail "the desktop entry runs '$exec_line', not vexmire"

# The licence: MIT (Expat) in LICENSE, in the metainfo, and in the package's machine-readable
# copyright file, whose Expat text is LICENSE's word for word; every licence a Files paragraph
# names has its text in a paragraph of its own.
copyright=$src/packaging/copyright
grep -q '^<project_license>MIT</project_license>$' <(sed 's/^ *//' "$src/data/$id.metainfo.xml") ||
    fail "the metainfo's project_license is not MIT"
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
[ "$(awk '/^Files: \*$/ {f = 1; next} f && /^License:/ {print; exit}' "$copyright")" = "License: Expat" ] ||
    fail "the copyright file does not license Files: * under Expat"
words() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
license_text=$(sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE" | words)
copyright_text=$(awk -v RS= '/^License: Expat\n/' "$copyright" | tail -n +2 | sed 's/^ \.$//; s/^ //' | words)
[ -n "$license_text" ] && [ "$license_text" = "$copyright_text" ] ||
    fail "the copyright file's Expat text is not LICENSE's"
for name in $(sed -n 's/^License: //p' "$copyright" | sed 's/ and /\n/g' | sort -u); do
    grep -qx "License: $name" <(awk '/^$/ {p = 0} /^Files:/ {p = 1} !p' "$copyright") ||
        fail "the copyright file names the licence $name without its text"
done

# Versions: the newest release in the metainfo and the change log, and the manual pages' title lines.
newest=$(grep -o '<release version="[^"]*"' "$src/data/$id.metainfo.xml" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is '$newest', the build's version $version"
logged=$(head -1 "$src/packaging/changelog" | sed -n 's/^vexmire (\([^)]*\)).*/\1/p')
[ "$logged" = "$version" ] || fail "the change log's newest entry is '$logged', the build's version $version"

# Manual pages: as the build configured them, rendered with every warning on.
for page in "$build/man/source/vexmire.6" "$build/man/source/vexmire-tools.6"; do
    [ -f "$page" ] || { fail "$page was not generated"; continue; }
    grep -q "\"vexmire $version\"" "$page" || fail "$(basename "$page") does not carry version $version"
    warnings=$(groff -ww -z -man "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff warns on $(basename "$page"): $warnings"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns on $(basename "$page"): $warnings"
done

# Every long option a program prints in its usage (on either stream, whatever its exit status) is in
# its page. Without a display the game can open no window, so a game that does not know --help ends.
# A game that starts instead would write its first settings file; it goes here, not to the home folder.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
long_options() { grep -o -- '--[a-z][a-z0-9-]*' | sort -u; }
page_text() { sed 's/\\-/-/g' "$1"; }
check_options() {
    local page=$1; shift
    local help option
    help=$(env -u DISPLAY SDL_VIDEODRIVER=x11 XDG_CONFIG_HOME="$config" timeout 120 "$@" --help 2>&1)
    for option in $(echo "$help" | long_options); do
        [ "$option" = --help ] && continue
        page_text "$page" | grep -q -- "$option" || fail "$(basename "$1") prints $option, $(basename "$page") does not mention it"
    done
}
check_options "$build/man/source/vexmire.6" "$build/vexmire"
# A tool of commands prints each command's options after the command: vxmap render --help.
commands_of() { "$@" --help 2>/dev/null | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p'; }
for tool in vxpack vxmap vxgfx vxplay vxdata; do
    check_options "$build/man/source/vexmire-tools.6" "$build/$tool"
    for command in $(commands_of "$build/$tool"); do
        check_options "$build/man/source/vexmire-tools.6" "$build/$tool" "$command"
        page_text "$build/man/source/vexmire-tools.6" | grep -q -- "^\.B $command\$" ||
            fail "vexmire-tools.6 does not name $tool's command $command"
    done
    page_text "$build/man/source/vexmire-tools.6" | grep -q "^\.SS $tool\$" || fail "vexmire-tools.6 has no section for $tool"
done

[ $status -eq 0 ] && echo "ok: desktop entry, metainfo, licence, versions and manual pages"
exit $status
