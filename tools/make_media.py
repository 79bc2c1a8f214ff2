#!/usr/bin/env python3
"""Draws the bundled adventure's pictures (simple flat shapes, written as PNG)
and sings its placeholder voices (short warbles, written as WAV).

The media are made, not painted or recorded, so that the demo needs no files
from elsewhere: run this script again after changing a shape or a warble.
  tools/make_media.py [content/media]
"""
import math
import os
import struct
import sys
import wave
import zlib


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) with y pointing down."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def clear(_x, _y):
    return (0, 0, 0, 0)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(4))


def sky_and_ground(sky_top, sky_bottom, ground, horizon):
    def pixel(x, y):
        if y < horizon:
            return mix(sky_top, sky_bottom, y / horizon)
        return ground
    return pixel


def rect(color, border=None, thickness=8):
    def pixel(x, y, w, h):
        if border and (x < thickness or y < thickness or x >= w - thickness or y >= h - thickness):
            return border
        return color
    return pixel


def disc(color, border=None, thickness=8):
    def pixel(x, y, w, h):
        r = min(w, h) / 2
        d = math.hypot(x - w / 2 + 0.5, y - h / 2 + 0.5)
        if d > r:
            return (0, 0, 0, 0)
        if border and d > r - thickness:
            return border
        return color
    return pixel


def shape(path, w, h, fn):
    png(path, w, h, lambda x, y: fn(x, y, w, h))


def warble(path, seconds, pitch, glide, rate=8000):
    """A soft sung syllable: a tone gliding by `glide` (a factor) with a slow
    vibrato, faded in and out so that it never clicks; mono 16-bit PCM."""
    count = int(seconds * rate)
    frames = bytearray()
    phase = 0.0
    for i in range(count):
        t = i / count
        frequency = pitch * (1 + (glide - 1) * t) * (1 + 0.03 * math.sin(2 * math.pi * 6 * i / rate))
        phase += 2 * math.pi * frequency / rate
        envelope = min(1.0, t * 10, (1 - t) * 5)
        frames += struct.pack("<h", int(9000 * envelope * math.sin(phase)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def main():
    media = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "content", "media")
    voices = os.path.join(media, "voices")
    os.makedirs(voices, exist_ok=True)
    # The shed's pebble, until its lines are spoken: hello rises, the spin
    # whirls up, the yawn sinks.
    warble(os.path.join(voices, "pebble-hello.wav"), 0.6, 330, 1.5)
    warble(os.path.join(voices, "pebble-spin.wav"), 0.5, 440, 2.0)
    warble(os.path.join(voices, "pebble-yawn.wav"), 0.7, 300, 0.6)

    out = os.path.join(media, "pictures")
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name + ".png")
    ink = (40, 30, 30, 255)  # outlines

    # Sprites draw at 100 pixels a world unit: backgrounds fill the 16 x 9 frame.
    png(p("garden-back"), 1600, 900, sky_and_ground((120, 180, 240, 255), (200, 230, 250, 255),
                                                   (110, 170, 80, 255), 600))
    png(p("shed-back"), 1600, 900, sky_and_ground((120, 85, 60, 255), (150, 110, 80, 255),
                                                 (90, 70, 50, 255), 660))
    png(p("workshop-back"), 1600, 900, sky_and_ground((90, 100, 120, 255), (140, 150, 170, 255),
                                                     (80, 80, 90, 255), 640))
    png(p("tower-back"), 1600, 900, sky_and_ground((40, 40, 90, 255), (110, 90, 150, 255),
                                                  (70, 70, 80, 255), 640))

    # Things to tap: about 1 to 2.5 units wide.
    shape(p("gate-closed"), 200, 240, rect((150, 100, 60, 255), ink))
    shape(p("gate-open"), 200, 240, rect((60, 40, 30, 255), ink))
    shape(p("lamp-off"), 120, 120, disc((90, 90, 90, 255), ink))
    shape(p("lamp-on"), 120, 120, disc((255, 230, 90, 255), ink))
    shape(p("flower-bud"), 80, 80, disc((60, 140, 60, 255), ink))
    shape(p("flower-half"), 120, 120, disc((230, 150, 190, 255), ink))
    shape(p("flower-bloom"), 180, 180, disc((240, 80, 150, 255), ink))
    shape(p("box-closed"), 240, 160, rect((170, 120, 60, 255), ink))
    shape(p("box-open"), 240, 160, rect((80, 55, 30, 255), (220, 200, 90, 255)))
    shape(p("lever-up"), 60, 200, rect((160, 160, 170, 255), ink))
    shape(p("lever-down"), 200, 60, rect((160, 160, 170, 255), ink))
    shape(p("arrow-back"), 160, 160, disc((250, 250, 250, 220), ink))
    shape(p("key"), 120, 60, rect((230, 190, 60, 255), ink, 6))
    shape(p("pebble"), 80, 60, disc((150, 150, 150, 255), ink, 6))
    # The safe frame's strips: plain black, shown through a Sprite with its pivot
    # at the middle of the bottom edge and 4 pixels per unit (one unit square).
    png(p("safe-frame-strip"), 4, 4, lambda x, y: (0, 0, 0, 255))


if __name__ == "__main__":
    main()
