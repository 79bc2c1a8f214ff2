"""Text scores, written as Standard MIDI Files for fluidsynth.

    tempo 104               quarter notes per minute (default 120)
    track melody 73 100     a track: name, General MIDI program, volume 0-127
      v90 C5/1 E5/0.5 r/1 C5+E5+G5/2 | ...
    drums                   the percussion channel; notes by MIDI number (36 kick)

Notes are a name and an octave (C4 is MIDI 60; # and b alter), or a MIDI
number; `/beats` gives the length (default 1); `r` rests; `+` joins a chord;
`vNN` sets the velocity from there on; `|` marks bars for the reader only.
Directives the renderer reads (format, length, tail, quality, category, loop) are collected in
`options`; anything else is an error naming its line.
"""
import re
import struct

TICKS = 480
NOTE = re.compile(r"^([A-Ga-g])([#b]?)(-?\d)$")
STEPS = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}


class ScoreError(Exception):
    pass


class Track:
    def __init__(self, name, channel, program, volume):
        self.name, self.channel, self.program, self.volume = name, channel, program, volume
        self.time = 0  # ticks
        self.velocity = 90
        self.notes = []  # (start, end, key, velocity)


def pitch(token, where):
    if token.isdigit():
        key = int(token)
    else:
        m = NOTE.match(token)
        if not m:
            raise ScoreError(f"{where}: '{token}' is not a note (C4, F#3, Bb2 or a MIDI number)")
        key = 12 * (int(m.group(3)) + 1) + STEPS[m.group(1).lower()] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    if not 0 <= key <= 127:
        raise ScoreError(f"{where}: '{token}' is outside MIDI's 0-127")
    return key


def number(text, where, what, low=None, high=None):
    try:
        value = float(text)
    except ValueError:
        raise ScoreError(f"{where}: {what} '{text}' is not a number") from None
    if (low is not None and value < low) or (high is not None and value > high):
        raise ScoreError(f"{where}: {what} {text} is outside {low}..{high}")
    return value


def parse(text, name):
    """Returns (tempo, tracks, options)."""
    tempo = 120.0
    tracks = []
    options = {}
    current = None
    channels = iter([c for c in range(16) if c != 9])
    for number_, raw in enumerate(text.splitlines(), 1):
        where = f"{name}:{number_}"
        line = strip_comment(raw)
        if not line:
            continue
        words = line.split()
        head = words[0]
        if head == "tempo":
            tempo = number(words[1] if len(words) > 1 else "", where, "tempo", 1, 999)
        elif head in ("format", "length", "tail", "quality", "category"):
            if len(words) != 2:
                raise ScoreError(f"{where}: '{head}' takes one value")
            options[head] = words[1]
        elif head == "loop":
            if len(words) != 1:
                raise ScoreError(f"{where}: 'loop' stands alone")
            options[head] = "yes"
        elif head == "norm":
            raise ScoreError(f"{where}: 'norm' is no longer read: every sound is levelled to its "
                             "category's loudness (docs/media.md)")
        elif head == "track":
            if len(words) < 3:
                raise ScoreError(f"{where}: 'track' needs a name and a program")
            try:
                channel = next(channels)
            except StopIteration:
                raise ScoreError(f"{where}: more than 15 tracks") from None
            volume = int(number(words[3], where, "volume", 0, 127)) if len(words) > 3 else 100
            current = Track(words[1], channel, int(number(words[2], where, "program", 0, 127)), volume)
            tracks.append(current)
        elif head == "drums":
            volume = int(number(words[1], where, "volume", 0, 127)) if len(words) > 1 else 100
            current = Track("drums", 9, 0, volume)
            tracks.append(current)
        else:
            if current is None:
                raise ScoreError(f"{where}: notes before any 'track' or 'drums'")
            for token in words:
                event(current, token, where)
    if not any(t.notes for t in tracks):
        raise ScoreError(f"{name}: the score has no notes")
    return tempo, tracks, options


def strip_comment(raw):
    # '#' after a note letter is a sharp; a comment's '#' starts the line or follows a space.
    m = re.search(r"(^|\s)#", raw)
    return (raw[: m.start()] if m else raw).strip()


def event(track, token, where):
    if token == "|":
        return
    if re.fullmatch(r"v\d+", token):
        track.velocity = int(number(token[1:], where, "velocity", 1, 127))
        return
    what, _, beats = token.partition("/")
    length = number(beats, where, "length", 0.001, 64) if beats else 1.0
    ticks = round(length * TICKS)
    if what != "r":
        for part in what.split("+"):
            track.notes.append((track.time, track.time + ticks, pitch(part, where), track.velocity))
    track.time += ticks


def end_seconds(tempo, tracks):
    return max(t.time for t in tracks) / TICKS * 60.0 / tempo


def midi(tempo, tracks):
    """The score as a format 1 Standard MIDI File (bytes)."""
    def vlq(value):
        out = [value & 0x7F]
        value >>= 7
        while value:
            out.append(0x80 | (value & 0x7F))
            value >>= 7
        return bytes(reversed(out))

    def chunk(events):
        data = b""
        now = 0
        for time, payload in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80)):
            data += vlq(time - now) + payload
            now = time
        data += b"\x00\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(data)) + data

    micro = round(60_000_000 / tempo)
    head = [(0, b"\xff\x51\x03" + micro.to_bytes(3, "big"))]
    chunks = [chunk(head)]
    for t in tracks:
        events = [(0, bytes([0xB0 | t.channel, 7, t.volume]))]
        if t.channel != 9:
            events.append((0, bytes([0xC0 | t.channel, t.program])))
        for start, end, key, velocity in t.notes:
            events.append((start, bytes([0x90 | t.channel, key, velocity])))
            events.append((end, bytes([0x80 | t.channel, key, 0])))
        chunks.append(chunk(events))
    return b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), TICKS) + b"".join(chunks)
