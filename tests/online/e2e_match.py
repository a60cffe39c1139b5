#!/usr/bin/env python3
"""Two headless phones play one online match through a real kestrune-relay on a free loopback
port (optionally with the relay's fault injection on) and must agree: one side's win is the
other's loss (or, when both fighters fell before either phone heard of the other's fall, both
lose), the HP each reports for the other is what that side reports for itself, both saw the same
stage from different seats, and the ratings moved by +15 for a win and -7 for a loss.
With --two-nodes the phones start together, each on its own relay node, the nodes sharing a room
directory in a redis-server of the test's own: they must still meet in one room."""
import json
import shutil
import socket
import subprocess
import sys
import time

def free_port(kind=socket.SOCK_DGRAM):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]

def stop(process):
    process.terminate()
    try:
        return process.communicate(timeout=10)[1] or ""
    except subprocess.TimeoutExpired:
        process.kill()
        return ""

def lines_of(text):
    out = []
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("{"):
            out.append(json.loads(line))
    return out

def main():
    relay, game = sys.argv[1], sys.argv[2]
    two_nodes = "--two-nodes" in sys.argv[3:]
    faults = [a for a in sys.argv[3:] if a != "--two-nodes"]
    redis = None
    if two_nodes:
        if shutil.which("redis-server") is None:
            print("redis-server is not installed (Debian package redis-server): skipped")
            return 77
        redis_port = free_port(socket.SOCK_STREAM)
        redis = subprocess.Popen(["redis-server", "--port", str(redis_port), "--bind", "127.0.0.1", "--save", "",
                                  "--appendonly", "no"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.3)
    ports = [free_port() for _ in range(2 if two_nodes else 1)]
    servers = []
    for port in ports:
        node = ["--directory", "redis://127.0.0.1:%d" % redis_port] if two_nodes else []
        servers.append(subprocess.Popen([relay, "--port", str(port)] + node + faults, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True))
    phones = []
    try:
        time.sleep(0.3)
        for s in servers:
            if s.poll() is not None:
                print("relay did not start:", s.stderr.read())
                return 1
        # A strong pilot against a weak one: a knockout well before the round clock runs out.
        for i, (player, seed, stage, level) in enumerate(((0, 11, 2, 5), (5, 12, 4, 1))):
            common = ["simulate", "--online", "--server", "127.0.0.1:%d" % ports[i % len(ports)], "--wait", "40"]
            phones.append(subprocess.Popen([game] + common + ["--player", str(player), "--seed", str(seed),
                                                              "--stage", str(stage), "--level", str(level)],
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True))
            # On one relay the second starts once the first has made its room, so it joins that room
            # at random; on two nodes both start together, so both may make a room at once.
            if not two_nodes:
                time.sleep(2.5)
        results = []
        for p in phones:
            out, err = p.communicate(timeout=170)
            if p.returncode != 0:
                print("a phone ended with", p.returncode, "\n", err[-3000:])
                return 1
            results.append(lines_of(out))
    finally:
        for p in phones:
            if p.poll() is None:
                p.kill()
        relay_log = "".join(stop(s) for s in servers)
        if redis:
            stop(redis)
    if faults and "FAULT INJECTION ON" not in relay_log:
        print("the relay did not say its faults are on")
        return 1
    a = [l for l in results[0] if "match" in l][0]
    b = [l for l in results[1] if "match" in l][0]
    for side in (results[0], results[1]):
        if not any("round" in l for l in side):
            print("a phone printed no round line")
            return 1
    print("A:", json.dumps(a))
    print("B:", json.dumps(b))
    problems = []
    # Each phone rules on its own fighter's fall. Two blows that cross on a slow link can fell both
    # fighters before either phone hears of the other's fall: then both phones lose, and each must
    # say so of a fighter it saw fall.
    double_knockout = all(side["result"] == "loss" and side["hp"]["mine"] <= 0 and side["hp"]["opponent"] <= 0
                          for side in (a, b))
    if double_knockout:
        print("double knockout: both fighters fell before either phone heard of the other's fall")
    elif sorted([a["result"], b["result"]]) != ["loss", "win"]:
        problems.append("results %s / %s" % (a["result"], b["result"]))
    for me, other in ((a, b), (b, a)):
        if abs(me["hp"]["opponent"] - other["hp"]["mine"]) > 0.01:
            problems.append("HP seen for the other side %.2f, it says %.2f" % (me["hp"]["opponent"], other["hp"]["mine"]))
        change = me["elo"]["after"] - me["elo"]["before"]
        if change != (15 if me["result"] == "win" else -7):
            problems.append("rating change %d after a %s" % (change, me["result"]))
    if sorted([a["seat"], b["seat"]]) != [0, 1]:
        problems.append("seats %d and %d" % (a["seat"], b["seat"]))
    seat0 = a if a["seat"] == 0 else b
    if a["stage"] != b["stage"] or a["stage"] != (2 if seat0 is a else 4):
        problems.append("stages %d and %d" % (a["stage"], b["stage"]))
    for p in problems:
        print("disagreement:", p)
    return 1 if problems else 0

if __name__ == "__main__":
    sys.exit(main())
