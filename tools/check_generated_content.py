#!/usr/bin/env python3
"""Checks that data/ is what tools/gen_content.py writes today: runs it into a temporary folder and
compares every file byte for byte with data/, and reports files in the generated folders of data/
that the script no longer writes. A retune of the script must regenerate data/ in the same change.
Usage: check_generated_content.py [ROOT]. Exit status 1 lists every difference.
"""
import os
import subprocess
import sys
import tempfile

GENERATED = ["animation", "characters", "stages.json"]  # what gen_content.py owns under data/


def files_under(root, parts):
    found = set()
    for part in parts:
        path = os.path.join(root, part)
        if os.path.isfile(path):
            found.add(part)
        for base, _, names in os.walk(path):
            for name in names:
                found.add(os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/"))
    return found


def first_difference(a, b):
    for number, (x, y) in enumerate(zip(a.splitlines(), b.splitlines()), 1):
        if x != y:
            return "line %d" % number
    return "length"


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    data = os.path.join(root, "data")
    faults = []
    with tempfile.TemporaryDirectory(prefix="kestrune-content-") as out:
        run = subprocess.run([sys.executable, os.path.join(root, "tools", "gen_content.py"), "--out", out],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print("gen_content.py failed:\n" + run.stdout + run.stderr)
            return 1
        made = files_under(out, GENERATED)
        shipped = files_under(data, GENERATED)
        for name in sorted(made):
            with open(os.path.join(out, name), "rb") as f:
                want = f.read()
            if name not in shipped:
                faults.append("data/%s is missing (gen_content.py writes it)" % name)
                continue
            with open(os.path.join(data, name), "rb") as f:
                have = f.read()
            if have != want:
                faults.append("data/%s differs from what gen_content.py writes (first at %s)" %
                              (name, first_difference(have.decode("utf-8", "replace"), want.decode("utf-8", "replace"))))
        for name in sorted(shipped - made):
            faults.append("data/%s is not written by gen_content.py any more" % name)
    for fault in faults:
        print(fault)
    if faults:
        print("run python3 tools/gen_content.py to bring data/ up to date, and commit both")
        return 1
    print("data/ is what gen_content.py writes (%d files)" % len(made))
    return 0


if __name__ == "__main__":
    sys.exit(main())
