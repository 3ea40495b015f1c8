#!/usr/bin/env bash
# The Windows installer from the Windows zip: scripts/windows-installer.sh BUILD (build/windows)
# writes BUILD/vexmire-<version>-windows-x64-setup.exe. It installs exactly the zip's files (stripped
# as they are there), and its uninstaller removes exactly those.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
zip=$(ls "$build"/vexmire-*-windows-x64.zip | head -1)
name=$(basename "$zip" .zip)
version=${name#vexmire-}; version=${version%-windows-x64}
work=$build/installer
rm -rf "$work" && mkdir -p "$work"
(cd "$work" && cmake -E tar xf "$zip")
files=$work/$name

# The File lines, folder by folder, and the Delete lines with each folder removed after its files
# (deepest first). Every name goes into an NSIS string as it stands: refuse any that would not.
install_list=$work/install.nsh
remove_list=$work/remove.nsh
: >"$install_list"; : >"$remove_list"
while IFS= read -r dir; do
    rel=${dir#"$files"}; rel=${rel#/}
    target='$INSTDIR'${rel:+\\${rel//\//\\}}
    echo "SetOutPath \"$target\"" >>"$install_list"
    while IFS= read -r file; do
        base=$(basename "$file")
        [[ $base =~ ^[A-Za-z0-9._+-]+$ ]] || { echo "windows-installer: cannot name '$file' in the installer" >&2; exit 1; }
        echo "File \"$file\"" >>"$install_list"
        echo "Delete \"$target\\$base\"" >>"$remove_list"
    done < <(find "$dir" -mindepth 1 -maxdepth 1 -type f | sort)
done < <(find "$files" -type d | sort)
find "$files" -mindepth 1 -type d | sort -r | while IFS= read -r dir; do
    rel=${dir#"$files"/}
    echo "RMDir \"\$INSTDIR\\${rel//\//\\}\"" >>"$remove_list"
done

IFS=. read -r -a parts <<<"$version.0.0.0"
out=$build/$name-setup.exe
makensis -V2 -NOCD -DVERSION="$version" -DVERSION4="${parts[0]}.${parts[1]}.${parts[2]}.${parts[3]}" \
    -DOUTFILE="$out" -DFILES="$files" -DICON="$build/resources/vexmire.ico" \
    -DINSTALL_LIST="$install_list" -DREMOVE_LIST="$remove_list" "$root/packaging/windows/installer.nsi"
echo "$out"
