#!/usr/bin/env python3
"""Checks that every #include in src/ points down the library graph.

    rooms <- platform <- state, content <- frontend <- game <- scenes <- app

game is the folders fighters, ai, match and online (one library). platform/sdl sits beside the
engine layer: only app may include it. platform/internal/ holds engine-only headers: only the engine
layer itself, platform/sdl and app may include them. rooms is reached only by the engine layer and
app. Usage: check_layering.py [SRC_DIR]; --self-test plants a forbidden include in a copy and
expects the check to catch it. Exit status 1 lists every offending line.
"""
import os
import re
import shutil
import sys
import tempfile

RANK = {
    "rooms": 0,
    "platform": 1,
    "platform/sdl": 2,
    "state": 2,
    "content": 2,
    "frontend": 3,
    "game": 4,
    "scenes": 5,
    "app": 6,
}
GAME_FOLDERS = {"fighters", "ai", "match", "online"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def module_of(path):
    """The module a path under src/ (or an include of one) belongs to, or None."""
    parts = path.split("/")
    top = parts[0]
    if top == "platform":
        if len(parts) > 2 and parts[1] == "sdl":
            return "platform/sdl"
        return "platform"
    if top in GAME_FOLDERS:
        return "game"
    return top if top in RANK else None


def allowed(src_file, src_mod, inc, inc_mod):
    if inc_mod is None:
        return None  # not one of ours (a system or third-party header)
    if src_mod == inc_mod:
        return None  # within a module (rooms' client and server sides are checked by their libraries)
    internal = inc.startswith("platform/internal/")
    if internal and src_mod not in ("platform", "platform/sdl", "app"):
        return "includes an engine-internal header"
    if inc_mod == "platform/sdl" and src_mod != "app":
        return "only the executables reach the window and renderer"
    if inc.startswith("rooms/relay/") and src_mod != "app":
        return "only the executables host the relay server (the engine reaches it through EmbeddedRelay)"
    if inc_mod == "rooms" and src_mod not in ("platform", "app"):
        return "the room service is reached through the engine's network client"
    if RANK[inc_mod] >= RANK[src_mod] and not (src_mod == "platform/sdl" and inc_mod == "platform"):
        return f"{src_mod} may not include {inc_mod} (the graph points down)"
    return None


def check(src_dir):
    faults = []
    for root, _, files in os.walk(src_dir):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src_dir).replace(os.sep, "/")
            src_mod = module_of(rel)
            if src_mod is None:
                faults.append(f"{rel}: not in a known module folder")
                continue
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    inc = m.group(1)
                    why = allowed(rel, src_mod, inc, module_of(inc))
                    if why:
                        faults.append(f"{rel}:{number}: #include \"{inc}\": {why}")
    return faults


def self_test(src_dir):
    plants = [
        ("platform/world.h", '#include "fighters/player.h"'),
        ("fighters/player.h", '#include "platform/internal/type_registry.h"'),
        ("content/content.h", '#include "scenes/game_registration.h"'),
        ("frontend/menu.h", '#include "match/game_manager.h"'),
        ("match/game_manager.h", '#include "platform/sdl/game_window.h"'),
        ("state/game_prefs.h", '#include "rooms/client.h"'),
        ("platform/network_client.h", '#include "rooms/relay/relay_runner.h"'),
    ]
    if check(src_dir):
        print("self-test: the tree itself is not clean", file=sys.stderr)
        return 1
    for target, line in plants:
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "src")
            shutil.copytree(src_dir, copy)
            with open(os.path.join(copy, target), "a", encoding="utf-8") as f:
                f.write("\n" + line + "\n")
            if not check(copy):
                print(f"self-test: {line} in {target} went unnoticed", file=sys.stderr)
                return 1
    print(f"self-test: all {len(plants)} planted includes caught")
    return 0


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    here = os.path.dirname(os.path.abspath(__file__))
    src_dir = args[0] if args else os.path.join(here, "..", "src")
    if "--self-test" in argv:
        return self_test(src_dir)
    faults = check(src_dir)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} include(s) against the library graph", file=sys.stderr)
        return 1
    print("layering: every include points down the library graph")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
