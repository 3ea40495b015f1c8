#!/usr/bin/env bash
# End-to-end for the Windows installer under Wine in Xvfb, for a user with letters outside ASCII and
# a space in their name: a silent install for that user (into their LocalAppData\Programs) and one
# for all users into a folder of our choosing; each time every file of the zip installed, the
# shortcuts, the Apps entry and the .vxr association in the registry, the installed copy played as
# the zip's is (tests/windows/play_copy.sh), a replay opened through its association played by
# --play, then a silent uninstall that leaves no installed file and keeps the player's own files;
# last, an uninstall by hand that asks about the player's files and, answered Yes, removes them.
# tests/windows/installer.sh BUILD DATA [NATIVE] (build/windows, build/data, build/release)
set -u
build=$(cd "$1" && pwd); data=$(cd "$2" && pwd); native=$(cd "${3:-$(dirname "$0")/../../build/release}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
# shellcheck source=../../scripts/wine.sh
source "$root/scripts/wine.sh"
# shellcheck source=play_copy.sh
source "$root/tests/windows/play_copy.sh"
# A folder of this run's own (two runs from one build folder must not share one), kept when the
# run fails so that its screenshots and outputs can be looked at.
mkdir -p "$build/e2e"
out=$(mktemp -d "$build/e2e/installer.XXXXXX")
finish() {
    local code=$?
    e2e_cleanup
    wine_stop
    if [ $code -eq 0 ]; then rm -rf "$out"; else echo "e2e installer: what this run left is in $out"; fi
}
trap finish EXIT
# A game started through START has no console: what it said is in its kept output.
fail() {
    echo "e2e installer: FAIL: $*"
    sed 's/^/  game: /' "$out/game.txt" 2>/dev/null | tail -20
    [ -n "${user_dir:-}" ] && sed 's/^/  kept: /' "$user_dir/AppData/Local/Vexmire/vexmire.log" 2>/dev/null | tail -20
    echo "  windows: $(wmctrl -l 2>/dev/null | cut -d' ' -f5- | tr '\n' ';')"
    exit 1
}

setup=$(ls "$build"/vexmire-*-windows-x64-setup.exe 2>/dev/null | head -1)
zip=$(ls "$build"/vexmire-*-windows-x64.zip 2>/dev/null | head -1)
[ -n "$setup" ] && [ -n "$zip" ] || fail "no installer or zip in $build (make windows)"
version=$(sed -n 's/^project(vexmire VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
mkdir -p "$out/zip" && (cd "$out/zip" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
zipped=$(ls -d "$out"/zip/vexmire-*-windows-x64)
(cd "$zipped" && find . -type f | sort) >"$out/zip-files.txt"

E2E_WM=openbox e2e_start_x
wine_start "Jörg Müller"
# Wine's user is an administrator, so the installer would install for all users unasked: each
# install says whom it is for.
user_dir=$(cd "$(wine_user_folder .)" && pwd)
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexmire'

# A registry key as UTF-8 text (reg prints in the console's code page; its export is UTF-16).
reg_text() {
    rm -f "$out/key.reg"
    wine reg export "$1" "$(winepath -w "$out/key.reg")" /y >/dev/null 2>&1 || return 1
    iconv -f UTF-16 -t UTF-8 "$out/key.reg" | tr -d '\r'
}
# The value line of a .reg export for a Windows string: backslashes and quotes escaped.
reg_string() { local s=${1//\\/\\\\}; echo "${s//\"/\\\"}"; }
has_line() { grep -qxF -- "$2" <<<"$1"; }

# The files of the zip, byte for byte, and the uninstaller beside them.
check_installed() {
    local dir=$1 f
    while IFS= read -r f; do
        cmp -s "$zipped/$f" "$dir/$f" || fail "$2: $f is not installed as the zip holds it"
    done <"$out/zip-files.txt"
    [ -f "$dir/uninstall.exe" ] || fail "$2: no uninstall.exe"
}

# The Apps entry and the association under ROOT (HKCU or HKLM) for the copy in DIR.
check_registry() {
    local key=$1 dir=$2 name=$3 text windir
    windir=$(winepath -w "$dir")
    text=$(reg_text "$key\\$uninstall_key") || fail "$name: no Apps entry ($key\\$uninstall_key)"
    for line in '"DisplayName"="Vexmire"' "\"DisplayVersion\"=\"$version\"" '"Publisher"="The Vexmire developers"' \
                "\"DisplayIcon\"=\"$(reg_string "\"$windir\\vexmire.exe\",0")\"" \
                "\"InstallLocation\"=\"$(reg_string "$windir")\"" \
                "\"UninstallString\"=\"$(reg_string "\"$windir\\uninstall.exe\"")\"" \
                "\"QuietUninstallString\"=\"$(reg_string "\"$windir\\uninstall.exe\" /S")\""; do
        has_line "$text" "$line" || fail "$name: the Apps entry lacks $line: $text"
    done
    # Its size in KiB: what the folder holds, give or take the uninstaller.
    local size installed
    size=$((16#$(sed -n 's/^"EstimatedSize"=dword://p' <<<"$text")))
    installed=$(du -sk --apparent-size "$dir" | cut -f1)
    [ "$size" -gt $((installed / 2)) ] && [ "$size" -le $((installed + 64)) ] ||
        fail "$name: the Apps entry gives $size KiB for a folder of $installed KiB"
    text=$(reg_text "$key\\Software\\Classes\\.vxr") || fail "$name: no .vxr association"
    has_line "$text" '@="Vexmire.Replay"' || fail "$name: .vxr is not Vexmire.Replay: $text"
    text=$(reg_text "$key\\Software\\Classes\\Vexmire.Replay") || fail "$name: no Vexmire.Replay class"
    has_line "$text" "@=\"$(reg_string "\"$windir\\vexmire.exe\" --play \"%1\"")\"" ||
        fail "$name: a replay does not open with the installed game's --play: $text"
    has_line "$text" "@=\"$(reg_string "\"$windir\\vexmire.exe\",0")\"" || fail "$name: a replay lacks the game's icon: $text"
    echo "e2e installer: $name: the Apps entry (version $version, ${size} KiB) and the .vxr association are in $key"
}

check_shortcut() {
    [ -f "$1" ] || fail "no shortcut $1"
    # The target's name is in the link as UTF-16.
    iconv -f UTF-16LE -t UTF-8 "$1" 2>/dev/null | tr -d '\0' | grep -aq 'vexmire\.exe' ||
        strings -a "$1" | grep -q 'vexmire\.exe' || fail "the shortcut $1 does not start vexmire.exe"
}

# Opening a replay as Explorer would (START starts what RUN gives): the launcher comes up, Start plays
# the replay to its end and the launcher is back, no new replay is saved, and closing ends it.
check_association() {
    local name=$1 replays=$2 before
    before=$(ls "$replays")
    shift 2
    "$@" >"$out/game.txt" 2>&1 &
    local game=$!
    launcher=$(e2e_wait_window "Vexmire - Early Preview" 120) || fail "$name: opening a replay showed no launcher"
    e2e_wait_drawn "$launcher" 120 || fail "$name: the launcher showed no picture"
    e2e_click_launcher "$launcher" 166 155
    window=$(e2e_wait_window "VX Game Window" 120) || fail "$name: Start did not play the replay"
    e2e_wait_drawn "$window" 120 || fail "$name: the replay showed no game"
    e2e_screenshot "$out/$name-replay.png"
    # A replay played back ends by itself when its game does, and adds no replay of its own.
    e2e_wait_gone "VX Game Window" 300 || fail "$name: the replay did not end by itself (was it played?)"
    e2e_wait_window "Vexmire - Early Preview" 60 >/dev/null || fail "$name: the launcher is not back after the replay"
    [ "$(ls "$replays")" = "$before" ] || fail "$name: playing a replay saved a new one (a game was played, not the replay)"
    wmctrl -c "Vexmire - Early Preview" || fail "wmctrl could not ask the launcher to close"
    e2e_wait_exit $game 60 || { kill $game; fail "$name: closing the launcher did not end the program"; }
    wait $game || fail "$name: the game opened by a replay ended with exit code $?"
    echo "e2e installer: $name: a replay opened with the game, and Start played it to its end"
}

# The player's own files: what is in their settings and state folders.
player_files() { (cd "$user_dir/AppData" && find Roaming/Vexmire Local/Vexmire -type f | sort); }

# A silent uninstall; the uninstaller runs from a copy of itself, so the end is when its entry goes.
uninstall() {
    local key=$1 dir=$2 name=$3 keep
    player_files >"$out/player-before.txt"
    [ -s "$out/player-before.txt" ] || fail "$name: the player has no files to keep"
    wine "$dir/uninstall.exe" /S || fail "$name: the silent uninstall failed"
    entry_gone() { ! wine reg query "$key\\$uninstall_key" >/dev/null 2>&1; }
    e2e_wait_for 120 entry_gone || fail "$name: the Apps entry is still there after the uninstall"
    [ ! -e "$dir" ] || fail "$name: the uninstall left $(cd "$dir" && find . | head -5 | tr '\n' ' ')"
    for keep in "$key\\Software\\Classes\\.vxr" "$key\\Software\\Classes\\Vexmire.Replay"; do
        ! wine reg query "$keep" >/dev/null 2>&1 || fail "$name: the uninstall left $keep"
    done
    player_files >"$out/player-after.txt"
    cmp -s "$out/player-before.txt" "$out/player-after.txt" ||
        fail "$name: the uninstall did not keep the player's files: $(diff "$out/player-before.txt" "$out/player-after.txt")"
    echo "e2e installer: $name: the silent uninstall removed every installed file and kept the player's $(wc -l <"$out/player-after.txt") files"
}

# The replay the associations open: one of 1500 ticks, so that its game stays on the screen long
# enough to be seen on a busy machine (the game's own replay is a moment's play), in a folder of the
# user whose name has a space and letters outside ASCII.
opened="$user_dir/Documents/a long game.vxr"
mkdir -p "$(dirname "$opened")"
"$native/vxplay" --data "$data" --ticks 1500 --record "$opened" >"$out/record.txt" 2>&1 ||
    fail "vxplay could not record the replay to open: $(tail -3 "$out/record.txt")"

# For the current user, with a desktop shortcut: into LocalAppData\Programs of "Jörg Müller".
wine "$setup" /S /CurrentUser /DesktopShortcut || fail "the silent install for the current user failed"
dir=$user_dir/AppData/Local/Programs/Vexmire
[ -d "$dir" ] || fail "the install for the current user is not in $dir"
check_installed "$dir" "for the current user"
start_menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vexmire.lnk"
check_shortcut "$start_menu"
check_shortcut "$user_dir/Desktop/Vexmire.lnk"
echo "e2e installer: for the current user: installed into '$dir', with its Start menu and desktop shortcuts"
check_registry HKCU "$dir" "for the current user"
play_copy "$dir" "installed for the current user"
# Wine's shell looks associations up in the machine's classes only, where Windows reads the user's
# first: the user's association is checked by running its command as Explorer would.
command=$(reg_text 'HKCU\Software\Classes\Vexmire.Replay\shell\open\command' | sed -n 's/^@="\\"\(.*\)\\" --play \\"%1\\""$/\1/p')
[ -n "$command" ] || fail "the user's association has no command of the form \"GAME\" --play \"%1\""
check_association user "$user_dir/AppData/Local/Vexmire/replays" \
    wine "$(winepath -u "${command//\\\\/\\}")" --play "$(winepath -w "$opened")"
uninstall HKCU "$dir" "for the current user"
[ ! -e "$start_menu" ] && [ ! -e "$user_dir/Desktop/Vexmire.lnk" ] || fail "the uninstall left a shortcut"

# For all users, into a folder of our own with letters outside ASCII (NSIS takes /D= unquoted,
# so without spaces); the association goes through Wine's own shell.
place="$out/Spiele_für_alle"
mkdir -p "$place"
wine "$setup" /S /AllUsers "/D=$(winepath -w "$place")\\Vexmire" || fail "the silent install for all users failed"
dir=$place/Vexmire
[ -d "$dir" ] || fail "the install for all users is not in $dir"
check_installed "$dir" "for all users"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vexmire.lnk"
check_shortcut "$start_menu"
[ ! -e "$user_dir/Desktop/Vexmire.lnk" ] || fail "a desktop shortcut was made unasked"
echo "e2e installer: for all users: installed into '$dir', with its Start menu shortcut"
check_registry HKLM "$dir" "for all users"
check_association machine "$user_dir/AppData/Local/Vexmire/replays" wine start /wait /unix "$opened"
uninstall HKLM "$dir" "for all users"
[ ! -e "$start_menu" ] || fail "the uninstall left the Start menu shortcut"
# Uninstalled by hand, it asks whether the player's own files go too; answered Yes, their settings,
# replays and best scores go with the game (their screenshots stay).
wine "$setup" /S /CurrentUser || fail "the silent install for the current user failed (again)"
dir=$user_dir/AppData/Local/Programs/Vexmire
check_installed "$dir" "for the current user (again)"
wine "$dir/uninstall.exe" >"$out/uninstall.txt" 2>&1 || fail "the uninstaller did not start: $(cat "$out/uninstall.txt")"
wizard=$(e2e_wait_window "Vexmire Uninstall" 120) || fail "the uninstaller showed no window"
e2e_wait_drawn "$wizard" 120 || fail "the uninstaller's window showed nothing"
e2e_screenshot "$out/uninstall-confirm.png"
xdotool windowactivate --sync "$wizard" key Return 2>/dev/null
question=
asked() { question=$(e2e_windows_named "Vexmire Uninstall" | grep -vx "$wizard" | head -1); [ -n "$question" ]; }
e2e_wait_for 120 asked || fail "the uninstaller did not ask about the player's files"
e2e_wait_drawn "$question" 120 || fail "the uninstaller's question showed nothing"
e2e_screenshot "$out/uninstall-question.png"
[ -d "$user_dir/AppData/Local/Vexmire/replays" ] || fail "the player's replays went before the question was answered"
xdotool windowactivate --sync "$question" key y 2>/dev/null
player_gone() { [ ! -e "$user_dir/AppData/Roaming/Vexmire" ] && [ ! -e "$user_dir/AppData/Local/Vexmire" ]; }
e2e_wait_for 120 player_gone || fail "answered Yes, the uninstaller left the player's files: $(player_files | head -3)"
entry_gone() { ! wine reg query "HKCU\\$uninstall_key" >/dev/null 2>&1; }
e2e_wait_for 120 entry_gone || fail "the Apps entry is still there after the uninstall by hand"
[ ! -e "$dir" ] || fail "the uninstall by hand left $(cd "$dir" && find . | head -5 | tr '\n' ' ')"
ls "$(wine_user_folder Pictures)"/Vexmire/vexmire-*.png >/dev/null 2>&1 || fail "the uninstall removed the player's screenshots"
xdotool windowactivate --sync "$wizard" key Return 2>/dev/null
e2e_wait_gone "Vexmire Uninstall" 60 || fail "the uninstaller's window did not close"
echo "e2e installer: uninstalled by hand, it asked, and answered Yes the player's settings, replays and best scores went too"
echo "e2e installer: ok"
