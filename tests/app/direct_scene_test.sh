#!/bin/sh
# A scene opened with --scene on a fresh store starts from the main menu's first-start defaults:
# the rating at 1000 and both volumes full, so what that scene writes (a rating won or lost) is not
# replaced later by the menu's first start, and its fight is not silent.
# Usage: direct_scene_test.sh KESTRUNE
set -eu
kestrune="$1"
here="$(cd "$(dirname "$0")" && pwd)"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT INT TERM

# The online fight with a relay address where none answers: it opens, stays in the scene, and is
# closed the way a window is (SDL turns SIGTERM into a quit).
XDG_DATA_HOME="$home" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a sh -c '
    "$1" --prefs "$2" --server 127.0.0.1:9 --scene GameplayOnline >"$3" 2>&1 &
    game=$!
    sleep 4
    kill -TERM "$game"
    wait "$game"' sh "$kestrune" "$home/prefs.sqlite3" "$home/game.log" || {
    echo "the game did not end cleanly:"
    cat "$home/game.log"
    exit 1
}
"$kestrune" --prefs "$home/prefs.sqlite3" scenario "$here/direct_scene_first_run.kscn"
