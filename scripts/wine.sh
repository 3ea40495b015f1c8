# Sourced by the Windows checks: a Wine prefix of this run's own in a temporary folder, with its own
# wineserver, so runs side by side never share a Windows installation or a server.

# Makes and boots the prefix and keeps its wineserver running until wine_stop; exports WINEPREFIX.
# Wine's first boot of a prefix (its registry, its system folders) takes the longest part. Wine
# names the Windows user after $USER; $1, when given, is the name instead (and becomes $USER).
wine_start() {
  export USER=${1:-${USER:-$(id -un)}}
  WINEPREFIX=$(mktemp -d /tmp/vx-wine.XXXXXX)
  export WINEPREFIX WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
  # No Mono or Gecko installer dialogs: nothing here needs .NET or the HTML engine. No
  # winemenubuilder: it copies shortcuts and associations to the Unix desktop (into
  # $XDG_DATA_HOME, which runs side by side would share) in the background while the checks go on.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # Wine links the user's Desktop, Pictures, ... to folders of the Unix home: a home of the
  # prefix's own, so that nothing a run writes lands in the home of whoever runs it.
  VX_HOME_BEFORE_WINE=$HOME
  export HOME=$WINEPREFIX/home
  mkdir -p "$HOME"
  local start=$SECONDS
  wineserver -p
  wine wineboot --init >/dev/null 2>&1
  # ... and the links themselves become plain folders of the prefix.
  local link
  for link in "$WINEPREFIX/drive_c/users/$USER"/*; do
    [ -L "$link" ] && rm "$link" && mkdir "$link"
  done
  echo "wine: prefix $WINEPREFIX booted in $((SECONDS - start)) s"
}

# Ends every process of the prefix with its server, and removes the prefix.
wine_stop() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  case "$WINEPREFIX" in /tmp/vx-wine.*) rm -rf "$WINEPREFIX" ;; esac
  unset WINEPREFIX
  export HOME=$VX_HOME_BEFORE_WINE
}

# The Unix path of a folder of the Wine user's profile: "AppData/Roaming", "Pictures", ...
wine_user_folder() {
  echo "$WINEPREFIX/drive_c/users/$USER/$1"
}
