#!/usr/bin/env python3
"""Writes Kestrune's fighter and stage content: the JSON files under data/ that the game loads.

  python3 tools/gen_content.py            # rewrite data/ from the tables below
  python3 tools/gen_content.py --check    # only report the balance table, write nothing

The 16 characters, their combo lists, the shared animation graph, every clip (lengths, events, box
windows, bone keys of the procedural model) and the 7 stages are described here in compact tables
and expanded into the JSON the game reads, so the characters stay consistent with each other: the
same timing rules, the same event conventions, stats derived from the star ratings and balanced by
the estimate printed at the end. The generated JSON is the content; the game never runs this
script. A hand edit of data/ is fine for a quick try (the loader validates everything at start-up),
but the next run of the script overwrites it. Python 3 standard library only.
"""

import argparse
import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DATA = os.path.join(ROOT, "data")

# ------------------------------------------------------------------------------------------------
# Animation vocabulary and the shared graph
# ------------------------------------------------------------------------------------------------

ATTACKS = ["Attack%d" % n for n in range(1, 11)]
STATES = (["Idle", "Run", "Walk Back"] + ATTACKS +
          ["Skill", "Evade", "Step Back", "Gaurd", "Block", "DefenseSkill",
           "Hit01", "Hit02", "Hit03", "Hit Knockdown", "Get Up", "Die"])
LOOPING = {"Idle", "Run", "Walk Back", "Gaurd"}
PARAMETERS = (["Run", "Walk Back"] + ["Attack%d" % n for n in range(1, 10)] +
              ["Skill", "Evade", "Step Back", "Gaurd", "DefenseSkill"])
OPPONENT_TRIGGERS = ["Attack%d" % n for n in range(1, 10)] + ["Skill", "Evade", "Step Back"]

# Combo window of each attack (normalized exit time of its follow-up transitions). A follow-up
# requested earlier waits for it; the damage window of the attack closes before it.
COMBO_EXIT = {1: 0.50, 2: 0.50, 3: 0.50, 4: 0.50, 5: 0.55, 6: 0.55, 7: 0.55, 8: 0.55,
              9: 0.60, 10: 0.55}
BLEND_ATTACK = 0.05
BLEND_MOVE = 0.12


def cond(parameter, value=True):
    return {"parameter": parameter, "is": value}


def graph():
    t = []

    def add(frm, to, conditions=None, exit_time=None, blend=BLEND_MOVE):
        tr = {"from": frm, "to": to}
        if conditions:
            tr["conditions"] = conditions
        if exit_time is not None:
            tr["exitTime"] = exit_time
        tr["blend"] = blend
        t.append(tr)

    def actions_from_neutral(frm):
        add(frm, "Skill", [cond("Skill")], blend=BLEND_ATTACK)
        for n in range(1, 10):
            add(frm, "Attack%d" % n, [cond("Attack%d" % n)], blend=BLEND_ATTACK)
        add(frm, "Evade", [cond("Evade")], blend=BLEND_ATTACK)
        add(frm, "Step Back", [cond("Step Back")], blend=BLEND_ATTACK)
        add(frm, "DefenseSkill", [cond("DefenseSkill")], blend=BLEND_ATTACK)
        add(frm, "Gaurd", [cond("Gaurd")])

    actions_from_neutral("Idle")
    add("Idle", "Run", [cond("Run")])
    add("Idle", "Walk Back", [cond("Walk Back")])
    actions_from_neutral("Run")
    add("Run", "Idle", [cond("Run", False)])
    actions_from_neutral("Walk Back")
    add("Walk Back", "Idle", [cond("Walk Back", False)])

    for m in range(1, 11):
        frm = "Attack%d" % m
        w = COMBO_EXIT[m]
        for n in range(1, 10):
            add(frm, "Attack%d" % n, [cond("Attack%d" % n)], w, BLEND_ATTACK)
        add(frm, "Skill", [cond("Skill")], w, BLEND_ATTACK)
        if m == 9:
            # The heavy attack flows into its follow-through unless a follow-up took over.
            add(frm, "Attack10", None, 1.0, BLEND_ATTACK)
        add(frm, "Idle", None, 1.0)

    add("Skill", "Idle", None, 1.0)
    add("Evade", "Idle", None, 1.0)
    add("Step Back", "Idle", None, 1.0)
    add("Gaurd", "DefenseSkill", [cond("DefenseSkill")], blend=BLEND_ATTACK)
    add("Gaurd", "Idle", [cond("Gaurd", False)])
    add("Block", "DefenseSkill", [cond("DefenseSkill")], 0.3, BLEND_ATTACK)
    add("Block", "Gaurd", [cond("Gaurd")], 1.0)
    add("Block", "Idle", None, 1.0)
    add("DefenseSkill", "Idle", None, 1.0)
    for h in ("Hit01", "Hit02", "Hit03"):
        add(h, "DefenseSkill", [cond("DefenseSkill")], 0.35, BLEND_ATTACK)
        add(h, "Idle", None, 1.0)
    add("Hit Knockdown", "Get Up", None, 1.0)
    add("Get Up", "Gaurd", [cond("Gaurd")], 0.7)
    add("Get Up", "Idle", None, 1.0)

    return {
        "parameters": [{"name": p, "type": "bool"} for p in PARAMETERS],
        "defaultState": "Idle",
        "states": [{"name": s, "clip": s, "speed": 1.0, "loop": s in LOOPING} for s in STATES],
        "transitions": t,
    }


# ------------------------------------------------------------------------------------------------
# The procedural model's bones and poses
# ------------------------------------------------------------------------------------------------

BONES = {
    "body": "Body", "hips": "Body/Hips", "chest": "Body/Hips/Chest",
    "head": "Body/Hips/Chest/Head",
    "armL": "Body/Hips/Chest/ArmL", "foreL": "Body/Hips/Chest/ArmL/ForeArm",
    "armR": "Body/Hips/Chest/ArmR", "foreR": "Body/Hips/Chest/ArmR/ForeArm",
    "legL": "Body/Hips/LegL", "shinL": "Body/Hips/LegL/Shin",
    "legR": "Body/Hips/LegR", "shinR": "Body/Hips/LegR/Shin",
}
BONE_ORDER = ["body", "hips", "chest", "head", "armL", "foreL", "armR", "foreR",
              "legL", "shinL", "legR", "shinR"]

# Stances by grip. Euler degrees (x pitches a limb forward when negative, y twists, z raises sideways).
LEGS = {"legL": (-22, 0, -4), "shinL": (24, 0, 0), "legR": (16, 0, 4), "shinR": (22, 0, 0)}
STANCES = {
    "one": dict(LEGS, hips=(0, -20, 0), chest=(4, 18, 0), head=(0, 4, 0),
                armR=(-40, 0, 14), foreR=(-70, 0, 0), armL=(-30, 0, -18), foreL=(-80, 0, 0)),
    "two": dict(LEGS, hips=(0, -25, 0), chest=(4, 30, 0), head=(0, -8, 0),
                armR=(-50, -20, 6), foreR=(-55, 0, 0), armL=(-55, 30, -6), foreL=(-70, 0, 0)),
    "dual": dict(LEGS, hips=(0, -15, 0), chest=(8, 12, 0), head=(0, 2, 0),
                 armR=(-45, 0, 16), foreR=(-90, 0, 0), armL=(-45, 0, -16), foreL=(-90, 0, 0)),
    "fists": dict(LEGS, hips=(0, -22, 0), chest=(10, 20, 0), head=(10, 0, 0),
                  armR=(-30, 0, 20), foreR=(-120, 0, 0), armL=(-42, 0, -20), foreL=(-120, 0, 0)),
}
NEUTRAL = {b: (0, 0, 0) for b in BONE_ORDER}


def pose(stance, **over):
    p = dict(NEUTRAL)
    p.update(stance)
    p.update(over)
    return p


def tidy(x):
    return int(x) if float(x).is_integer() else x


def r1(x):
    return tidy(round(float(x), 1))


def t3(x):
    return tidy(round(float(x), 3))


def bone_tracks(keys):
    """keys: list of (normalized time, full pose). Static bones get a single key."""
    out = []
    for b in BONE_ORDER:
        values = [(t, k[b]) for t, k in keys]
        first = values[0][1]
        if all(v == first for _, v in values):
            out.append({"bone": BONES[b], "keys": [{"time": 0.0, "rotation": [r1(c) for c in first]}]})
            continue
        out.append({"bone": BONES[b],
                    "keys": [{"time": t3(t), "rotation": [r1(c) for c in v]} for t, v in values]})
    return out


# Move kinds: windup and strike poses (overrides of the stance), reach and height of the damage
# box relative to the weapon's reach, and which slash anchor (1 high, 2 low, 0 none) the swing uses.
KINDS = {
    "slash_h": dict(w=dict(armR=(-80, 75, 0), foreR=(-20, 0, 0), chest=(0, 45, 0), hips=(0, -8, 0)),
                    s=dict(armR=(-85, -65, 0), foreR=(-10, 0, 0), chest=(5, -35, 0), hips=(0, -35, 0)),
                    reach=1.0, y=1.2, vfx=1),
    "slash_b": dict(w=dict(armR=(-80, -70, 0), foreR=(-30, 0, 0), chest=(0, -40, 0)),
                    s=dict(armR=(-80, 65, 0), foreR=(-5, 0, 0), chest=(0, 40, 0)),
                    reach=1.0, y=1.2, vfx=1),
    "slash_v": dict(w=dict(armR=(-170, 0, 10), foreR=(-40, 0, 0), chest=(-12, 10, 0)),
                    s=dict(armR=(-45, 0, 5), foreR=(-5, 0, 0), chest=(25, 0, 0),
                           legL=(-40, 0, -5), shinL=(45, 0, 0)),
                    reach=1.0, y=1.3, vfx=1),
    "rising": dict(w=dict(armR=(-10, 30, 0), foreR=(-20, 0, 0), chest=(25, 10, 0), legL=(-45, 0, 0),
                          shinL=(70, 0, 0), legR=(20, 0, 0), shinR=(60, 0, 0)),
                   s=dict(armR=(-165, -10, 0), foreR=(-10, 0, 0), chest=(-15, -10, 0)),
                   reach=0.95, y=1.4, vfx=1),
    "thrust": dict(w=dict(armR=(-55, 25, 0), foreR=(-115, 0, 0), chest=(0, 40, 0)),
                   s=dict(armR=(-90, 0, 0), foreR=(0, 0, 0), chest=(10, -25, 0), legL=(-50, 0, 0),
                          shinL=(45, 0, 0), legR=(25, 0, 0), shinR=(5, 0, 0)),
                   reach=1.25, y=1.2, vfx=1),
    "jab_l": dict(w=dict(armL=(-50, 0, -10), foreL=(-130, 0, 0)),
                  s=dict(armL=(-90, 0, 0), foreL=(-5, 0, 0), chest=(0, 30, 0)),
                  reach=0.85, y=1.45, vfx=0),
    "jab_r": dict(w=dict(armR=(-50, 0, 10), foreR=(-130, 0, 0)),
                  s=dict(armR=(-90, 0, 0), foreR=(-5, 0, 0), chest=(0, -35, 0)),
                  reach=0.85, y=1.45, vfx=0),
    "hook_r": dict(w=dict(armR=(-60, 70, 20), foreR=(-90, 0, 0), chest=(0, 35, 0)),
                   s=dict(armR=(-85, -35, 0), foreR=(-85, 0, 0), chest=(0, -40, 0)),
                   reach=0.85, y=1.4, vfx=0),
    "uppercut": dict(w=dict(armR=(-15, 0, 10), foreR=(-120, 0, 0), chest=(20, 20, 0), legL=(-50, 0, 0),
                            shinL=(80, 0, 0), legR=(25, 0, 0), shinR=(70, 0, 0)),
                     s=dict(armR=(-160, 0, 0), foreR=(-60, 0, 0), chest=(-15, -20, 0), head=(-15, 0, 0)),
                     reach=0.8, y=1.5, vfx=1),
    "kick_front": dict(w=dict(legR=(-70, 0, 0), shinR=(100, 0, 0), chest=(-10, 0, 0)),
                       s=dict(legR=(-95, 0, 0), shinR=(0, 0, 0), chest=(-20, 0, 0), legL=(5, 0, 0),
                              shinL=(10, 0, 0)),
                       reach=1.0, y=0.95, vfx=2),
    "kick_round": dict(w=dict(hips=(0, 40, 0), legR=(-40, 0, 50), shinR=(90, 0, 0)),
                       s=dict(hips=(0, -60, 0), legR=(-80, 0, 70), shinR=(5, 0, 0), chest=(-10, 20, 0)),
                       reach=1.05, y=1.1, vfx=2),
    "sweep": dict(w=dict(legL=(-70, 0, 0), shinL=(120, 0, 0), legR=(10, 0, 20), shinR=(90, 0, 0),
                         chest=(35, 30, 0), armR=(-20, 60, 0)),
                  s=dict(legL=(-70, 0, 0), shinL=(120, 0, 0), legR=(-60, 0, 70), shinR=(10, 0, 0),
                         chest=(35, -40, 0), armR=(-40, -70, 0)),
                  reach=1.1, y=0.4, vfx=2),
    "smash": dict(w=dict(armR=(-170, 0, 5), armL=(-170, 0, -5), foreR=(-30, 0, 0), foreL=(-30, 0, 0),
                         chest=(-15, 0, 0)),
                  s=dict(armR=(-40, -10, 0), armL=(-40, 10, 0), foreR=(0, 0, 0), foreL=(0, 0, 0),
                         chest=(35, 0, 0), legL=(-50, 0, 0), shinL=(60, 0, 0), legR=(30, 0, 0),
                         shinR=(40, 0, 0)),
                  reach=1.05, y=1.0, vfx=2),
    "spin": dict(w=dict(chest=(0, 40, 0), armR=(-80, 60, 0), armL=(-80, -60, 0)),
                 s=dict(chest=(0, -30, 0), armR=(-85, -40, 0), armL=(-85, 40, 0)),
                 reach=0.95, y=1.1, vfx=1, spin=True),
    "dual_x": dict(w=dict(armR=(-100, 70, 0), armL=(-100, -70, 0), foreR=(-30, 0, 0), foreL=(-30, 0, 0),
                          chest=(-5, 0, 0)),
                   s=dict(armR=(-70, -50, 0), armL=(-70, 50, 0), foreR=(-5, 0, 0), foreL=(-5, 0, 0),
                          chest=(15, 0, 0)),
                   reach=0.9, y=1.2, vfx=1),
    "throw_r": dict(w=dict(armR=(-170, 0, 30), foreR=(-70, 0, 0), chest=(-10, 40, 0)),
                    s=dict(armR=(-70, 0, 0), foreR=(0, 0, 0), chest=(15, -35, 0)),
                    reach=1.0, y=1.3, vfx=0, throw=True),
    "two_thrust": dict(w=dict(armR=(-40, 30, 0), foreR=(-100, 0, 0), armL=(-50, 40, 0), foreL=(-60, 0, 0),
                              chest=(0, 45, 0)),
                       s=dict(armR=(-85, 0, 0), foreR=(-10, 0, 0), armL=(-80, 20, 0), foreL=(-20, 0, 0),
                              chest=(10, -10, 0), legL=(-50, 0, 0), shinL=(45, 0, 0)),
                       reach=1.3, y=1.2, vfx=1),
    "two_sweep": dict(w=dict(armR=(-70, 90, 0), armL=(-70, 60, 0), chest=(0, 55, 0)),
                      s=dict(armR=(-75, -80, 0), armL=(-75, -50, 0), chest=(5, -55, 0)),
                      reach=1.15, y=1.1, vfx=1),
}

# Attack slots: base clip length (s), damage window, damage weight and push force weight.
SLOTS = {
    1: dict(length=0.42, a=(0.20, 0.34), weight=0.46, force=0.75),
    2: dict(length=0.44, a=(0.20, 0.34), weight=0.48, force=0.75),
    3: dict(length=0.46, a=(0.20, 0.36), weight=0.52, force=0.80),
    4: dict(length=0.52, a=(0.22, 0.38), weight=0.60, force=0.90),
    5: dict(length=0.60, a=(0.24, 0.42), weight=1.08, force=0.95),
    6: dict(length=0.62, a=(0.24, 0.42), weight=1.12, force=1.00),
    7: dict(length=0.70, a=(0.26, 0.46), weight=1.44, force=1.10),
    8: dict(length=0.72, a=(0.26, 0.46), weight=1.48, force=1.10),
    9: dict(length=0.84, a=(0.30, 0.50), weight=1.30, force=1.25),
    10: dict(length=0.78, a=(0.24, 0.45), weight=1.36, force=1.30),
}

# Fighter body physics the forces are tuned for (also written to the shared fighter file).
BODY_MASS = 5.0
BODY_DRAG = 5.0
FIXED_DT = 0.02


def force_for(distance, seconds):
    """Force (one fixed step) that carries the body `distance` units in `seconds` under the drag."""
    seconds = max(seconds, 0.06)
    v0 = distance * BODY_DRAG / (1.0 - math.exp(-BODY_DRAG * seconds))
    # Capped so a lunge moves under half a body width per physics step and cannot pass through.
    return round(min(v0 * BODY_MASS / FIXED_DT, 6000.0))


def force_for_slide(distance):
    """Force that slides the body `distance` units before the drag stops it."""
    v0 = distance * BODY_DRAG / (1.0 + FIXED_DT * BODY_DRAG)
    return round(v0 * BODY_MASS / FIXED_DT)


def ev(time, function, **arg):
    e = {"time": t3(time), "function": function}
    for k, v in arg.items():
        e[k] = v
    return e


def window(child, start, end, offset, size):
    return {"child": child, "start": t3(start), "end": t3(end),
            "offset": [r1(c) if abs(c) >= 1 else round(c, 2) for c in offset],
            "size": [round(c, 2) for c in size]}


def hit_box(reach, kind, scale=1.0):
    k = KINDS[kind]
    length = reach * k["reach"] * scale
    return [0, k["y"], 0.35 + 0.5 * length], [1.0, 0.9 if k["y"] > 0.6 else 0.7, length]


def defender_box(reach):
    return [0, 1.0, 0.9 + 0.5 * reach], [1.4, 2.2, 1.8 + reach]


def move_keys(stance, kind, a0, a1, extra_windup=None):
    k = KINDS[kind]
    wind = dict(k["w"])
    if extra_windup:
        wind.update(extra_windup)
    keys = [(0.0, pose(stance)), (max(0.05, a0 * 0.8), pose(stance, **wind))]
    strike = pose(stance, **k["s"])
    if k.get("spin"):
        mid = (a0 + a1) / 2
        keys.append((a0, pose(stance, hips=(0, 120, 0), **k["w"])))
        keys.append((mid, pose(stance, hips=(0, 240, 0), **k["s"])))
        keys.append((a1, pose(stance, hips=(0, 360, 0), **k["s"])))
    else:
        keys.append((a1, strike))
    hold = min(a1 + 0.16, 0.85)
    keys.append((hold, strike))
    keys.append((1.0, pose(stance)))
    return keys


# ------------------------------------------------------------------------------------------------
# Characters
# ------------------------------------------------------------------------------------------------

# Star ratings of the character select screen (attack, HP, defense), index 0..15.
STARS = [(4, 4, 2), (4, 3, 3), (3, 2, 5), (5, 2, 3), (4, 5, 1), (5, 4, 1), (3, 3, 4), (4, 4, 2),
         (5, 3, 2), (3, 5, 2), (4, 3, 4), (4, 4, 3), (5, 3, 3), (4, 3, 4), (4, 4, 3), (4, 5, 2)]

# Stat bands per star (1..5): the loader checks every character against these.
HP_BANDS = [(1250, 1349), (1350, 1449), (1450, 1549), (1550, 1649), (1650, 1750)]
DEFENSE_BANDS = [(50, 57), (58, 64), (65, 71), (72, 78), (79, 85)]
ATTACK_BANDS = [(34, 39), (40, 45), (46, 51), (52, 57), (58, 64)]  # effective mean hit damage
LEVEL_FOR_ATTACK = {1: "Level1", 2: "Level2", 3: "Level3", 4: "Level4", 5: "Level5"}
HESO = {"Level1": 0.8, "Level2": 0.9, "Level3": 1.0, "Level4": 1.2, "Level5": 1.3}

REACH = {"fists": 1.0, "claws": 1.05, "daggers": 1.0, "tonfa": 1.05, "war fans": 1.1,
         "longsword": 1.3, "sabre": 1.3, "axes": 1.25, "hammer": 1.3, "mace and shield": 1.2,
         "flail": 1.45, "chakram": 1.2, "chain sickle": 1.5, "staff": 1.55, "spear": 1.7,
         "scythe": 1.6}
# Push-back weight of a weapon's hits. Kept close together: a hit that pushes much further than
# the attacker's next lunge reaches breaks the attacker's own chain.
HEFT = {"fists": 0.9, "claws": 0.9, "daggers": 0.85, "tonfa": 0.9, "war fans": 0.9,
        "longsword": 1.0, "sabre": 0.95, "axes": 1.05, "hammer": 1.1, "mace and shield": 1.05,
        "flail": 1.05, "chakram": 0.95, "chain sickle": 1.0, "staff": 0.95, "spear": 1.0,
        "scythe": 1.05}

STANDARD = {0: [1, 5, 9, 10], 1: [2], 2: [3], 3: [4], 4: [10], 5: [6], 6: [7], 7: [8], 8: [], 9: [10]}


def combos(**lists):
    c = dict(STANDARD)
    for k, v in lists.items():
        c[int(k[1:])] = v
    return c


def part(shape, position, size, color, rotation=(0, 0, 0)):
    return {"shape": shape, "position": list(position), "rotation": list(rotation),
            "size": list(size), "color": color}


# Weapon parts sit in the right hand's frame: -y runs along the blade or shaft.
def blade(length, width, guard=True, curve=0):
    parts = [part("cylinder", (0, 0.06, 0), (0.05, 0.2, 0.05), "trim"),
             part("box", (0, -0.02 - length / 2, 0), (0.02, length, width), "metal", (curve, 0, 0))]
    if guard:
        parts.append(part("box", (0, -0.02, 0), (0.06, 0.04, 0.22), "accent"))
    return parts


def shaft(length, butt=0.5):
    return [part("cylinder", (0, -(length / 2 - butt), 0), (0.05, length, 0.05), "trim")]


WEAPON_PARTS = {
    "longsword": blade(0.95, 0.08),
    "sabre": blade(0.85, 0.07, curve=6),
    "spear": shaft(2.1, 0.8) + [part("cone", (0, -1.38, 0), (0.09, 0.28, 0.09), "metal", (180, 0, 0))],
    "staff": shaft(2.0, 1.0) + [part("cylinder", (0, -1.0, 0), (0.07, 0.1, 0.07), "accent"),
                                part("cylinder", (0, 1.0, 0), (0.07, 0.1, 0.07), "accent")],
    "scythe": shaft(1.9, 0.7) + [part("box", (0, -1.2, 0.3), (0.03, 0.08, 0.7), "metal", (-15, 0, 0))],
    "hammer": shaft(1.2, 0.2) + [part("box", (0, -0.95, 0), (0.22, 0.32, 0.44), "metal")],
    "axes": shaft(0.6, 0.1) + [part("box", (0, -0.42, 0.12), (0.03, 0.26, 0.26), "metal")],
    "mace and shield": shaft(0.7, 0.1) + [part("sphere", (0, -0.62, 0), (0.2, 0.2, 0.2), "metal")],
    "flail": shaft(0.45, 0.1) + [part("cylinder", (0, -0.55, 0), (0.02, 0.3, 0.02), "metal"),
                                 part("sphere", (0, -0.78, 0), (0.24, 0.24, 0.24), "metal")],
    "chakram": [part("torus", (0, -0.12, 0), (0.34, 0.05, 0.34), "metal", (0, 0, 90))],
    "chain sickle": shaft(0.4, 0.1) + [part("box", (0, -0.34, 0.1), (0.03, 0.06, 0.3), "metal")],
    "daggers": blade(0.32, 0.05),
    "claws": [part("box", (dx, -0.14, 0.06), (0.015, 0.24, 0.03), "metal") for dx in (-0.04, 0.0, 0.04)],
    "tonfa": [part("cylinder", (0, 0.0, 0.0), (0.05, 0.5, 0.05), "trim", (90, 0, 0)),
              part("cylinder", (0, -0.08, 0.2), (0.05, 0.16, 0.05), "accent")],
    "war fans": [part("box", (0, -0.2, 0.1), (0.02, 0.36, 0.32), "accent", (0, 0, 0)),
                 part("box", (0, -0.05, 0), (0.03, 0.1, 0.03), "metal")],
    "fists": [part("box", (0, -0.02, 0), (0.11, 0.1, 0.12), "accent")],
}
# A second weapon in the left hand (same frame convention).
OFFHAND_PARTS = {
    "daggers": blade(0.32, 0.05),
    "claws": [part("box", (dx, -0.14, 0.06), (0.015, 0.24, 0.03), "metal") for dx in (-0.04, 0.0, 0.04)],
    "tonfa": [part("cylinder", (0, 0.0, 0.0), (0.05, 0.5, 0.05), "trim", (90, 0, 0)),
              part("cylinder", (0, -0.08, 0.2), (0.05, 0.16, 0.05), "accent")],
    "war fans": [part("box", (0, -0.2, 0.1), (0.02, 0.36, 0.32), "accent"),
                 part("box", (0, -0.05, 0), (0.03, 0.1, 0.03), "metal")],
    "mace and shield": [part("box", (0, -0.05, 0.12), (0.5, 0.7, 0.06), "primary"),
                        part("box", (0, -0.05, 0.16), (0.12, 0.5, 0.03), "accent")],
    "fists": [part("box", (0, -0.02, 0), (0.11, 0.1, 0.12), "accent")],
}
THROWN_PARTS = {
    "daggers": [part("box", (0, 0, 0), (0.04, 0.04, 0.42), "metal"),
                part("box", (0, 0, -0.16), (0.03, 0.12, 0.03), "accent")],
    "axes": [part("cylinder", (0, 0, 0), (0.05, 0.5, 0.05), "trim"),
             part("box", (0, 0.2, 0.12), (0.03, 0.24, 0.26), "metal")],
    "chakram": [part("torus", (0, 0, 0), (0.5, 0.06, 0.5), "metal", (0, 0, 90))],
    "war fans": [part("box", (0, 0, 0), (0.03, 0.34, 0.38), "accent")],
}

CHARACTERS = [
    dict(id="corvin", name="Corvin Ashlock", weapon="longsword", grip="one", tempo=1.0,
         style="A measured duelist who waits for an opening and answers with long, clean cuts.",
         moves=["slash_h", "slash_b", "thrust", "slash_v", "rising", "slash_h", "kick_front", "slash_v",
                "spin", "slash_v"],
         combos=combos(f3=[4, 7]), knockdown=8, run=7.0, walk=3.0, agility=1.0,
         model=dict(height=1.0, build=1.0, hair="short", pads=True),
         skins=[("Ashen Knight", "#c9a27f", "#3b2a1f", "#5a6b7c", "#2c333b", "#b08d3c", "#d8dde2", "#ffd27a"),
                ("Crimson Oath", "#c9a27f", "#1d1410", "#8c1f24", "#2a1a1a", "#d4b35a", "#c8ccd0", "#ff6a4a"),
                ("Winter Blade", "#e0c0a8", "#d8d4c8", "#e7eef5", "#45607a", "#8fb3d1", "#eef4fb", "#9fe3ff")]),
    dict(id="tamsin", name="Tamsin Greyreed", weapon="spear", grip="two", tempo=1.02,
         style="Keeps you at the tip of her spear with long thrusts and sudden sweeps.",
         moves=["two_thrust", "two_thrust", "two_sweep", "rising", "two_thrust", "two_sweep", "sweep",
                "two_thrust", "two_thrust", "spin"],
         combos=combos(f2=[3, 6], f4=[8], f7=[10]), knockdown=7, run=6.8, walk=3.2, agility=1.0,
         model=dict(height=1.04, build=0.9, hair="ponytail", pads=False),
         skins=[("Reed Warden", "#b9855d", "#6b4a2b", "#5f7a46", "#3d3a2c", "#a3844b", "#cfd3cc", "#d6f08c"),
                ("Dusk Pike", "#b9855d", "#20150e", "#503a6e", "#2a2438", "#c29a4e", "#cbc8d8", "#c9a0ff"),
                ("Salt Marsh", "#d9a882", "#c58a4e", "#c9c2a8", "#5e6b6f", "#7a8f93", "#e8ecea", "#7fe0d0")]),
    dict(id="ilo", name="Brother Ilo", weapon="staff", grip="two", tempo=0.9,
         style="A patient monk who deflects everything, then answers with fast rounds of the staff.",
         moves=["two_thrust", "two_sweep", "spin", "rising", "two_sweep", "two_thrust", "sweep", "smash",
                "spin", "two_thrust"],
         combos=combos(f2=[3, 7], f6=[8], f7=[8]), knockdown=8, run=7.4, walk=3.4, agility=1.1,
         model=dict(height=0.96, build=0.85, hair="bald", pads=False),
         skins=[("Saffron Robe", "#b07a52", "#2b1d14", "#e08a1e", "#7a3b12", "#6e4a2a", "#c7b28a", "#ffcf5a"),
                ("Slate Robe", "#b07a52", "#2b1d14", "#5e6670", "#2f3338", "#7d6a4f", "#b9b4aa", "#a8d8ff"),
                ("Temple White", "#caa07e", "#2b1d14", "#ece6da", "#a49a86", "#8a6d43", "#d9cdb4", "#fff1b8")]),
    dict(id="vesna", name="Vesna Quill", weapon="daggers", grip="dual", tempo=0.84,
         style="A blur of short stabs that ends with a knife thrown after the staggering target.",
         moves=["jab_r", "jab_l", "dual_x", "slash_h", "dual_x", "slash_b", "throw_r", "dual_x",
                "kick_round", "dual_x"],
         combos=combos(f3=[4, 8], f4=[7], f6=[7], f7=[], f8=[10]), knockdown=8, run=8.0, walk=3.6,
         agility=1.15,
         throw=dict(attack=7, anchor=0, speedRotate=900.0, speedMove=10.0, typeMovement="Type1"),
         model=dict(height=0.94, build=0.82, hair="long", pads=False),
         skins=[("Night Quill", "#d1a17c", "#121212", "#2a2f3a", "#171a20", "#6c2b3a", "#d6dbe2", "#ff5c8a"),
                ("Rose Thorn", "#d1a17c", "#6a2a1a", "#9e3550", "#3d1420", "#e3b7a0", "#e8e0e0", "#ffb0c8"),
                ("Jade Edge", "#c08a63", "#1a1a1a", "#2f6b57", "#173a30", "#c9b36a", "#dfe8e3", "#7dffc0")]),
    dict(id="ogden", name="Ogden Marrow", weapon="hammer", grip="two", tempo=1.1,
         style="Enormous two-handed swings that flatten a guard and pound you into the floor.",
         moves=["two_sweep", "smash", "two_sweep", "smash", "two_sweep", "smash", "spin", "smash",
                "smash", "two_sweep"],
         combos=combos(f2=[3, 7], f4=[], f6=[8], f7=[10], f8=[10]), knockdown=8, run=5.8, walk=2.6,
         agility=0.85,
         model=dict(height=1.1, build=1.3, hair="beard", pads=True),
         skins=[("Iron Forge", "#a8704c", "#5a3a22", "#6b5a48", "#3a2e24", "#8a8f96", "#9aa0a8", "#ff9a3c"),
                ("Granite", "#a8704c", "#c8c8c8", "#5b6770", "#30383d", "#b2a27a", "#b8bec4", "#c8e0ff"),
                ("Blood Moss", "#8f5c3e", "#2b1b10", "#4a5a2a", "#2a3318", "#9a4a2a", "#a89a8a", "#ff5a3a")]),
    dict(id="hroa", name="Hroa Kettleborn", weapon="axes", grip="one", tempo=1.04,
         style="A reckless berserker who hurls her hand axe and charges in after it.",
         moves=["slash_h", "slash_v", "slash_b", "spin", "slash_v", "smash", "kick_front", "slash_h",
                "throw_r", "smash"],
         combos=combos(f2=[3, 6], f3=[4, 8], f7=[], f8=[]), knockdown=7, run=7.2, walk=2.9,
         agility=0.95,
         throw=dict(attack=9, anchor=0, speedRotate=720.0, speedMove=8.5, typeMovement="Type1"),
         model=dict(height=1.02, build=1.1, hair="braids", pads=True),
         skins=[("Ember Clan", "#e2b08e", "#b5431b", "#6b3a20", "#3a2012", "#9a9a9a", "#c0c4c8", "#ff7a2a"),
                ("Frost Clan", "#f0cdb4", "#f2e7c9", "#3f5c78", "#1e2c3a", "#9fb6c8", "#dbe6ee", "#8fd8ff"),
                ("Ash Clan", "#d09a78", "#2a2a2a", "#4a4a4a", "#222222", "#8a6a3a", "#b0b0b0", "#ffd04a")]),
    dict(id="pell", name="Pell Varga", weapon="tonfa", grip="dual", tempo=0.95,
         style="A close-guard brawler who turns every block into a counter.",
         moves=["jab_r", "jab_l", "hook_r", "uppercut", "dual_x", "hook_r", "kick_round", "dual_x",
                "uppercut", "kick_front"],
         combos=combos(f2=[3, 7], f3=[4, 6], f6=[8], f7=[8]), knockdown=8, run=7.0, walk=3.2, agility=1.0,
         model=dict(height=0.98, build=1.05, hair="spiky", pads=False),
         skins=[("Street Blue", "#a66e4c", "#060606", "#2c4f7c", "#1d2430", "#e0e0e0", "#8a8a8a", "#5ab0ff"),
                ("Alley Red", "#a66e4c", "#060606", "#9a2a2a", "#2a1d1d", "#e0d0a0", "#8a8a8a", "#ff6a6a"),
                ("Night Shift", "#c48e6a", "#3a2a1a", "#2e2e2e", "#151515", "#c8a050", "#9a9a9a", "#ffe07a")]),
    dict(id="dace", name="Dace Rollins", weapon="fists", grip="fists", tempo=0.9,
         style="A boxer's footwork, stiff jabs and a hook that ends rounds.",
         moves=["jab_l", "jab_r", "hook_r", "uppercut", "jab_r", "hook_r", "kick_front", "uppercut",
                "hook_r", "uppercut"],
         combos=combos(f2=[3, 7], f3=[4]), knockdown=8, run=7.6, walk=3.6, agility=1.1,
         model=dict(height=1.0, build=1.05, hair="short", pads=False),
         skins=[("Ring Gold", "#8d5a3b", "#1a1a1a", "#d8b040", "#222222", "#b02020", "#c0c0c0", "#ffd84a"),
                ("Southpaw", "#8d5a3b", "#1a1a1a", "#2060b0", "#e8e8e8", "#e8e8e8", "#c0c0c0", "#6ab8ff"),
                ("Underdog", "#c2926e", "#6a4020", "#6a6a6a", "#303030", "#2a8a3a", "#c0c0c0", "#9aff7a")]),
    dict(id="mireille", name="Mireille Noct", weapon="scythe", grip="two", tempo=1.08,
         style="Wide sweeping arcs that reach across the floor and reap a careless approach.",
         moves=["two_sweep", "rising", "two_sweep", "spin", "sweep", "two_sweep", "spin", "two_sweep",
                "smash", "two_sweep"],
         combos=combos(f6=[8], f7=[], f8=[7]), knockdown=7, run=6.6, walk=3.0, agility=0.95,
         model=dict(height=1.06, build=0.85, hair="hood", pads=False),
         skins=[("Grave Silk", "#e6cfc0", "#1a1a22", "#2b2233", "#141018", "#7a6a90", "#c8c8d8", "#b070ff"),
                ("Bone Lily", "#e6cfc0", "#e8e4dc", "#d8d2c4", "#5a5248", "#3a3430", "#e0dcd4", "#ffffff"),
                ("Wine Veil", "#d4b29c", "#2a1010", "#5a1424", "#240810", "#a08040", "#c0b0b0", "#ff4060")]),
    dict(id="grum", name="Grum Tallow", weapon="flail", grip="one", tempo=1.08,
         style="A walking wall who keeps an iron ball swinging between you and him.",
         moves=["slash_h", "slash_b", "spin", "smash", "slash_h", "smash", "spin", "smash", "smash",
                "spin"],
         combos=combos(f3=[4, 7], f4=[], f6=[8], f7=[8], f8=[]), knockdown=8, run=5.8, walk=2.6,
         agility=0.85,
         model=dict(height=1.08, build=1.35, hair="mohawk", pads=True),
         skins=[("Tallow Hide", "#c89a78", "#3a2a1a", "#6a5030", "#3a2a18", "#7a7a7a", "#8a8a8a", "#ffb050"),
                ("Rust Iron", "#c89a78", "#3a2a1a", "#8a3a1a", "#402010", "#5a5a5a", "#a05a30", "#ff7a3a"),
                ("Bog Green", "#a87a58", "#2a2a1a", "#3a5a2a", "#1a2a12", "#6a6a4a", "#8a8a7a", "#c0ff60")]),
    dict(id="suri", name="Suri Annex", weapon="chakram", grip="one", tempo=1.0,
         style="Cuts in close, then sends a humming ring after whoever her strings push away.",
         moves=["slash_h", "slash_b", "spin", "slash_h", "slash_h", "slash_b", "kick_round", "throw_r",
                "rising", "slash_v"],
         combos=combos(), knockdown=7, run=7.2, walk=3.2, agility=1.05,
         throw=dict(attack=8, anchor=0, speedRotate=1080.0, speedMove=9.0, typeMovement="Type1"),
         model=dict(height=0.98, build=0.9, hair="topknot", pads=False),
         skins=[("Brass Ring", "#9a6a48", "#161616", "#b07a2a", "#3a2a18", "#e0c060", "#e8d8a0", "#ffd060"),
                ("Teal Orbit", "#9a6a48", "#161616", "#2a7a7a", "#143a3a", "#c0c0c0", "#d8e8e8", "#60fff0"),
                ("Coral Arc", "#c49270", "#4a2010", "#d86a4a", "#5a2a20", "#f0d0a0", "#f0e0d0", "#ffa080")]),
    dict(id="rikka", name="Rikka Fennel", weapon="claws", grip="dual", tempo=0.86,
         style="Feral lunges and raking strings that never give you room to breathe.",
         moves=["dual_x", "slash_h", "slash_b", "dual_x", "jab_r", "dual_x", "kick_round", "spin",
                "dual_x", "rising"],
         combos=combos(f2=[3, 5], f3=[4, 8], f7=[], f8=[10]), knockdown=7, run=8.0, walk=3.6,
         agility=1.15,
         model=dict(height=0.95, build=0.85, hair="spiky", pads=False),
         skins=[("Fox Fur", "#e2b895", "#c8561a", "#d8762a", "#3a2010", "#f0e8d8", "#d0d0d0", "#ffa040"),
                ("Snow Hare", "#f0d2ba", "#f4f4f4", "#e8e8f0", "#8a90a0", "#6a7080", "#e0e4ea", "#c0e0ff"),
                ("Shadow Cat", "#c89a78", "#202020", "#2a2a30", "#101012", "#8a2a8a", "#b0b0c0", "#ff60ff")]),
    dict(id="isen", name="Isen Harrow", weapon="sabre", grip="one", tempo=0.96,
         style="Lightning draw-cuts from a still stance: one mistake and the round is over.",
         moves=["slash_h", "slash_b", "thrust", "slash_v", "slash_h", "thrust", "rising", "slash_v",
                "slash_h", "spin"],
         combos=combos(f3=[4, 7], f6=[8], f7=[8], f8=[]), knockdown=8, run=7.4, walk=3.2, agility=1.05,
         model=dict(height=1.0, build=0.92, hair="topknot", pads=True),
         skins=[("Ink Wash", "#e0b898", "#060606", "#1e2430", "#2e3a4a", "#8a1a1a", "#e4e8ec", "#ff3a3a"),
                ("Plum Rain", "#e0b898", "#060606", "#5a2a50", "#2a1428", "#c0a050", "#e4e8ec", "#ff90e0"),
                ("Pale Steel", "#eac8a8", "#6a6a6a", "#c8ccd0", "#4a5058", "#2a3a5a", "#f0f4f8", "#a0c0ff")]),
    dict(id="lio", name="Lio Marchetti", weapon="war fans", grip="dual", tempo=0.92,
         style="A dancer's spins that end with a bladed fan skimming down at your feet.",
         moves=["dual_x", "slash_b", "spin", "throw_r", "dual_x", "slash_h", "spin", "kick_round",
                "spin", "rising"],
         combos=combos(f4=[], f6=[8], f7=[10], f8=[7]), knockdown=7, run=7.6, walk=3.4, agility=1.15,
         throw=dict(attack=4, anchor=1, speedRotate=600.0, speedMove=7.5, typeMovement="Type2"),
         model=dict(height=0.97, build=0.84, hair="long", pads=False),
         skins=[("Peacock", "#d8ae8c", "#1a1010", "#2a6a8a", "#1a3a4a", "#d8b040", "#e0e0e0", "#40e0ff"),
                ("Carnival", "#d8ae8c", "#1a1010", "#c02a3a", "#4a1018", "#f0d060", "#f0e8e0", "#ffd040"),
                ("Moth Wing", "#e8c4a8", "#6a5a4a", "#b8a890", "#4a4034", "#7a6a5a", "#e0d8cc", "#fff0c0")]),
    dict(id="oska", name="Oska Brandt", weapon="chain sickle", grip="one", tempo=1.0,
         style="Snaps a chained sickle out to long range, then reels you into close work.",
         moves=["thrust", "slash_h", "slash_b", "spin", "thrust", "slash_v", "sweep", "spin", "thrust",
                "slash_h"],
         combos=combos(f2=[3, 6]), knockdown=8, run=7.0, walk=3.1, agility=1.0,
         model=dict(height=1.01, build=1.0, hair="hood", pads=True),
         skins=[("Harvest", "#c8946c", "#4a3020", "#7a6a2a", "#3a321a", "#8a8a8a", "#c8c8c8", "#e0ff70"),
                ("Iron Chain", "#c8946c", "#1a1a1a", "#3a3f46", "#1c1f24", "#a0a0a0", "#d0d4d8", "#a0d0ff"),
                ("Red Reap", "#d8a880", "#1a1a1a", "#7a1a1a", "#2a0a0a", "#b08a4a", "#c8c0c0", "#ff5050")]),
    dict(id="bastian", name="Bastian Holt", weapon="mace and shield", grip="one", tempo=1.12,
         style="An armoured wall who grinds forward behind his shield and crushes on the counter.",
         moves=["slash_v", "slash_h", "smash", "slash_v", "kick_front", "slash_h", "smash", "spin",
                "smash", "slash_v"],
         combos=combos(f3=[4, 7], f4=[], f6=[8], f7=[10], f8=[7]), knockdown=7, run=6.0, walk=2.7,
         agility=0.85,
         model=dict(height=1.06, build=1.25, hair="helmet", pads=True),
         skins=[("Bastion Blue", "#c89a7a", "#3a2a1a", "#2a4a8a", "#1a2a4a", "#d0b050", "#b8c0c8", "#80b0ff"),
                ("Sunward", "#c89a7a", "#3a2a1a", "#e0d8c0", "#8a7a50", "#c8a040", "#d8d8d0", "#fff0a0"),
                ("Black Keep", "#a87a5a", "#1a1a1a", "#2a2a2a", "#141414", "#8a2020", "#8a8a90", "#ff4040")]),
]
PALETTE_ROLES = ["skin", "hair", "primary", "secondary", "trim", "metal", "accent"]

# What each skin wears over the base model (outfit pieces the model builder knows), and a hair style
# instead of the model's own where given: three outfits per character that differ in shape, not only
# in colour. Same order as the skins above.
SKIN_OUTFITS = {
    "corvin": [(["cape", "belt"], None), (["tabard", "helm", "greaves"], None), (["coat", "scarf", "boots"], "long")],
    "tamsin": [(["sash", "boots"], None), (["hood", "cape"], None), (["breastplate", "skirt", "bracers"], "braids")],
    "ilo": [(["robe", "sash"], None), (["robe", "hat"], None), (["skirt", "fur", "headband", "bracers"], "topknot")],
    "vesna": [(["mask", "belt"], None), (["coat", "sash"], "ponytail"), (["hood", "scarf", "bracers"], None)],
    "ogden": [(["belt", "boots"], None), (["breastplate", "helm"], None), (["fur", "horns", "bracers"], "bald")],
    "hroa": [(["fur", "belt"], None), (["helm", "cape"], None), (["horns", "breastplate", "boots"], "mohawk")],
    "pell": [(["headband", "belt"], None), (["coat", "bracers"], "short"), (["hood", "mask"], None)],
    "dace": [(["gauntlets", "skirt"], None), (["headband", "gauntlets", "boots"], "bald"), (["coat", "scarf"], None)],
    "mireille": [(["robe", "cape"], None), (["skirt", "sash", "bracers"], "long"), (["coat", "hat", "scarf"], "long")],
    "grum": [(["belt", "bracers"], None), (["breastplate", "helm", "greaves"], None), (["fur", "horns", "boots"], "beard")],
    "suri": [(["sash", "skirt"], None), (["cape", "headband"], "ponytail"), (["coat", "mask", "boots"], None)],
    "rikka": [(["fur", "boots"], None), (["hood", "scarf"], None), (["mask", "skirt", "bracers"], "ponytail")],
    "isen": [(["coat", "belt"], None), (["robe", "hat"], None), (["breastplate", "mask", "greaves"], "short")],
    "lio": [(["sash", "skirt"], None), (["cape", "hat"], None), (["coat", "mask", "bracers"], "ponytail")],
    "oska": [(["belt", "boots"], None), (["coat", "scarf"], "short"), (["breastplate", "helm", "greaves"], "short")],
    "bastian": [(["tabard", "cape"], None), (["breastplate", "greaves"], "short"), (["fur", "horns", "boots"], "beard")],
}


def skin_entries(c):
    out = []
    for s, (outfit, hair) in zip(c["skins"], SKIN_OUTFITS[c["id"]]):
        entry = {"name": s[0], "palette": dict(zip(PALETTE_ROLES, s[1:])), "outfit": outfit}
        if hair:
            entry["hair"] = hair
        out.append(entry)
    return out


def kd_attack(c):
    return c["knockdown"]


def openers(c):
    return set(c["combos"][0]) - {10}


# ------------------------------------------------------------------------------------------------
# Balance estimate: damage per second of the computer opponent's random strings times the hits a
# character can take. Equal products mean no character should win most AI-against-AI rounds.
# ------------------------------------------------------------------------------------------------

NEUTRAL_GAP = 0.9       # seconds between strings (approach, spacing, guard)
BLOCKED_SHARE = 0.25    # share of hits that land on a guard

# What the estimate misses (reach, push-back breaking a chain, trading hits), measured by playing
# every ordered pairing computer against computer at levels 3 and 5 and moving each trim by
# (field mean / win rate) ^ 0.25 until the rates settled: a character's target power is multiplied
# by its trim. The thrown weapons fly in those fights. Remeasure after any change to the fight.
TRIM = {"corvin": 1.018, "tamsin": 0.966, "ilo": 0.852, "vesna": 1.036, "ogden": 1.18, "hroa": 0.973, "pell": 0.934, "dace": 0.975, "mireille": 1.05, "grum": 1.104, "suri": 1.147, "rikka": 0.984, "isen": 1.001, "lio": 1.02, "oska": 0.985, "bastian": 1.106}


def clip_length(c, slot):
    return round(SLOTS[slot]["length"] * c["tempo"], 3)


def string_stats(c):
    """Expected (damage weight, seconds) of one string opened from `from0` by a uniform pick."""
    lists = c["combos"]
    memo = {}

    def run(attack, depth):
        key = (attack, depth)
        if key in memo:
            return memo[key]
        w = SLOTS[attack]["weight"]
        L = clip_length(c, attack)
        picks = lists[attack if attack != 10 else 9]
        if depth >= 6 or not picks:
            follow = []
        else:
            follow = picks
        total_w, total_t = 0.0, 0.0
        if not follow:
            if attack == 9:
                w10, t10 = run(10, depth + 1)
                memo[key] = (w + w10, L + t10)
            else:
                memo[key] = (w, L)
            return memo[key]
        for n in follow:
            if n == 10:
                # No mana assumed: the attack finishes (Attack9 flows into Attack10).
                if attack == 9:
                    w10, t10 = SLOTS[10]["weight"], clip_length(c, 10)
                    total_w += w + w10
                    total_t += L + t10
                else:
                    total_w += w
                    total_t += L
            else:
                sw, st = run(n, depth + 1)
                total_w += w + sw
                total_t += COMBO_EXIT[attack] * L + st
        memo[key] = (total_w / len(follow), total_t / len(follow))
        return memo[key]

    picks = [n for n in lists[0] if n != 10]
    ws, ts = zip(*(run(n, 0) for n in picks))
    return sum(ws) / len(ws), sum(ts) / len(ts) + NEUTRAL_GAP


TEMPO_LEEWAY = 0.15  # the balance may speed up or slow down a character's clips this much
# The heavy hammer cannot reach the field's power inside its star bands: its clips may speed up more
# (0.3 made it win three rounds in four, 0.15 one in three).
TEMPO_LEEWAY_OF = {"ogden": 0.22}


def derive_stats():
    """Levels the power figure: damage scale and HP within each character's star bands first; where
    the bands cannot absorb the difference, the character's tempo (clip speed) is nudged, within
    TEMPO_LEEWAY of its design so each keeps its feel."""
    for c in CHARACTERS:
        c.setdefault("design_tempo", c["tempo"])
        c["tempo"] = c["design_tempo"]
    for _ in range(8):
        rows = level_once()
        if max(abs(r["ratio"] - 1.0) for r in rows) <= 0.01:
            break
        for r in rows:
            c = r["c"]
            leeway = TEMPO_LEEWAY_OF.get(c["id"], TEMPO_LEEWAY)
            lo, hi = c["design_tempo"] * (1 - leeway), c["design_tempo"] * (1 + leeway)
            c["tempo"] = round(min(max(c["tempo"] * r["ratio"], lo, 0.75), hi, 1.3), 3)
    return rows


def level_once():
    rows = []
    mean_weight = sum(SLOTS[s]["weight"] for s in SLOTS) / 10.0
    for i, c in enumerate(CHARACTERS):
        a, h, d = STARS[i]
        w, t = string_stats(c)
        geometry = (w / mean_weight) / t  # hits' worth of mean damage per second
        rows.append(dict(c=c, stars=(a, h, d), geometry=geometry))
    # Target: the median power with every stat at its band centre.
    def centre(band):
        return (band[0] + band[1]) / 2.0
    powers = []
    for r in rows:
        a, h, d = r["stars"]
        defense = centre(DEFENSE_BANDS[d - 1])
        ehp = centre(HP_BANDS[h - 1]) / (1 - BLOCKED_SHARE * defense / 100.0)
        powers.append(centre(ATTACK_BANDS[a - 1]) * r["geometry"] * ehp)
    median = sorted(powers)[len(powers) // 2]
    for r in rows:
        target = median * TRIM.get(r["c"]["id"], 1.0)
        a, h, d = r["stars"]
        defense = round(centre(DEFENSE_BANDS[d - 1]))
        ehp_factor = 1.0 / (1 - BLOCKED_SHARE * defense / 100.0)
        hp = centre(HP_BANDS[h - 1])
        lo, hi = ATTACK_BANDS[a - 1]
        eff = target / (r["geometry"] * hp * ehp_factor)
        eff = min(max(eff, lo + 0.5), hi - 0.5)
        hp = target / (r["geometry"] * eff * ehp_factor)
        hlo, hhi = HP_BANDS[h - 1]
        hp = round(min(max(hp, hlo + 5), hhi - 5) / 5.0) * 5
        r.update(effective=eff, hp=hp, defense=defense)
        r["power"] = eff * r["geometry"] * hp * ehp_factor
        r["ratio"] = r["power"] / target
    return rows


def status_values(r):
    c = r["c"]
    a, h, d = r["stars"]
    level = LEVEL_FOR_ATTACK[a]
    heso = HESO[level]
    mean_weight = sum(SLOTS[s]["weight"] for s in SLOTS) / 10.0
    base = r["effective"] / heso / mean_weight
    heft = HEFT[c["weapon"]]
    v = {"maxHP": float(r["hp"]), "currentHP": float(r["hp"]), "maxMana": 100.0,
         "currentMana": 0.0, "defense": float(r["defense"]), "levelAttack": level}
    for s in range(1, 11):
        v["damagedAttack%d" % s] = round(base * SLOTS[s]["weight"], 1)
    v["damagedSkillNormal"] = round(base * 0.62, 1)
    v["damagedSkillKnockdown"] = round(base * 3.0, 1)
    for s in range(1, 11):
        v["forceHitAttack%d" % s] = float(round(640 * SLOTS[s]["force"] * heft / 10.0) * 10)
    v["forceHitSkill"] = float(round(330 * heft / 10.0) * 10)
    return v


# ------------------------------------------------------------------------------------------------
# Clips
# ------------------------------------------------------------------------------------------------

def attack_clip(c, slot):
    kind = c["moves"][slot - 1]
    k = KINDS[kind]
    stance = STANCES[c["grip"]]
    reach = REACH[c["weapon"]]
    L = clip_length(c, slot)
    a0, a1 = SLOTS[slot]["a"]
    events, windows = [], []
    thrower = c.get("throw") and c["throw"]["attack"] == slot
    if slot == 10:
        # Reached without a request of its own: drop any request left from before the chain turned.
        events.append(ev(0.0, "SetFalseAllAttackAnimator"))
    # Lunge: openers dash in, follow-ups chase the push of the previous hit.
    if not thrower:
        # An opener dashes in; so does the follow-through of a heavy throw, charging after the weapon.
        opener = slot in openers(c) or (slot == 10 and c.get("throw") and c["throw"]["attack"] == 9)
        distance = (1.8 if slot < 5 else 2.0 if slot < 9 else 2.4) if opener else \
            (0.6 if slot < 5 else 0.75 if slot < 9 else 0.9)
        distance *= c["agility"] * math.sqrt(1.3 / reach)
        tl = 0.02
        te = min(a0 + 0.08, a1)
        events.append(ev(tl, "AddForceAttackX", float=float(force_for(distance, (te - tl) * L))))
        windows.append(window("BoxAttack", tl, te, [0, 1.0, 0.5], [0.8, 1.0, 0.5]))
        events.append(ev(te, "Stop"))
    if slot == kd_attack(c):
        events.append(ev(max(0.02, a0 - 0.04), "SetKnockdown"))
    if thrower:
        anchor = c["throw"]["anchor"]
        events.append(ev(a0, "CreateThrowWeapon", int=anchor))
        dpos, dsize = [0, 1.0, 2.6], [1.4, 2.2, 4.6]
        windows.append(window("BoxDefender", max(0.0, a0 - 0.15), min(1.0, a1 + 0.2), dpos, dsize))
    else:
        hpos, hsize = hit_box(reach, kind)
        dpos, dsize = defender_box(reach)
        windows.append(window("BoxDefender", max(0.0, a0 - 0.14), min(COMBO_EXIT[slot] + 0.1, a1 + 0.12),
                              dpos, dsize))
        windows.append(window("BoxDamaged", a0, a1, hpos, hsize))
        swings = k["vfx"]
        if c["weapon"] == "fists" and slot not in (7, 8, 9, 10):
            swings = 0
        if swings:
            events.append(ev(a0, "CreateSlashVFX%d" % swings))
        if k.get("spin"):
            events.append(ev((a0 + a1) / 2, "CreateSlashVFX2"))
    if slot in (1, 5, 9):
        opening = COMBO_EXIT[slot] + 0.06
        events.append(ev(opening, "SetIsAllowStartRun", int=0))
        events.append(ev(opening, "SetIsAllowStartWalkBack", int=0))
        events.append(ev(0.95, "SetIsAllowStartRun", int=1))
        events.append(ev(0.95, "SetIsAllowStartWalkBack", int=1))
    events.append(ev(0.92, "SetSwapDirection"))
    events.sort(key=lambda e: e["time"])
    windows.sort(key=lambda w: (w["start"], w["child"]))
    return {"length": L, "events": events, "windows": windows,
            "bones": bone_tracks(move_keys(stance, kind, a0, a1))}


SKILL_LENGTH = 2.4
SKILL_CINEMATIC_END = 0.70  # SetActiveCameraMain 0: the fight camera blends back from here


def look_euler(eye, target, mirrored):
    """Local Euler degrees of a camera at `eye` looking at `target` (both local, y up, no roll); for
    the camera shown while the root's scale z is negative, the look is mirrored in z."""
    d = [target[k] - eye[k] for k in range(3)]
    if mirrored:
        d[2] = -d[2]
    n = math.sqrt(sum(v * v for v in d))
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = -math.degrees(math.asin(max(-1.0, min(1.0, d[1] / n))))
    return [r1(pitch), r1(yaw), 0]


def cinematic_path(i):
    """The skill camera's move for character i, in facing terms (forward, up, toward the viewer):
    an orbit about the fighter from one side across its front while pushing in and dropping, each
    character with its own start side, sweep, distances and heights, so no two skills look alike."""
    side = 1 if i % 2 == 0 else -1
    theta0 = side * (12 + (i * 13) % 34)
    sweep = -side * (38 + (i * 17) % 36)
    r0, r1_ = 4.3 - (i % 4) * 0.22, 2.0 + (i % 3) * 0.3
    h0, h1 = 2.1 - (i % 5) * 0.18, 1.1 + (i % 2) * 0.3
    aim0, aim1 = 1.05 + (i % 3) * 0.08, 1.2 - (i % 2) * 0.1
    keys = []
    for t in (0.0, 0.18, 0.42, SKILL_CINEMATIC_END):
        u = t / SKILL_CINEMATIC_END
        e = u * u * (3 - 2 * u)  # ease in and out
        theta = math.radians(theta0 + sweep * e)
        r = r0 + (r1_ - r0) * e
        target = (0.55, aim0 + (aim1 - aim0) * e, 0.0)
        eye = (target[0] + r * math.sin(theta), h0 + (h1 - h0) * e, r * math.cos(theta))
        keys.append((t, eye, target))
    return keys


def camera_tracks(i):
    """Child tracks of the two cinematic cameras for the local fighter's template (turned +90 about
    y: local x is toward the viewer, z the facing); the opponent's animator mirrors them."""
    tracks = []
    for child, mirrored in (("CinematicCameraLeft", False), ("CinematicCameraRight", True)):
        keys = []
        for t, eye, target in cinematic_path(i):
            le = [eye[2], eye[1], eye[0]]
            lt = [target[2], target[1], target[0]]
            keys.append({"time": t, "position": [t3(v) for v in le], "rotation": look_euler(le, lt, mirrored)})
        tracks.append({"child": child, "keys": keys})
    return tracks


def skill_clip(c):
    stance = STANCES[c["grip"]]
    reach = REACH[c["weapon"]]
    moves = [c["moves"][i] for i in (0, 1, 4, 5)]
    final = c["moves"][8] if not KINDS[c["moves"][8]].get("throw") else "smash"
    moves = [m if not KINDS[m].get("throw") else "slash_h" for m in moves]
    L = SKILL_LENGTH
    events = [ev(0.0, "SetActiveCameraMain", int=1), ev(0.0, "SetFalseAllAttackAnimator")]
    windows = []
    events.append(ev(0.18, "AddForceAttackX", float=float(force_for(2.4 * c["agility"], 0.12 * L))))
    windows.append(window("BoxAttack", 0.18, 0.30, [0, 1.0, 0.5], [0.8, 1.0, 0.5]))
    events.append(ev(0.30, "Stop"))
    dpos, dsize = defender_box(reach)
    windows.append(window("BoxDefender", 0.26, 0.84, dpos, dsize))
    keys = [(0.0, pose(stance)), (0.12, pose(stance, chest=(-10, 0, 0), head=(-10, 0, 0),
                                             armR=(-150, 0, 40), armL=(-150, 0, -40))),
            (0.22, pose(stance))]
    for n, (start, kind) in enumerate(zip((0.32, 0.42, 0.52, 0.62), moves)):
        end = start + 0.05
        hpos, hsize = hit_box(reach, kind, 1.15)
        windows.append(window("BoxDamaged", start, end, hpos, hsize))
        events.append(ev(start, "CreateSlashVFX%d" % (1 if n % 2 == 0 else 2)))
        k = KINDS[kind]
        keys.append((start - 0.04, pose(stance, **k["w"])))
        keys.append((end, pose(stance, **k["s"])))
    events.append(ev(SKILL_CINEMATIC_END, "SetActiveCameraMain", int=0))
    events.append(ev(0.71, "SetTimeScale", float=0.35))
    events.append(ev(0.72, "SetKnockdown"))
    hpos, hsize = hit_box(reach, final, 1.3)
    windows.append(window("BoxDamaged", 0.74, 0.80, hpos, hsize))
    events.append(ev(0.74, "CreateSlashVFX1"))
    fk = KINDS[final]
    keys.append((0.70, pose(stance, **fk["w"])))
    keys.append((0.80, pose(stance, **fk["s"])))
    keys.append((0.90, pose(stance, **fk["s"])))
    keys.append((1.0, pose(stance)))
    events.append(ev(0.86, "SetTimeScale", float=1.0))
    events.append(ev(0.95, "SetSwapDirection"))
    events.sort(key=lambda e: e["time"])
    windows.sort(key=lambda w: (w["start"], w["child"]))
    return {"length": L, "events": events, "windows": windows, "bones": bone_tracks(keys),
            "children": camera_tracks(CHARACTERS.index(c))}


def idle_clip(stance):
    breathe = {b: (v[0] + (3 if b == "chest" else 0), v[1], v[2]) for b, v in stance.items()}
    breathe.update({"shinL": (stance["shinL"][0] + 6, 0, 0), "shinR": (stance["shinR"][0] + 6, 0, 0),
                    "legL": (stance["legL"][0] - 3, stance["legL"][1], stance["legL"][2]),
                    "legR": (stance["legR"][0] - 3, stance["legR"][1], stance["legR"][2])})
    keys = [(0.0, pose(stance)), (0.5, pose(stance, **breathe)), (1.0, pose(stance))]
    return {"length": 1.2, "events": [], "windows": [], "bones": bone_tracks(keys)}


def run_clip(stance, back=False):
    amp = 0.55 if back else 1.0
    lean = (-6 if back else 14)
    a = pose(stance, chest=(lean, stance["chest"][1] * 0.5, 0),
             legL=(-45 * amp, 0, 0), shinL=(30 * amp, 0, 0), legR=(35 * amp, 0, 0), shinR=(65 * amp, 0, 0))
    b = pose(stance, chest=(lean, stance["chest"][1] * 0.5, 0),
             legL=(35 * amp, 0, 0), shinL=(65 * amp, 0, 0), legR=(-45 * amp, 0, 0), shinR=(30 * amp, 0, 0))
    keys = [(0.0, a), (0.5, b), (1.0, a)]
    if back:
        events = [ev(0.0, "SetIsStartWalkBack"), ev(0.1, "PlayWalkBackSound"), ev(0.6, "PlayWalkBackSound")]
        return {"length": 0.8, "events": events, "windows": [], "bones": bone_tracks(keys)}
    return {"length": 0.56, "events": [ev(0.0, "SetIsStartRun")], "windows": [], "bones": bone_tracks(keys)}


def guard_clip(stance):
    g = pose(stance, armR=(-45, 0, -25), foreR=(-100, 0, 0), armL=(-45, 0, 25), foreL=(-100, 0, 0),
             chest=(8, 10, 0), head=(12, 0, 0), legL=(-34, 0, -4), shinL=(44, 0, 0), legR=(24, 0, 4),
             shinR=(42, 0, 0))
    g2 = dict(g)
    g2["chest"] = (10, 10, 0)
    return {"length": 0.6, "events": [], "windows": [], "bones": bone_tracks([(0.0, g), (0.5, g2), (1.0, g)])}


def evade_clip(c, stance):
    L = round(0.5 * math.sqrt(c["tempo"]), 3)
    force = float(force_for_slide(3.0 * c["agility"]))
    events = [ev(0.0, "SetLayerCollisionPlayerEnemy", int=0), ev(0.04, "AddForceEvade", float=force),
              ev(0.62, "SetIsAllowStartRun", int=0), ev(0.62, "SetIsAllowStartWalkBack", int=0),
              ev(0.8, "SetLayerCollisionPlayerEnemy", int=1), ev(0.88, "SetSwapDirection"),
              ev(0.97, "SetIsAllowStartRun", int=1), ev(0.97, "SetIsAllowStartWalkBack", int=1)]
    low = pose(stance, chest=(40, 0, 0), head=(20, 0, 0), legL=(-70, 0, 0), shinL=(100, 0, 0),
               legR=(20, 0, 0), shinR=(90, 0, 0))
    keys = [(0.0, pose(stance)), (0.2, low), (0.7, low), (1.0, pose(stance))]
    return {"length": L, "events": events, "windows": [], "bones": bone_tracks(keys)}


def step_back_clip(c, stance):
    L = round(0.45 * math.sqrt(c["tempo"]), 3)
    force = float(force_for_slide(1.8 * c["agility"]))
    events = [ev(0.05, "AddForceAttackX", float=-force),
              ev(0.6, "SetIsAllowStartRun", int=0), ev(0.6, "SetIsAllowStartWalkBack", int=0),
              ev(0.9, "SetSwapDirection"),
              ev(0.97, "SetIsAllowStartRun", int=1), ev(0.97, "SetIsAllowStartWalkBack", int=1)]
    hop = pose(stance, chest=(-15, 0, 0), legL=(-40, 0, 0), shinL=(60, 0, 0), legR=(-10, 0, 0),
               shinR=(70, 0, 0))
    keys = [(0.0, pose(stance)), (0.3, hop), (0.75, hop), (1.0, pose(stance))]
    return {"length": L, "events": events, "windows": [], "bones": bone_tracks(keys)}


def shared_clips():
    s = STANCES["one"]
    clips = {"Idle": idle_clip(s), "Run": run_clip(s), "Walk Back": run_clip(s, back=True),
             "Gaurd": guard_clip(s)}
    base = dict(id="default", tempo=1.0, agility=1.0)
    clips["Evade"] = evade_clip(base, s)
    clips["Step Back"] = step_back_clip(base, s)
    guard = pose(s, armR=(-45, 0, -25), foreR=(-100, 0, 0), armL=(-45, 0, 25), foreL=(-100, 0, 0),
                 chest=(8, 10, 0), head=(12, 0, 0))
    recoil = pose(s, armR=(-35, 0, -25), foreR=(-110, 0, 0), armL=(-35, 0, 25), foreL=(-110, 0, 0),
                  chest=(-12, 10, 0), head=(-5, 0, 0))
    clips["Block"] = {"length": 0.35, "events": [ev(0.0, "Hit", int=1), ev(0.0, "PlayBlockSound")],
                      "windows": [], "bones": bone_tracks([(0.0, recoil), (0.5, guard), (1.0, guard)])}
    burst = pose(s, armR=(-20, 0, 110), armL=(-20, 0, -110), foreR=(0, 0, 0), foreL=(0, 0, 0),
                 chest=(-18, 0, 0), head=(-12, 0, 0), legL=(-30, 0, -15), legR=(20, 0, 15))
    crouch = pose(s, armR=(-90, 0, -40), armL=(-90, 0, 40), foreR=(-120, 0, 0), foreL=(-120, 0, 0),
                  chest=(30, 0, 0), legL=(-60, 0, 0), shinL=(90, 0, 0), legR=(30, 0, 0), shinR=(80, 0, 0))
    clips["DefenseSkill"] = {"length": 0.9,
                             "events": [ev(0.28, "HandleDefenseSkill", int=0),
                                        ev(0.85, "HandleDefenseSkill", int=1)],
                             "windows": [],
                             "bones": bone_tracks([(0.0, pose(s)), (0.22, crouch), (0.32, burst),
                                                   (0.7, burst), (1.0, pose(s))])}
    reactions = {
        "Hit01": (0.4, dict(chest=(-20, 0, 0), head=(-22, 0, 0), armR=(-10, 0, 30), armL=(-10, 0, -30))),
        "Hit02": (0.45, dict(chest=(-5, -40, 0), head=(0, -25, 0), armR=(-20, 0, 40), hips=(0, 10, 0))),
        "Hit03": (0.4, dict(chest=(32, 0, 0), head=(18, 0, 0), armR=(-30, 0, 10), armL=(-30, 0, -10))),
    }
    for name, (length, over) in reactions.items():
        clips[name] = {"length": length, "events": [ev(0.0, "Hit", int=0)], "windows": [],
                       "bones": bone_tracks([(0.0, pose(s)), (0.15, pose(s, **over)), (0.45, pose(s, **over)),
                                             (1.0, pose(s))])}
    lying = pose(s, body=(-88, 0, 0), armR=(-150, 0, 30), armL=(-150, 0, -30), foreR=(0, 0, 0),
                 foreL=(0, 0, 0), legL=(-10, 0, -10), shinL=(10, 0, 0), legR=(-20, 0, 10), shinR=(20, 0, 0),
                 head=(10, 0, 0))
    clips["Hit Knockdown"] = {"length": 1.2,
                              "events": [ev(0.0, "Hit", int=0), ev(0.03, "AddForceAttackY", float=900.0)],
                              "windows": [],
                              "bones": bone_tracks([(0.0, pose(s)), (0.12, pose(s, body=(-25, 0, 0),
                                                                                   chest=(-30, 0, 0),
                                                                                   head=(-25, 0, 0))),
                                                    (0.4, lying), (1.0, lying)])}
    sitting = pose(s, body=(-40, 0, 0), chest=(40, 0, 0), legL=(-70, 0, 0), shinL=(110, 0, 0),
                   legR=(-60, 0, 0), shinR=(100, 0, 0), armR=(20, 0, 20), armL=(20, 0, -20))
    clips["Get Up"] = {"length": 0.9, "events": [], "windows": [],
                       "bones": bone_tracks([(0.0, lying), (0.4, sitting), (0.8, pose(s)), (1.0, pose(s))])}
    dead = pose(s, body=(-90, 0, 0), armR=(-170, 0, 60), armL=(-170, 0, -60), foreR=(0, 0, 0),
                foreL=(0, 0, 0), legL=(0, 0, -12), shinL=(0, 0, 0), legR=(0, 0, 12), shinR=(0, 0, 0),
                head=(0, 30, 0), chest=(0, 0, 0), hips=(0, 0, 0))
    knees = pose(s, body=(-15, 0, 0), chest=(30, 0, 0), head=(30, 0, 0), legL=(-90, 0, 0), shinL=(120, 0, 0),
                 legR=(-80, 0, 0), shinR=(120, 0, 0), armR=(0, 0, 10), armL=(0, 0, -10))
    clips["Die"] = {"length": 1.6, "events": [], "windows": [],
                    "bones": bone_tracks([(0.0, pose(s)), (0.3, knees), (0.6, dead), (1.0, dead)])}
    for n in range(1, 11):
        clips["Attack%d" % n] = attack_clip(dict(CHARACTERS[0]), n)
    clips["Skill"] = skill_clip(CHARACTERS[0])
    return clips


def character_clips(c):
    stance = STANCES[c["grip"]]
    clips = {"Idle": idle_clip(stance), "Run": run_clip(stance), "Walk Back": run_clip(stance, back=True),
             "Gaurd": guard_clip(stance), "Evade": evade_clip(c, stance),
             "Step Back": step_back_clip(c, stance)}
    for n in range(1, 11):
        clips["Attack%d" % n] = attack_clip(c, n)
    clips["Skill"] = skill_clip(c)
    return clips


# ------------------------------------------------------------------------------------------------
# Stages
# ------------------------------------------------------------------------------------------------

def prop(shape, position, size, color, rotation=(0, 0, 0), emissive=None):
    p = {"shape": shape, "position": [r1(v) for v in position], "rotation": list(rotation),
         "size": [round(v, 2) for v in size], "color": color}
    if emissive:
        p["emissive"] = emissive
    return p


def row(shape, xs, z, size, color, y=None, emissive=None, rotation=(0, 0, 0)):
    return [prop(shape, (x, size[1] / 2 if y is None else y, z), size, color, rotation, emissive) for x in xs]


def profile(ao, bloom, vignette, grading, dof):
    return {
        "ambientOcclusion": {"active": True, "intensity": ao[0], "radius": ao[1]},
        "bloom": {"active": True, "threshold": bloom[0], "intensity": bloom[1], "softKnee": 0.5},
        "vignette": {"active": True, "intensity": vignette[0], "smoothness": vignette[1],
                     "color": vignette[2]},
        "colorGrading": {"active": True, "contrast": grading[0], "saturation": grading[1],
                         "lift": grading[2], "gamma": grading[3], "gain": grading[4], "tint": grading[5]},
        "depthOfField": {"active": True, "focusDistance": dof[0], "aperture": dof[1], "maxBlur": dof[2]},
    }


def stages():
    spread = [-16, -12.5, -9, 9, 12.5, 16]
    far = [-18, -10, -3, 4, 11, 18]
    out = []
    out.append(dict(
        name="Harbor Dusk",
        floor={"color": "#6b4a32", "stripe": "#5a3c28", "size": [44, 14]},
        backdrop={"color": "#2a3a4a", "distance": 26, "height": 12},
        sky={"top": "#3a3f6a", "horizon": "#f08a4a", "bottom": "#2a2030"},
        light={"direction": [-0.4, -0.6, 0.7], "color": "#ffc08a", "intensity": 1.1, "shadows": True,
               "shadowStrength": 0.7},
        ambient="#4a4060", fog={"color": "#c07a5a", "start": 20, "end": 60},
        props=row("box", spread, 4.5, (1.2, 1.2, 1.2), "#7a5a3a") +
        row("cylinder", far, 7, (0.35, 5.0, 0.35), "#4a3422") +
        row("sphere", far, 7, (0.4, 0.4, 0.4), "#ffd08a", y=5.2, emissive="#ffb060") +
        [prop("box", (0, -0.6, 10), (44, 1, 6), "#1a3a5a"), prop("cylinder", (-6, 6, 14), (0.4, 12, 0.4), "#3a2a1a"),
         prop("box", (-6, 8, 14), (5, 3, 0.1), "#d8cdb8")],
        profile=profile((0.6, 0.5), (0.9, 0.9), (0.3, 0.4, "#000000"),
                        (1.08, 1.1, "#0a0604", "#ffffff", "#fff0e0", "#ffd8b0"), (10.6, 0.35, 0.6))))
    out.append(dict(
        name="Ashen Courtyard",
        floor={"color": "#8a8680", "stripe": "#76726c", "size": [44, 14]},
        backdrop={"color": "#5a5650", "distance": 22, "height": 10},
        sky={"top": "#6a7078", "horizon": "#b8b4ac", "bottom": "#4a4844"},
        light={"direction": [0.3, -0.8, 0.5], "color": "#f0ece4", "intensity": 0.9, "shadows": True,
               "shadowStrength": 0.6},
        ambient="#5a5a60", fog={"color": "#9a968e", "start": 18, "end": 55},
        props=row("cylinder", [-15, -10, -5, 5, 10, 15], 6, (0.8, 6.0, 0.8), "#a8a49c") +
        row("box", [-15, -10, -5, 5, 10, 15], 6, (1.4, 0.4, 1.4), "#8a867e", y=6.2) +
        row("cylinder", [-11, 11], 3.5, (0.6, 1.0, 0.6), "#4a4440") +
        row("sphere", [-11, 11], 3.5, (0.5, 0.5, 0.5), "#ff8a3a", y=1.3, emissive="#ff7020"),
        profile=profile((0.8, 0.6), (1.1, 0.5), (0.35, 0.5, "#000000"),
                        (1.05, 0.8, "#060606", "#ffffff", "#f0f0f0", "#e8e8f0"), (10.6, 0.3, 0.6))))
    out.append(dict(
        name="Frostmere",
        floor={"color": "#cfe0ea", "stripe": "#b8cedc", "size": [44, 14]},
        backdrop={"color": "#8aa8c0", "distance": 28, "height": 9},
        sky={"top": "#5a7aa0", "horizon": "#dfeaf2", "bottom": "#a8c0d0"},
        light={"direction": [0.5, -0.5, 0.7], "color": "#e8f4ff", "intensity": 1.0, "shadows": True,
               "shadowStrength": 0.5},
        ambient="#8aa0b8", fog={"color": "#d0e0ea", "start": 12, "end": 45},
        props=row("cone", [-17, -13, -9.5, 9.5, 13, 17], 5, (1.6, 4.0, 1.6), "#2a4a3a") +
        row("cone", [-15, -6, 6, 15], 9, (2.0, 5.5, 2.0), "#355a48") +
        row("box", [-12, 12], 3, (1.0, 0.6, 1.4), "#e8f0f6"),
        profile=profile((0.5, 0.5), (0.8, 1.0), (0.25, 0.4, "#0a1a2a"),
                        (1.0, 0.85, "#04080c", "#f0f8ff", "#e8f4ff", "#c8e0ff"), (10.6, 0.4, 0.6))))
    out.append(dict(
        name="Verdant Terrace",
        floor={"color": "#6a8a4a", "stripe": "#5a7a3e", "size": [44, 14]},
        backdrop={"color": "#4a6a3a", "distance": 24, "height": 8},
        sky={"top": "#4a8ac8", "horizon": "#c8e8f0", "bottom": "#6a8a5a"},
        light={"direction": [-0.3, -0.8, 0.4], "color": "#fff8e0", "intensity": 1.2, "shadows": True,
               "shadowStrength": 0.65},
        ambient="#6a8070", fog={"color": "#b8d8c8", "start": 22, "end": 65},
        props=row("cylinder", [-16, -15.2, -14.4, 14.4, 15.2, 16], 4, (0.18, 6.0, 0.18), "#8aaa4a") +
        row("box", [-12, 12], 8, (6, 1.2, 3), "#5a7a3a") + row("box", [-6, 6], 12, (8, 2.4, 3), "#4a6a32") +
        [prop("box", (0, 3.2, 14), (4, 0.3, 2), "#8a2a1a"), prop("cylinder", (-1.6, 1.5, 14), (0.25, 3, 0.25), "#8a2a1a"),
         prop("cylinder", (1.6, 1.5, 14), (0.25, 3, 0.25), "#8a2a1a")],
        profile=profile((0.7, 0.55), (1.0, 0.6), (0.2, 0.4, "#000000"),
                        (1.05, 1.15, "#040502", "#ffffff", "#fffff0", "#f0ffe0"), (10.6, 0.3, 0.6))))
    out.append(dict(
        name="Ember Foundry",
        floor={"color": "#3a302a", "stripe": "#2a221e", "size": [44, 14]},
        backdrop={"color": "#2a1e18", "distance": 20, "height": 14},
        sky={"top": "#1a1010", "horizon": "#6a2a10", "bottom": "#201410"},
        light={"direction": [0.2, -0.7, 0.6], "color": "#ff9a5a", "intensity": 1.0, "shadows": True,
               "shadowStrength": 0.8},
        ambient="#4a2a20", fog={"color": "#4a2010", "start": 14, "end": 40},
        props=row("cylinder", [-14, -7, 7, 14], 8, (1.4, 12, 1.4), "#3a3230") +
        row("box", [-10, 10], 4, (2.5, 1.4, 2.5), "#4a4038") +
        [prop("box", (0, 0.02, 6), (30, 0.05, 1.6), "#ff5a10", emissive="#ff4a00"),
         prop("sphere", (-10, 1.6, 4), (0.8, 0.3, 0.8), "#ff7a2a", emissive="#ff6000"),
         prop("sphere", (10, 1.6, 4), (0.8, 0.3, 0.8), "#ff7a2a", emissive="#ff6000")],
        profile=profile((0.9, 0.6), (0.6, 1.6), (0.45, 0.5, "#100000"),
                        (1.15, 1.2, "#0a0300", "#fff0e0", "#ffe0c0", "#ffb080"), (10.6, 0.45, 0.6))))
    out.append(dict(
        name="Moonlit Ruins",
        floor={"color": "#4a4a5a", "stripe": "#3e3e4c", "size": [44, 14]},
        backdrop={"color": "#1a1a2e", "distance": 26, "height": 10},
        sky={"top": "#0a0a20", "horizon": "#3a3a6a", "bottom": "#14142a"},
        light={"direction": [-0.5, -0.6, 0.6], "color": "#a8b8ff", "intensity": 0.7, "shadows": True,
               "shadowStrength": 0.75},
        ambient="#2a2a4a", fog={"color": "#2a2a4a", "start": 15, "end": 50},
        props=row("box", [-14, -8, 8, 14], 6, (1.0, 5.0, 1.0), "#6a6a7a") +
        [prop("torus", (-11, 5, 6), (6, 1.0, 1.0), "#6a6a7a", rotation=(90, 0, 0)),
         prop("torus", (11, 4.2, 6), (6, 1.0, 1.0), "#6a6a7a", rotation=(90, 0, 0)),
         prop("sphere", (6, 14, 24), (3, 3, 3), "#f0f0ff", emissive="#e0e8ff"),
         prop("box", (-4, 0.3, 4), (1.5, 0.6, 0.8), "#5a5a6a", rotation=(0, 20, 8)),
         prop("box", (3.5, 0.25, 3.6), (1.2, 0.5, 1.0), "#5a5a6a", rotation=(0, -15, 0))],
        profile=profile((0.8, 0.6), (0.7, 1.2), (0.5, 0.5, "#000010"),
                        (1.1, 0.75, "#020206", "#e0e8ff", "#d0d8ff", "#b0b8ff"), (10.6, 0.4, 0.6))))
    out.append(dict(
        name="Sandglass Bazaar",
        floor={"color": "#c8a46a", "stripe": "#b8945c", "size": [44, 14]},
        backdrop={"color": "#b08458", "distance": 24, "height": 9},
        sky={"top": "#3a8ad8", "horizon": "#f8e0b0", "bottom": "#c89a60"},
        light={"direction": [0.4, -0.85, 0.35], "color": "#fff0c8", "intensity": 1.3, "shadows": True,
               "shadowStrength": 0.7},
        ambient="#8a6a4a", fog={"color": "#f0d8a8", "start": 20, "end": 60},
        props=row("cone", [-15, -9.5, 9.5, 15], 5, (3.0, 2.2, 3.0), "#b83a2a", y=3.1) +
        row("cylinder", [-16.2, -13.8, -10.7, -8.3, 8.3, 10.7, 13.8, 16.2], 5, (0.15, 2.0, 0.15), "#6a4a2a") +
        row("box", [-12, 12], 3.2, (1.6, 0.9, 1.0), "#e0b040") +
        row("sphere", [-11.2, 12.6], 3.2, (0.5, 0.5, 0.5), "#e86a2a", y=1.1),
        profile=profile((0.6, 0.5), (0.95, 0.8), (0.3, 0.4, "#080400"),
                        (1.06, 1.15, "#080400", "#fffaf0", "#fff4e0", "#ffe8c0"), (10.6, 0.3, 0.6))))
    for i, s in enumerate(out):
        s["index"] = i
        s["arena"] = {"left": -9.5, "right": 9.5}
    return out


SKILL_PROFILE = profile((1.0, 0.7), (0.5, 2.0), (0.6, 0.55, "#000000"),
                        (1.25, 1.3, "#060008", "#ffffff", "#ffe8f0", "#e0c8ff"), (3.6, 0.9, 0.7))


# ------------------------------------------------------------------------------------------------
# Writing
# ------------------------------------------------------------------------------------------------

def compact(value, indent=0):
    """JSON with short lists and small objects kept on one line, everything else one item a line."""
    flat = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if len(flat) + indent <= 110 or not isinstance(value, (list, dict)) or not value:
        return flat
    pad = " " * (indent + 1)
    if isinstance(value, list):
        items = [pad + compact(v, indent + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k, ensure_ascii=False) + ": " + compact(v, indent + 1) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def dump(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = compact(value) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def character_file(i, r):
    c = r["c"]
    a, h, d = r["stars"]
    lists = {"from%d" % k: list(c["combos"][k]) for k in range(10)}
    doc = {
        "index": i,
        "name": c["name"],
        "style": c["style"],
        "weapon": c["weapon"],
        "stars": {"attack": a, "hp": h, "defense": d},
        "StatusCharacter": status_values(r),
        "ListCombo": lists,
        "fighter": {"knockdownAtAttack": "Attack%d" % c["knockdown"], "speedRun": c["run"],
                    "speedWalkBack": c["walk"]},
        "clips": "animation/clips/%02d_%s.json" % (i, c["id"]),
        "skins": skin_entries(c),
        "model": dict(c["model"], grip=c["grip"], weapon=WEAPON_PARTS[c["weapon"]],
                      offhand=OFFHAND_PARTS.get(c["weapon"], [])),
    }
    if c.get("throw"):
        t = c["throw"]
        doc["throwWeapon"] = {"attack": "Attack%d" % t["attack"], "anchor": t["anchor"],
                              "speedRotate": t["speedRotate"], "speedMove": t["speedMove"],
                              "typeMovement": t["typeMovement"], "parts": THROWN_PARTS[c["weapon"]],
                              "size": [0.45, 0.45, 0.45]}
    return doc


def shared_file():
    return {
        "starBands": {"maxHP": HP_BANDS, "defense": DEFENSE_BANDS, "attack": ATTACK_BANDS},
        "body": {"mass": BODY_MASS, "drag": BODY_DRAG, "center": [0, 0.95, 0], "size": [0.7, 1.9, 0.7]},
        "boxes": {
            "BoxAttack": {"center": [0, 0, 0], "size": [0.8, 1.0, 0.5], "offset": [0, 1.0, 0.5], "trigger": False},
            "BoxDamaged": {"center": [0, 0, 0], "size": [1.0, 0.9, 1.2], "offset": [0, 1.2, 0.9], "trigger": True},
            "BoxDefender": {"center": [0, 0, 0], "size": [1.4, 2.2, 3.0], "offset": [0, 1.0, 1.6], "trigger": True},
        },
        "rootPosition": [0, 0, 0],
        # Anchors in "facing" terms: forward along the fighter's facing, up, and toward the viewer.
        "anchors": {
            "PositionSlashVFX1": [0.75, 1.25, 0.25],
            "PositionSlashVFX2": [0.75, 0.6, 0.25],
            "PositionHitVFXTrai": [0.3, 1.3, 0.35],
            "PositionHitVFXPhai": [0.3, 1.3, 0.35],
            "PositionThrowWeapon1": [0.6, 1.3, 0.0],
            "PositionThrowWeapon2": [0.5, 2.0, 0.0],
        },
        "cinematicCamera": {"position": [1.6, 1.3, 3.4], "target": [0.7, 1.15, 0.0], "fieldOfView": 40},
        "start": {"local": {"position": [-3, 0, 0], "yaw": 90}, "opponent": {"position": [3, 0, 0], "yaw": -90}},
    }


# The fight camera's opening sweep: from high on the left, across the arena, down to the follow pose
# the fight camera keeps (x 0, height 0.35, depth -10.6, looking a little up at the fighters). It
# ends before "FIGHT!!!" releases the camera at 4.1 s.
def camera_opening():
    return {"parameters": [], "defaultState": "Opening",
            "states": [{"name": "Opening", "clip": "Opening", "loop": False}], "transitions": []}


def camera_opening_clips():
    keys = [(0.0, [-6.5, 3.4, -6.0], [16, 42, 0]), (0.45, [4.5, 1.8, -8.0], [8, -24, 0]),
            (0.8, [1.2, 0.6, -10.0], [-2, -6, 0]), (1.0, [0.0, 0.35, -10.6], [-4, 0, 0])]
    return {"clips": {"Opening": {"length": 3.8, "root": [
        {"time": t, "position": p, "rotation": r} for t, p, r in keys]}}}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="print the balance table only")
    ap.add_argument("--out", default=DATA, help="the folder to write (default: the game's data/)")
    args = ap.parse_args()
    out = args.out
    rows = derive_stats()
    print("%-3s %-18s %-16s %-6s %6s %5s %6s %6s %6s" % ("#", "name", "weapon", "stars", "HP", "def",
                                                        "hit", "dps", "power"))
    for i, r in enumerate(rows):
        c = r["c"]
        a, h, d = r["stars"]
        print("%-3d %-18s %-16s %d/%d/%d  %6d %5d %6.1f %6.1f %6.3f" % (
            i, c["name"], c["weapon"], a, h, d, r["hp"], r["defense"], r["effective"],
            r["effective"] * r["geometry"], r["ratio"]))
    if args.check:
        return 0
    dump(os.path.join(out, "animation", "graph.json"), graph())
    dump(os.path.join(out, "animation", "graph_opponent.json"), {"base": "graph", "triggers": OPPONENT_TRIGGERS})
    dump(os.path.join(out, "animation", "clips", "default.json"), {"clips": shared_clips()})
    dump(os.path.join(out, "animation", "camera_opening.json"), camera_opening())
    dump(os.path.join(out, "animation", "camera_opening_clips.json"), camera_opening_clips())
    dump(os.path.join(out, "characters", "shared.json"), shared_file())
    for i, r in enumerate(rows):
        c = r["c"]
        dump(os.path.join(out, "characters", "%02d_%s.json" % (i, c["id"])), character_file(i, r))
        dump(os.path.join(out, "animation", "clips", "%02d_%s.json" % (i, c["id"])),
             {"clips": character_clips(c)})
    dump(os.path.join(out, "stages.json"), {"stages": stages(), "skillProfile": SKILL_PROFILE})
    print("wrote %s" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
