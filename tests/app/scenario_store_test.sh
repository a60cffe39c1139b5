#!/bin/sh
# `kestrune scenario` starts every file on a fresh in-memory store, in a window too, and never
# touches the player's own store; with --prefs the files share the store it names.
# Usage: scenario_store_test.sh KESTRUNE
set -eu
kestrune="$1"
here="$(cd "$(dirname "$0")" && pwd)"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT INT TERM

# In a build with the leak checker the window's run is checked too: it ends with nothing lost.
XDG_DATA_HOME="$home" LIBGL_ALWAYS_SOFTWARE=1 \
    SDL_AUDIODRIVER=dummy xvfb-run -a "$kestrune" scenario --window \
    "$here/fresh_store_writes.kscn" "$here/fresh_store_reads_nothing.kscn"
if [ -e "$home/kestrune/prefs.sqlite3" ]; then
    echo "scenario --window wrote the player's store $home/kestrune/prefs.sqlite3"
    exit 1
fi

XDG_DATA_HOME="$home" "$kestrune" --prefs "$home/shared.sqlite3" scenario \
    "$here/fresh_store_writes.kscn" "$here/shared_store_reads_the_value.kscn"
