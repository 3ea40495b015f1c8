# Sourced by the Windows e2e scripts: one copy of the game (unzipped or installed) played under Wine.
# play_copy GAME_DIR NAME: its executables and DLLs are stripped, vxplay.exe verifies the kept
# replays, the game's --version and --help, README.txt, its message box without a console, Start
# with a damaged pack and its box, the launcher, the options screen, Start, F12 into Pictures,
# Escape, the replay it saved verified by the Linux vxplay, closing with exit code 0.
# The caller has started X and Wine and defines fail, root, data, native and out; afterwards
# $replay is the replay the game saved.
play_copy() {
    local game_dir=$1 name=$2 f
    # What players download carries no debugging sections: the build folder keeps those.
    for f in "$game_dir"/*.exe "$game_dir"/*.dll; do
        x86_64-w64-mingw32-objdump -h "$f" | grep -q ' \.debug_' && fail "$name: $(basename "$f") is not stripped"
    done
    for f in "$root"/tests/golden/*.vxr; do
        wine "$game_dir/vxplay.exe" --replay "$(winepath -w "$f")" --verify >"$out/vxplay.txt" 2>&1 ||
            fail "$name: the stripped vxplay.exe does not verify $(basename "$f"): $(tail -3 "$out/vxplay.txt")"
    done
    echo "e2e windows: $name: every executable and DLL is stripped, and vxplay.exe verifies the kept replays"

    appdata=$(wine_user_folder AppData/Roaming)/Vexmire
    localdata=$(wine_user_folder AppData/Local)/Vexmire
    shots=$(wine_user_folder Pictures)/Vexmire
    # Run from the user's folder: the pack is found beside the executable, not in the working directory.
    run() { (cd "$(wine_user_folder .)" && exec wine "$game_dir/vexmire.exe" "$@"); }

    DISPLAY= run --version >"$out/version.txt" 2>&1
    version=$(sed -n 's/^project(vexmire VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
    grep -q "vexmire $version" "$out/version.txt" || fail "--version said: $(cat "$out/version.txt")"
    # The words a Windows player reads: the settings file Windows has, the README beside the game
    # saying what the Information box sends them there for.
    DISPLAY= run --help >"$out/help.txt" 2>&1
    grep -qF 'Settings: %APPDATA%\Vexmire\vexmire.ini' "$out/help.txt" ||
        fail "$name: --help does not name the Windows settings file: $(tail -3 "$out/help.txt")"
    for f in SmartScreen "Run anyway" Uninstalling '%APPDATA%\Vexmire\vexmire.ini' \
             '%LOCALAPPDATA%\Vexmire\scores.txt' '%LOCALAPPDATA%\Vexmire\vexmire.log' Information LICENSE.txt; do
        grep -qF "$f" "$game_dir/README.txt" || fail "$name: README.txt does not say: $f"
    done

    # Started without a console (as from Explorer), what the program prints reaches the player in a
    # message box: a bad option's message, then exit code 2 once the box is closed.
    wine start /wait /unix "$game_dir/vexmire.exe" --no-such-option >"$out/no-console.txt" 2>&1 &
    started=$!
    box=$(e2e_wait_window "Vexmire" 120) || fail "a start without a console showed no message box for a bad option"
    e2e_screenshot "$out/no-console-box.png"
    grep -q -- "--no-such-option" "$localdata/vexmire.log" ||
        fail "the kept output lacks the bad option's message: $(cat "$localdata/vexmire.log" 2>/dev/null)"
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || wmctrl -c "Vexmire"
    e2e_wait_exit $started 60 || { kill $started; fail "closing the box did not end the program"; }
    wait $started
    echo "e2e windows: $name: started without a console, a bad option's message showed in a box"

    # A pack whose level is damaged, in the folder the game is started from: Start fails, and the box
    # that says why shows (on the thread that owns the launcher: a box on another thread with the
    # launcher as its owner waits on it for ever), with words the player can read; Return closes it
    # and the program ends with exit code 1.
    damaged="$out/damaged pack"
    mkdir -p "$damaged" && cp "$game_dir/VXDATA.GWP" "$damaged/"
    level=$("$native/vxpack" list "$damaged/VXDATA.GWP" | awk '$1 == "LEVEL01.FMP" { print $2 }')
    [ -n "$level" ] || fail "no LEVEL01.FMP in the zip's pack"
    head -c 64 /dev/zero | tr '\0' 'X' | dd of="$damaged/VXDATA.GWP" bs=1 seek="$level" conv=notrunc status=none
    (cd "$damaged" && exec wine "$game_dir/vexmire.exe" --window) >"$out/damaged.txt" 2>&1 &
    game=$!
    launcher=$(e2e_wait_window "Vexmire - Early Preview" 120) || fail "the launcher did not appear with a damaged level"
    e2e_wait_drawn "$launcher" 120 || fail "the launcher showed no picture with a damaged level"
    e2e_click_launcher "$launcher" 166 155
    box=$(e2e_wait_window "Vexmire" 120) || fail "no message box after Start with a damaged level"
    seen=
    # OCR may misread the digits of LEVEL01.FMP.
    box_says() { seen=$(e2e_window_text "$box" | tr '\n' ' '); grep -q "could not be started" <<<"$seen" && grep -q "FMP could not be loaded" <<<"$seen"; }
    e2e_wait_for 120 box_says || fail "the damaged level's box does not say what failed (read on it: $seen)"
    e2e_screenshot "$out/damaged-box.png"
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || wmctrl -c "Vexmire"
    e2e_wait_exit $game 60 || { kill $game; fail "closing the damaged level's box did not end the program"; }
    wait $game
    code=$?
    [ $code -eq 1 ] || fail "exit code $code after the damaged level's box (1 expected)"
    echo "e2e windows: $name: Start with a damaged level showed its box (\"$seen\"), exit code $code"

    run --window >"$out/game.txt" 2>&1 &
    game=$!
    alive() { kill -0 $game 2>/dev/null || fail "the program ended unexpectedly during: $1"; }
    launcher=$(e2e_wait_window "Vexmire - Early Preview" 120) || fail "the launcher did not appear"
    e2e_wait_drawn "$launcher" 120 || fail "the launcher showed no picture"
    [ -f "$appdata/vexmire.ini" ] || fail "no settings file in $appdata"
    # Its path as Windows writes it (and the user's name as its letters, not as another code page's),
    # said by whichever start made it.
    cat "$out/damaged.txt" "$out/game.txt" 2>/dev/null | grep -qF "vexmire: wrote $(winepath -w "$appdata/vexmire.ini") with every setting" ||
        fail "$name: the first start does not name the settings file as Windows writes it: $(head -3 "$out/game.txt")"
    grep -q '^fire = Left Ctrl, Right Ctrl' "$appdata/vexmire.ini" || fail "the settings file lacks the default fire keys"
    echo "e2e windows: $name: the launcher is up; the settings file is $appdata/vexmire.ini"

    # The options screen: Sound, the master volume one step down, written into the file at once.
    e2e_click_launcher "$launcher" 166 215
    options=$(e2e_wait_window "Vexmire Options" 120) || fail "Options showed no options screen"
    e2e_wait_drawn "$options" 120 || fail "the options screen showed nothing"
    xdotool windowactivate --sync "$options" 2>/dev/null
    xdotool key Right Down Left
    volume_is() { grep -qE $'^volume = 95\r?$' "$appdata/vexmire.ini"; }
    e2e_wait_for 60 volume_is || fail "the volume moved on the options screen is not in the file: $(grep '^volume =' "$appdata/vexmire.ini")"
    import -window "$options" "$out/options.png" 2>/dev/null
    xdotool key Escape
    e2e_wait_gone "Vexmire Options" 60 || fail "Escape did not close the options screen"
    alive "the options screen"
    echo "e2e windows: $name: the options screen opened from the launcher; its volume step is in the file (volume = 95)"

    e2e_click_launcher "$launcher" 166 155
    window=$(e2e_wait_window "VX Game Window" 120) || fail "Start did not open the game window"
    e2e_wait_drawn "$window" 120 || fail "the game window showed no game"
    alive "the start of the game"
    echo "e2e windows: $name: Start showed the game"

    xdotool key F12
    found_shot() { ls "$shots"/vexmire-*.png >/dev/null 2>&1; }
    e2e_wait_for 60 found_shot || fail "F12 wrote no screenshot into $shots"
    shot=$(ls "$shots"/vexmire-*.png | head -1)
    [ "$(identify -format '%w x %h' "$shot")" = "640 x 480" ] || fail "the screenshot is $(identify -format '%w x %h' "$shot")"
    [ "$(od -A n -t x1 -j 24 -N 2 "$shot" | tr -d ' \n')" = "0803" ] || fail "the screenshot is not 8-bit indexed"
    cp "$shot" "$out/windows-shot.png"
    echo "e2e windows: $name: F12 wrote $(basename "$shot") into the Pictures folder, 640 x 480 indexed"

    xdotool key Escape
    e2e_wait_gone "VX Game Window" 60 || fail "Escape did not close the game window"
    e2e_wait_window "Vexmire - Early Preview" 60 >/dev/null || fail "the launcher is not back after Escape"
    found_replay() { ls "$localdata"/replays/*.vxr >/dev/null 2>&1; }
    e2e_wait_for 60 found_replay || fail "the game saved no replay in $localdata/replays"
    replay=$(ls "$localdata"/replays/*.vxr | head -1)
    # What Windows recorded is the same game on Linux, and the frame the Linux build draws at the
    # replay's end has the screenshot's palette.
    linux=$native
    [ -x "$linux/vxplay" ] || fail "no Linux vxplay in $linux to verify the replay with"
    [ -f "$data/VXDATA.GWP" ] || fail "no data set in $data for the Linux vxplay"
    "$linux/vxplay" --data "$data" --replay "$replay" --verify --frame "$out/linux-end.png" >"$out/verify.txt" 2>&1 ||
        fail "the Linux vxplay refused the replay recorded on Windows: $(cat "$out/verify.txt")"
    palette() { od -A n -t x1 -j 41 -N 768 "$1" | tr -d ' \n'; }
    [ "$(palette "$shot")" = "$(palette "$out/linux-end.png")" ] ||
        fail "the screenshot's palette is not the one the Linux build draws the game in"
    echo "e2e windows: $name: the replay recorded on Windows verifies on Linux"


    wmctrl -c "Vexmire - Early Preview" || fail "wmctrl could not ask the launcher to close"
    e2e_wait_exit $game 60 || { kill $game; fail "closing the launcher did not end the program"; }
    wait $game
    code=$?
    [ $code -eq 0 ] || fail "exit code $code after closing the launcher"
}
