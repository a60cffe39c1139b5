#!/usr/bin/env python3
"""Writes Kestrune's music: the menu theme and the fight tracks as Standard MIDI Files in data/music/.

  python3 tools/gen_music.py                # rewrite data/music/
  python3 tools/gen_music.py --out DIR      # write them somewhere else (the tests diff the two)
  python3 tools/gen_music.py --list         # print each track's length and bar count

Each track is described below as a tempo, a mode, its sections (bars, chord progression, what
plays) and the patterns of its instruments; the arrangement is expanded from those into General
MIDI events: drums on channel 10, a bass, one or two harmony parts and a lead whose melody is
built from a motif that each section answers and varies. The numbers that pick variations come
from a small generator of our own with a fixed seed per track, so the same script writes the same
bytes on every machine and Python version. Every track ends exactly on a bar line with every note
released, and its last bar turns back to its first chord, so the game can loop the whole file.
music.json, written beside them, tells the game which file is the menu theme and which are the
fight tracks. The game never runs this script. Python 3 standard library only.
"""

import argparse
import json
import os
import struct
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "data", "music")

PPQ = 480            # ticks per quarter note
BAR = 4 * PPQ        # every track is in 4/4
SIXTEENTH = PPQ // 4
EIGHTH = PPQ // 2
DRUMS = 9            # General MIDI channel 10

# General MIDI percussion keys.
KICK, SIDE, SNARE, CLAP, HAT, PEDAL, OPEN_HAT = 36, 37, 38, 39, 42, 44, 46
TOM_FLOOR, TOM_LOW, TOM_MID, TOM_HIGH, CRASH, RIDE, TAMB = 41, 45, 47, 50, 49, 51, 54

SCALES = {
    "aeolian": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "phrygian": [0, 1, 3, 5, 7, 8, 10],
    "harmonic": [0, 2, 3, 5, 7, 8, 11],
    "ionian": [0, 2, 4, 5, 7, 9, 11],
}


class Rng:
    """xorshift32: the same numbers on every Python version, unlike the random module's methods."""

    def __init__(self, seed):
        self.state = (seed * 2654435761) & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def below(self, n):
        return self.next() % n

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, items):
        return items[self.below(len(items))]


# ------------------------------------------------------------------------------------------------
# Standard MIDI File writing
# ------------------------------------------------------------------------------------------------

def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def track_chunk(events, end_tick):
    """events: (tick, order, bytes); order sorts same-tick events (note-offs before note-ons)."""
    events = sorted(events, key=lambda e: (e[0], e[1]))
    data = bytearray()
    now = 0
    for tick, _, payload in events:
        data += vlq(tick - now) + payload
        now = tick
    data += vlq(end_tick - now) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def meta_text(kind, text):
    raw = text.encode("ascii")
    return bytes([0xFF, kind]) + vlq(len(raw)) + raw


class Part:
    def __init__(self, name, channel, program, volume, pan=64, reverb=40):
        self.name, self.channel, self.program = name, channel, program
        self.volume, self.pan, self.reverb = volume, pan, reverb
        self.notes = []  # (tick, length, key, velocity)

    def note(self, tick, length, key, velocity):
        if length <= 0:
            return
        key = max(0, min(127, key))
        velocity = max(1, min(127, int(velocity)))
        self.notes.append((tick, length, key, velocity))

    def events(self, end_tick):
        ch = self.channel
        out = [(0, 0, meta_text(0x03, self.name))]
        if ch != DRUMS:
            out.append((0, 1, bytes([0xC0 | ch, self.program])))
        out += [(0, 2, bytes([0xB0 | ch, 7, self.volume])), (0, 2, bytes([0xB0 | ch, 10, self.pan])),
                (0, 2, bytes([0xB0 | ch, 91, self.reverb]))]
        for tick, length, key, velocity in self.notes:
            if tick >= end_tick:
                continue
            off = min(tick + length, end_tick)  # nothing rings past the loop point
            out.append((tick, 4, bytes([0x90 | ch, key, velocity])))
            out.append((off, 3, bytes([0x80 | ch, key, 0])))
        return out


def write_midi(path, title, bpm, parts, end_tick):
    tempo = round(60_000_000 / bpm)
    conductor = [(0, 0, meta_text(0x03, title)),
                 (0, 1, b"\xff\x58\x04\x04\x02\x18\x08"),
                 (0, 1, b"\xff\x51\x03" + tempo.to_bytes(3, "big"))]
    chunks = [track_chunk(conductor, end_tick)] + [track_chunk(p.events(end_tick), end_tick) for p in parts]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), PPQ)
    with open(path, "wb") as f:
        f.write(header + b"".join(chunks))


# ------------------------------------------------------------------------------------------------
# Harmony
# ------------------------------------------------------------------------------------------------

class Key:
    def __init__(self, root, mode):
        self.root, self.scale = root, SCALES[mode]

    def pitch(self, degree, octave=0):
        """Scale degree (0-based, any integer) to a MIDI key around the root's octave."""
        return self.root + 12 * (octave + degree // 7) + self.scale[degree % 7]

    def chord(self, degree, seventh=False):
        tones = [degree, degree + 2, degree + 4] + ([degree + 6] if seventh else [])
        return [self.pitch(t) for t in tones]


def voice(chord, previous, low, high):
    """The inversion of `chord` inside low..high whose notes move least from `previous`."""
    options = []
    for shift in range(-3, 4):
        notes = sorted(n + 12 * shift for n in chord)
        for i in range(len(notes)):
            inv = sorted(notes[i:] + [n + 12 for n in notes[:i]])
            if inv[0] >= low and inv[-1] <= high:
                options.append(inv)
    if not options:
        return sorted(chord)
    if not previous:
        mid = (low + high) / 2
        return min(options, key=lambda v: abs(sum(v) / len(v) - mid))
    return min(options, key=lambda v: sum(abs(a - b) for a, b in zip(v, previous)) + abs(len(v) - len(previous)))


# ------------------------------------------------------------------------------------------------
# Sections: a run of bars with one chord per `chord_bars` bars (or two per bar) and the parts that play
# ------------------------------------------------------------------------------------------------

class Section:
    def __init__(self, name, bars, progression, plays, energy=2, half_bar_chords=False):
        self.name, self.bars, self.progression = name, bars, progression
        self.plays = set(plays)  # of "drums", "bass", "harmony", "pad", "lead", "counter"
        self.energy = energy     # 0 quiet .. 3 full
        self.half_bar_chords = half_bar_chords

    def chords(self):
        """(tick offset, length, degree) for each chord of the section."""
        step = BAR // 2 if self.half_bar_chords else BAR
        total = self.bars * BAR
        out = []
        i = 0
        for tick in range(0, total, step):
            out.append((tick, step, self.progression[i % len(self.progression)]))
            i += 1
        return out


# ------------------------------------------------------------------------------------------------
# Drum patterns: 16 steps a bar; "x" hits loud, "o" soft, "." rests
# ------------------------------------------------------------------------------------------------

DRUM_STYLES = {
    "rock": {KICK: "x.....x.x.......", SNARE: "....x.......x...", HAT: "x.x.x.x.x.x.x.x."},
    "rock_drive": {KICK: "x.x...x.x.x...x.", SNARE: "....x.......x..o", RIDE: "x.x.x.x.x.x.x.x."},
    "gallop": {KICK: "x..xx..xx..xx..x", SNARE: "....x.......x...", HAT: "x.o.x.o.x.o.x.o."},
    "four": {KICK: "x...x...x...x...", CLAP: "....x.......x...", HAT: "..x...x...x...x.",
             OPEN_HAT: "......x.......x."},
    "four_busy": {KICK: "x...x...x...x..o", CLAP: "....x.......x...", HAT: "oxoxoxoxoxoxoxox",
                  TAMB: "....x.......x..."},
    "taiko": {KICK: "x......xx.......", TOM_FLOOR: "..x.......x..x..", SNARE: "....x.......x...",
              HAT: "x.o.x.o.x.o.x.o."},
    "taiko_full": {KICK: "x..x..x.x..x..x.", TOM_FLOOR: "..x...x...x...xx", SNARE: "....x..o....x...",
                   RIDE: "x.o.x.o.x.o.x.o."},
    "march": {KICK: "x.......x.......", SNARE: "....x..o....x.oo", HAT: "x...x...x...x..."},
    "march_full": {KICK: "x.....x.x.....x.", SNARE: "o.o.x.o.o.o.x.oo", RIDE: "x.x.x.x.x.x.x.x.",
                   TOM_LOW: "..............x."},
    "halftime": {KICK: "x.........x.....", SNARE: "........x.......", HAT: "x...x...x...x..."},
    "ballad": {KICK: "x.......x.x.....", SIDE: "....x.......x...", HAT: "x.x.x.x.x.x.x.x."},
}

FILLS = [
    {SNARE: "........xoxoxxxx"},
    {SNARE: "........xx..", TOM_HIGH: "..........xx", TOM_MID: "............xx..", TOM_FLOOR: "..............xx"},
    {SNARE: "............xxxx", TOM_LOW: "........x.x....."},
    {TOM_HIGH: "........xx......", TOM_MID: "..........xx....", TOM_FLOOR: "............xxxx"},
]


def drum_bar(part, tick, pattern, energy, rng, vel_scale=1.0):
    for key, steps in pattern.items():
        for i, c in enumerate(steps):
            if c == ".":
                continue
            base = 112 if c == "x" else 70
            if key in (HAT, RIDE, TAMB) and i % 4 == 0:
                base += 8
            velocity = (base - (3 - energy) * 8 + rng.below(9) - 4) * vel_scale
            part.note(tick + i * SIXTEENTH, SIXTEENTH, key, velocity)


def play_drums(part, start, section, style, fill_every, rng):
    pattern = DRUM_STYLES[style]
    for bar in range(section.bars):
        tick = start + bar * BAR
        last_of_phrase = (bar + 1) % fill_every == 0 or bar == section.bars - 1
        if bar == 0 and section.energy >= 2:
            part.note(tick, BAR // 2, CRASH, 110)
        if last_of_phrase and section.energy >= 1:
            fill = FILLS[rng.below(len(FILLS))]
            head = {k: v[:8] for k, v in pattern.items()}
            drum_bar(part, tick, head, section.energy, rng)
            drum_bar(part, tick, fill, max(section.energy, 2), rng)
            part.note(tick + 8 * SIXTEENTH, SIXTEENTH, KICK, 100)
        else:
            drum_bar(part, tick, pattern, section.energy, rng)


# ------------------------------------------------------------------------------------------------
# Bass and harmony patterns
# ------------------------------------------------------------------------------------------------

def play_bass(part, key, start, section, style, rng, octave=-2):
    chords = section.chords()
    for n, (offset, length, degree) in enumerate(chords):
        tick = start + offset
        root = key.pitch(degree, octave)
        fifth = key.pitch(degree + 4, octave)
        nxt = chords[(n + 1) % len(chords)][2]
        next_root = key.pitch(nxt, octave)
        vel = 96 + section.energy * 6
        if style == "eighths":
            for i in range(0, length, EIGHTH):
                k = root
                if i == length - EIGHTH and length >= BAR:
                    k = next_root + (1 if next_root < root else -1) if next_root != root else fifth
                part.note(tick + i, EIGHTH - 30, k, vel - (0 if i % PPQ == 0 else 12))
        elif style == "octaves":
            for i in range(0, length, SIXTEENTH * 2):
                k = root + (12 if (i // (SIXTEENTH * 2)) % 2 else 0)
                part.note(tick + i + SIXTEENTH, SIXTEENTH + 20, k, vel - 10 + (8 if i % PPQ == 0 else 0))
            part.note(tick, SIXTEENTH, root, vel)
        elif style == "gallop":
            for i in range(0, length, PPQ):
                part.note(tick + i, EIGHTH - 20, root, vel)
                part.note(tick + i + EIGHTH, SIXTEENTH - 10, root, vel - 16)
                part.note(tick + i + EIGHTH + SIXTEENTH, SIXTEENTH - 10, root if i < length - PPQ else fifth, vel - 16)
        elif style == "long":
            part.note(tick, length // 2 - 20, root, vel)
            part.note(tick + length // 2, length // 4 - 20, root + 12 if rng.chance(50) else fifth, vel - 10)
            part.note(tick + 3 * length // 4, length // 4 - 20, fifth if nxt != degree else root, vel - 14)
        elif style == "syncopated":
            hits = [(0, 3), (3, 3), (6, 2), (10, 2), (12, 2), (14, 2)]
            for step, dur in hits:
                if step * SIXTEENTH >= length:
                    continue
                k = root if step < 12 else (fifth if step == 12 else root + 12)
                part.note(tick + step * SIXTEENTH, dur * SIXTEENTH - 30, k, vel - (0 if step in (0, 6) else 14))


def play_harmony(part, key, start, section, style, low, high, state, rng, seventh=False):
    for offset, length, degree in section.chords():
        tick = start + offset
        chord = voice(key.chord(degree, seventh), state.get("prev"), low, high)
        state["prev"] = chord
        vel = 72 + section.energy * 8
        if style == "pad":
            for k in chord:
                part.note(tick, length - 10, k, vel - 10)
        elif style == "power":
            root = key.pitch(degree, -1)
            while root < low:
                root += 12
            shape = [root, root + 7, root + 12]
            pattern = "x.xxx.xxx.xxx.xx" if section.energy >= 2 else "x.......x......."
            for i, c in enumerate(pattern):
                if c == "x" and i * SIXTEENTH < length:
                    accent = 16 if i % 4 == 0 else 0
                    dur = SIXTEENTH - 20 if section.energy >= 2 else EIGHTH * 3
                    for k in shape:
                        part.note(tick + i * SIXTEENTH, dur, k, vel - 8 + accent)
        elif style == "arp":
            order = chord + [chord[1] + 12, chord[2] + 12 if len(chord) > 2 else chord[0] + 12]
            seq = [0, 1, 2, 3, 4, 3, 2, 1]
            for i in range(0, length, SIXTEENTH):
                k = order[seq[(i // SIXTEENTH) % len(seq)] % len(order)]
                part.note(tick + i, SIXTEENTH * 2, k, vel - 14 + (10 if i % PPQ == 0 else 0))
        elif style == "stabs":
            for step in (0, 3, 6, 10, 12):
                if step * SIXTEENTH < length:
                    for k in chord:
                        part.note(tick + step * SIXTEENTH, SIXTEENTH + 40, k, vel - 4 + (12 if step == 0 else 0))
        elif style == "ostinato":
            for i in range(0, length, EIGHTH):
                k = chord[(i // EIGHTH) % 2 * (len(chord) - 1)] if (i // EIGHTH) % 4 != 3 else chord[1]
                part.note(tick + i, EIGHTH - 20, k, vel - 6 + (10 if i % PPQ == 0 else 0))
        elif style == "block":
            for beat in range(0, length, PPQ):
                for k in chord:
                    part.note(tick + beat, PPQ - 40, k, vel - 12 + (14 if beat == 0 else 0))


# ------------------------------------------------------------------------------------------------
# Melody: a two-bar motif per section, answered and varied over each four-bar phrase
# ------------------------------------------------------------------------------------------------

RHYTHMS = [  # two bars in sixteenths; each entry is a note length
    [4, 2, 2, 4, 4, 6, 2, 8],
    [2, 2, 4, 2, 2, 4, 4, 4, 8],
    [6, 2, 4, 4, 3, 3, 2, 8],
    [4, 4, 2, 2, 4, 12, 4],
    [3, 3, 2, 3, 3, 2, 4, 4, 8],
    [8, 4, 4, 6, 2, 8],
    [2, 2, 2, 2, 4, 4, 2, 2, 4, 8],
]


def chord_at(section, offset):
    for start, length, degree in section.chords():
        if start <= offset < start + length:
            return degree
    return section.progression[0]


def motif(rng, rhythm_pool):
    rhythm = list(rng.pick(rhythm_pool))
    steps = [0]
    for _ in rhythm[1:]:
        move = rng.pick([-2, -1, -1, 1, 1, 2, 0, 3, -3])
        steps.append(steps[-1] + move)
    return rhythm, steps


def play_lead(part, key, start, section, rng, low, high, rhythm_pool, base_degree=7, octave=0):
    """The lead follows the chords: strong beats land on chord tones, the rest moves by steps."""
    rhythm, steps = motif(rng, rhythm_pool)
    answer = [s + rng.pick([-2, -1, 1, 2]) for s in steps]
    two_bars = 2 * BAR
    for phrase in range(0, section.bars * BAR, two_bars):
        which = (phrase // two_bars) % 4
        contour = steps if which in (0, 2) else answer
        shift = 0 if which < 2 else rng.pick([0, 2, -1])
        tick = 0
        for i, (length, step) in enumerate(zip(rhythm, contour)):
            length_ticks = length * SIXTEENTH
            if phrase + tick >= section.bars * BAR:
                break
            chord = chord_at(section, phrase + tick)
            degree = base_degree + step + shift
            strong = tick % PPQ == 0
            if strong:  # snap to the nearest chord tone
                tones = [chord + t for t in (0, 2, 4)]
                options = [t + 7 * o for t in tones for o in (-2, -1, 0, 1, 2)]
                degree = min(options, key=lambda d: (abs(d - degree), d))
            final = which == 3 and i == len(rhythm) - 1
            if final:  # the phrase comes home to a tone of its chord, held
                tones = [chord + t for t in (0, 2, 4)]
                options = [t + 7 * o for t in tones for o in (-2, -1, 0, 1, 2)]
                degree = min(options, key=lambda d: abs(d - degree))
            k = key.pitch(degree, octave)
            while k < low:
                k += 12
            while k > high:
                k -= 12
            rest = section.energy < 2 and rng.chance(15) and not strong
            if not rest:
                vel = 92 + section.energy * 6 + (8 if strong else 0) + rng.below(7) - 3
                part.note(start + phrase + tick, length_ticks - 24, k, vel)
            tick += length_ticks


def play_counter(part, key, start, section, rng, low, high):
    """A slower line under the lead: one chord tone per half bar, moving to the nearest tone."""
    prev = None
    for offset, length, degree in section.chords():
        for half in range(0, length, BAR // 2):
            tones = [key.pitch(degree + t) for t in (0, 2, 4)]
            cands = [t + 12 * o for t in tones for o in range(-2, 3) if low <= t + 12 * o <= high]
            if not cands:
                continue
            k = min(cands, key=lambda c: abs(c - prev) if prev else abs(c - (low + high) // 2))
            if prev is not None and k == prev and rng.chance(50):
                k = min((c for c in cands if c != prev), key=lambda c: abs(c - prev), default=k)
            part.note(start + offset + half, BAR // 2 - 30, k, 76 + section.energy * 6)
            prev = k


# ------------------------------------------------------------------------------------------------
# The tracks
# ------------------------------------------------------------------------------------------------

TRACKS = []


def track(fn):
    TRACKS.append(fn)
    return fn


def arrange(filename, title, bpm, key, sections, parts, seed, out_dir, level=1.0):
    """`level` scales every part's channel volume, so the tracks play about equally loud."""
    rng = Rng(seed)
    for part, _ in parts.values():
        part.volume = max(1, min(127, round(part.volume * level)))
    tick = 0
    state = {}
    for s in sections:
        for role, (part, play) in parts.items():
            if role in s.plays:
                play(part, tick, s, rng, state.setdefault(role, {}))
        tick += s.bars * BAR
    path = os.path.join(out_dir, filename)
    write_midi(path, title, bpm, [p for p, _ in parts.values()], tick)
    bars = tick // BAR
    return path, bars, bars * 4 * 60.0 / bpm


@track
def menu_theme(out):
    """The main menu: a steady, wide theme at 98 bpm in D dorian, horns and strings over a soft groove."""
    key = Key(62, "dorian")
    i, ii, III, IV, v, VII = 0, 1, 2, 3, 4, 6
    sections = [
        Section("intro", 4, [i, VII, IV, i], {"pad", "harmony", "bass"}, energy=1),
        Section("theme", 8, [i, VII, III, IV], {"pad", "harmony", "bass", "drums", "lead"}, energy=2),
        Section("answer", 8, [IV, i, VII, v], {"pad", "harmony", "bass", "drums", "lead", "counter"}, energy=2),
        Section("lift", 8, [III, VII, IV, i], {"pad", "harmony", "bass", "drums", "lead", "counter"}, energy=3),
        Section("calm", 8, [i, IV, i, VII], {"pad", "harmony", "bass", "counter"}, energy=1),
        Section("theme", 8, [i, VII, III, IV], {"pad", "harmony", "bass", "drums", "lead", "counter"}, energy=3),
        Section("turn", 4, [IV, v, VII, VII], {"pad", "harmony", "bass", "drums"}, energy=2),
    ]
    rhythms = RHYTHMS[:3] + [RHYTHMS[5]]
    parts = {
        "pad": (Part("Strings", 0, 48, 92, pan=50, reverb=80),
                lambda p, t, s, r, st: play_harmony(p, key, t, s, "pad", 50, 74, st, r)),
        "harmony": (Part("Piano", 1, 0, 84, pan=76, reverb=60),
                    lambda p, t, s, r, st: play_harmony(p, key, t, s, "arp", 57, 81, st, r)),
        "bass": (Part("Bass", 2, 32, 100, reverb=20),
                 lambda p, t, s, r, st: play_bass(p, key, t, s, "long", r)),
        "drums": (Part("Drums", DRUMS, 0, 90, reverb=50),
                  lambda p, t, s, r, st: play_drums(p, t, s, "ballad", 8, r)),
        "lead": (Part("Horn", 3, 60, 104, pan=60, reverb=70),
                 lambda p, t, s, r, st: play_lead(p, key, t, s, r, 62, 84, rhythms)),
        "counter": (Part("Cellos", 4, 42, 86, pan=44, reverb=70),
                    lambda p, t, s, r, st: play_counter(p, key, t, s, r, 45, 62)),
    }
    return arrange("menu_theme.mid", "Kestrune - Main Theme", 98, key, sections, parts, 1, out, level=0.75)


@track
def iron_rain(out):
    """Fight 1: fast rock in E minor, chugging guitars, a saw lead, a galloping bass."""
    key = Key(64, "aeolian")
    i, III, iv, v, VI, VII = 0, 2, 3, 4, 5, 6
    sections = [
        Section("intro", 4, [i, i, VI, VII], {"drums", "bass", "harmony"}, energy=2),
        Section("verse", 8, [i, VI, III, VII], {"drums", "bass", "harmony", "lead"}, energy=2),
        Section("chorus", 8, [VI, VII, i, i], {"drums", "bass", "harmony", "pad", "lead"}, energy=3),
        Section("break", 8, [iv, i, iv, v], {"drums", "bass", "pad", "counter"}, energy=1),
        Section("verse", 8, [i, VI, III, VII], {"drums", "bass", "harmony", "lead"}, energy=2),
        Section("chorus", 8, [VI, VII, i, i], {"drums", "bass", "harmony", "pad", "lead", "counter"}, energy=3),
        Section("solo", 8, [i, VI, iv, v], {"drums", "bass", "harmony", "lead"}, energy=3),
        Section("turn", 4, [VI, VII, v, v], {"drums", "bass", "harmony", "pad"}, energy=3),
    ]
    rhythms = [RHYTHMS[1], RHYTHMS[4], RHYTHMS[6]]
    parts = {
        "drums": (Part("Drums", DRUMS, 0, 110, reverb=30),
                  lambda p, t, s, r, st: play_drums(p, t, s, "rock_drive" if s.energy >= 3 else "rock", 4, r)),
        "bass": (Part("Bass", 1, 34, 108, reverb=10),
                 lambda p, t, s, r, st: play_bass(p, key, t, s, "gallop" if s.energy >= 3 else "eighths", r)),
        "harmony": (Part("Guitar", 2, 30, 88, pan=40, reverb=30),
                    lambda p, t, s, r, st: play_harmony(p, key, t, s, "power", 40, 64, st, r)),
        "pad": (Part("Organ", 3, 16, 70, pan=88, reverb=60),
                lambda p, t, s, r, st: play_harmony(p, key, t, s, "pad", 55, 76, st, r)),
        "lead": (Part("Saw Lead", 4, 81, 96, pan=70, reverb=50),
                 lambda p, t, s, r, st: play_lead(p, key, t, s, r, 64, 88, rhythms)),
        "counter": (Part("Strings", 5, 49, 80, pan=30, reverb=70),
                    lambda p, t, s, r, st: play_counter(p, key, t, s, r, 55, 74)),
    }
    return arrange("fight_iron_rain.mid", "Iron Rain", 152, key, sections, parts, 2, out, level=0.95)


@track
def lantern_gate(out):
    """Fight 2: D phrygian with taiko and koto, a shakuhachi lead over strings."""
    key = Key(62, "phrygian")
    i, II, III, iv, VI, vii = 0, 1, 2, 3, 5, 6
    sections = [
        Section("drums", 4, [i, i, II, i], {"drums", "bass"}, energy=2),
        Section("koto", 8, [i, II, i, vii], {"drums", "bass", "harmony", "pad"}, energy=2),
        Section("theme", 8, [i, II, VI, vii], {"drums", "bass", "harmony", "pad", "lead"}, energy=2),
        Section("rise", 8, [iv, III, II, i], {"drums", "bass", "harmony", "pad", "lead", "counter"}, energy=3),
        Section("still", 8, [i, VI, II, i], {"bass", "pad", "counter", "harmony"}, energy=1),
        Section("theme", 8, [i, II, VI, vii], {"drums", "bass", "harmony", "pad", "lead", "counter"}, energy=3),
        Section("turn", 4, [II, II, vii, vii], {"drums", "bass", "pad", "harmony"}, energy=3),
    ]
    rhythms = [RHYTHMS[0], RHYTHMS[3], RHYTHMS[5]]
    parts = {
        "drums": (Part("Taiko", DRUMS, 0, 110, reverb=60),
                  lambda p, t, s, r, st: play_drums(p, t, s, "taiko_full" if s.energy >= 3 else "taiko", 8, r)),
        "bass": (Part("Bass", 1, 33, 104, reverb=20),
                 lambda p, t, s, r, st: play_bass(p, key, t, s, "syncopated" if s.energy >= 2 else "long", r)),
        "harmony": (Part("Koto", 2, 107, 92, pan=84, reverb=60),
                    lambda p, t, s, r, st: play_harmony(p, key, t, s, "arp", 55, 79, st, r)),
        "pad": (Part("Strings", 3, 48, 84, pan=44, reverb=80),
                lambda p, t, s, r, st: play_harmony(p, key, t, s, "pad", 50, 72, st, r)),
        "lead": (Part("Shakuhachi", 4, 77, 108, pan=60, reverb=80),
                 lambda p, t, s, r, st: play_lead(p, key, t, s, r, 62, 86, rhythms)),
        "counter": (Part("Shamisen", 5, 106, 86, pan=30, reverb=50),
                    lambda p, t, s, r, st: play_counter(p, key, t, s, r, 50, 69)),
    }
    return arrange("fight_lantern_gate.mid", "Lantern Gate", 132, key, sections, parts, 3, out, level=0.8)


@track
def neon_wire(out):
    """Fight 3: electronic in A minor, four on the floor, octave bass, a square lead."""
    key = Key(57, "aeolian")
    i, III, iv, v, VI, VII = 0, 2, 3, 4, 5, 6
    sections = [
        Section("intro", 8, [i, VI, III, VII], {"drums", "bass", "pad"}, energy=1),
        Section("hook", 8, [i, VI, III, VII], {"drums", "bass", "pad", "harmony", "lead"}, energy=2),
        Section("drive", 8, [iv, VI, i, v], {"drums", "bass", "pad", "harmony", "lead", "counter"}, energy=3),
        Section("drop", 8, [i, i, VI, VII], {"bass", "pad", "counter"}, energy=1),
        Section("hook", 8, [i, VI, III, VII], {"drums", "bass", "pad", "harmony", "lead", "counter"}, energy=3),
        Section("drive", 8, [iv, VI, i, v], {"drums", "bass", "harmony", "lead"}, energy=3),
        Section("turn", 4, [VI, VII, v, v], {"drums", "bass", "pad", "harmony"}, energy=2),
    ]
    rhythms = [RHYTHMS[1], RHYTHMS[2], RHYTHMS[6]]
    parts = {
        "drums": (Part("Drums", DRUMS, 0, 108, reverb=30),
                  lambda p, t, s, r, st: play_drums(p, t, s, "four_busy" if s.energy >= 3 else "four", 8, r)),
        "bass": (Part("Synth Bass", 1, 38, 104, reverb=10),
                 lambda p, t, s, r, st: play_bass(p, key, t, s, "octaves", r, octave=-2)),
        "harmony": (Part("Stabs", 2, 62, 82, pan=80, reverb=50),
                    lambda p, t, s, r, st: play_harmony(p, key, t, s, "stabs", 57, 76, st, r, seventh=True)),
        "pad": (Part("Pad", 3, 89, 80, pan=50, reverb=90),
                lambda p, t, s, r, st: play_harmony(p, key, t, s, "pad", 52, 76, st, r, seventh=True)),
        "lead": (Part("Square Lead", 4, 80, 90, pan=64, reverb=60),
                 lambda p, t, s, r, st: play_lead(p, key, t, s, r, 64, 88, rhythms)),
        "counter": (Part("Arp", 5, 87, 72, pan=36, reverb=60),
                    lambda p, t, s, r, st: play_counter(p, key, t, s, r, 60, 79)),
    }
    return arrange("fight_neon_wire.mid", "Neon Wire", 128, key, sections, parts, 4, out)


@track
def stormhold(out):
    """Fight 4: orchestral in C harmonic minor, string ostinato, brass, timpani and choir."""
    key = Key(60, "harmonic")
    i, iv, V, VI, III = 0, 3, 4, 5, 2
    sections = [
        Section("gather", 4, [i, VI, iv, V], {"harmony", "bass", "drums"}, energy=1),
        Section("march", 8, [i, iv, V, i], {"harmony", "bass", "drums", "lead"}, energy=2),
        Section("storm", 8, [VI, III, iv, V], {"harmony", "bass", "drums", "lead", "pad"}, energy=3),
        Section("choir", 8, [i, VI, iv, V], {"pad", "bass", "counter", "harmony"}, energy=1),
        Section("march", 8, [i, iv, V, i], {"harmony", "bass", "drums", "lead", "counter"}, energy=2),
        Section("storm", 8, [VI, III, iv, V], {"harmony", "bass", "drums", "lead", "pad", "counter"}, energy=3),
        Section("turn", 4, [iv, iv, V, V], {"harmony", "bass", "drums", "pad"}, energy=3),
    ]
    rhythms = [RHYTHMS[0], RHYTHMS[2], RHYTHMS[5]]
    parts = {
        "harmony": (Part("Strings", 0, 48, 96, pan=44, reverb=70),
                    lambda p, t, s, r, st: play_harmony(p, key, t, s, "ostinato", 52, 76, st, r)),
        "bass": (Part("Contrabass", 1, 43, 100, reverb=60),
                 lambda p, t, s, r, st: play_bass(p, key, t, s, "gallop" if s.energy >= 3 else "long", r)),
        "drums": (Part("Percussion", DRUMS, 0, 104, reverb=70),
                  lambda p, t, s, r, st: play_drums(p, t, s, "march_full" if s.energy >= 3 else "march", 4, r)),
        "lead": (Part("Brass", 3, 61, 104, pan=70, reverb=70),
                 lambda p, t, s, r, st: play_lead(p, key, t, s, r, 60, 82, rhythms)),
        "pad": (Part("Choir", 4, 52, 88, pan=60, reverb=90),
                lambda p, t, s, r, st: play_harmony(p, key, t, s, "pad", 55, 76, st, r)),
        "counter": (Part("Horns", 5, 60, 84, pan=84, reverb=70),
                    lambda p, t, s, r, st: play_counter(p, key, t, s, r, 48, 67)),
    }
    return arrange("fight_stormhold.mid", "Stormhold", 140, key, sections, parts, 5, out, level=0.8)


@track
def dust_road(out):
    """Fight 5: G dorian funk, slap bass, brass stabs, clean guitar and a synth brass lead."""
    key = Key(55, "dorian")
    i, ii, III, IV, v, VII = 0, 1, 2, 3, 4, 6
    sections = [
        Section("groove", 4, [i, IV, i, IV], {"drums", "bass", "harmony"}, energy=2),
        Section("verse", 8, [i, IV, i, VII], {"drums", "bass", "harmony", "lead"}, energy=2),
        Section("hits", 8, [III, IV, v, i], {"drums", "bass", "harmony", "pad", "lead"}, energy=3),
        Section("break", 4, [i, i, IV, IV], {"drums", "bass"}, energy=1),
        Section("verse", 8, [i, IV, i, VII], {"drums", "bass", "harmony", "lead", "counter"}, energy=2),
        Section("hits", 8, [III, IV, v, i], {"drums", "bass", "harmony", "pad", "lead", "counter"}, energy=3),
        Section("turn", 4, [ii, III, IV, v], {"drums", "bass", "harmony", "pad"}, energy=3),
    ]
    rhythms = [RHYTHMS[4], RHYTHMS[6], RHYTHMS[2]]
    parts = {
        "drums": (Part("Drums", DRUMS, 0, 106, reverb=30),
                  lambda p, t, s, r, st: play_drums(p, t, s, "rock" if s.energy < 3 else "rock_drive", 4, r)),
        "bass": (Part("Slap Bass", 1, 36, 106, reverb=10),
                 lambda p, t, s, r, st: play_bass(p, key, t, s, "syncopated", r)),
        "harmony": (Part("Clean Guitar", 2, 27, 86, pan=84, reverb=40),
                    lambda p, t, s, r, st: play_harmony(p, key, t, s, "stabs", 55, 74, st, r, seventh=True)),
        "pad": (Part("Brass", 3, 61, 88, pan=44, reverb=50),
                lambda p, t, s, r, st: play_harmony(p, key, t, s, "block", 55, 74, st, r)),
        "lead": (Part("Synth Brass", 4, 62, 98, pan=64, reverb=50),
                 lambda p, t, s, r, st: play_lead(p, key, t, s, r, 62, 84, rhythms)),
        "counter": (Part("Organ", 5, 17, 74, pan=30, reverb=60),
                    lambda p, t, s, r, st: play_counter(p, key, t, s, r, 52, 70)),
    }
    return arrange("fight_dust_road.mid", "Dust Road", 112, key, sections, parts, 6, out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=OUT, help="folder to write into (default data/music)")
    ap.add_argument("--list", action="store_true", help="print each track's length")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    index = {"menu": "", "fight": []}
    for make in TRACKS:
        path, bars, seconds = make(args.out)
        name = os.path.basename(path)
        if not 60 <= seconds <= 120:
            print("gen_music: %s lasts %.1f s, outside 60..120" % (name, seconds), file=sys.stderr)
            return 1
        if name.startswith("menu"):
            index["menu"] = name
        else:
            index["fight"].append(name)
        if args.list:
            print("%-24s %3d bars %6.1f s" % (name, bars, seconds))
    with open(os.path.join(args.out, "music.json"), "w") as f:
        json.dump(index, f, indent=2)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
