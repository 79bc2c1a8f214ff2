#!/usr/bin/env python3
"""Draws the bundled adventure's pictures (simple flat shapes, written as PNG)
and sings its placeholder voices and effects (short warbles, thumps and
chimes, written as WAV).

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


# ---- Figures: flat shapes with one ink outline around their silhouette.
# A shape is a tuple: ("ellipse", cx, cy, rx, ry, color[, ymax]) (clipped below
# ymax when given), ("rect", x0, y0, x1, y1, color), ("line", x0, y0, x1, y1,
# width, color) (a capsule) or ("poly", [(x, y), ...], color). Later shapes
# draw over earlier ones; coordinates are pixels with y pointing down.

def _inside(s, x, y, grow):
    kind = s[0]
    if kind == "ellipse":
        cx, cy, rx, ry = s[1:5]
        if len(s) > 6 and s[6] is not None and y > s[6] + grow:
            return False
        rx, ry = rx + grow, ry + grow
        return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1
    if kind == "rect":
        x0, y0, x1, y1 = s[1:5]
        return x0 - grow <= x <= x1 + grow and y0 - grow <= y <= y1 + grow
    if kind == "line":
        x0, y0, x1, y1, width = s[1:6]
        dx, dy = x1 - x0, y1 - y0
        t = 0 if dx == dy == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= width / 2 + grow
    if kind == "poly":
        pts = s[1]
        hit = False
        for i in range(len(pts)):
            (ax, ay), (bx, by) = pts[i], pts[i - 1]
            if (ay > y) != (by > y) and x < ax + (bx - ax) * (y - ay) / (by - ay):
                hit = not hit
        if hit or grow == 0:
            return hit
        for i in range(len(pts)):
            (ax, ay), (bx, by) = pts[i], pts[i - 1]
            if _inside(("line", ax, ay, bx, by, 0), x, y, grow):
                return True
        return False
    raise ValueError(kind)


def figure(path, w, h, shapes, ink=(40, 30, 30, 255), outline=3):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        for s in reversed(shapes):
            if _inside(s, px, py, 0):
                return s[-2] if s[0] == "ellipse" and len(s) > 6 else s[-1]
        if outline and any(_inside(s, px, py, outline) for s in shapes):
            return ink
        return (0, 0, 0, 0)
    png(path, w, h, pixel)


def star(cx, cy, outer, inner, points=5, turn=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = turn + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


SKIN = (250, 210, 170, 255)
HAT = (220, 60, 60, 255)
POM = (250, 220, 80, 255)
TUNIC = (90, 160, 220, 255)
LEG = (70, 70, 130, 255)
LEG_FAR = (50, 50, 100, 255)
SHOE = (120, 70, 40, 255)
INK = (40, 30, 30, 255)
CHEEK = (245, 150, 150, 255)


def hero(path, legs=((48, 180), (70, 180)), arms=((46, 128), (74, 128)), back=False):
    """The walking character, 120 x 190 pixels, facing right. `legs` are the
    far and near foot, `arms` the far and near hand; hips and shoulders stay."""
    (fx, fy), (nx, ny) = legs
    (ax, ay), (bx, by) = arms
    shapes = [
        ("line", 54, 130, fx, fy - 6, 15, LEG_FAR),
        ("ellipse", fx + (0 if back else 5), fy - 4, 11, 7, SHOE),
        ("line", 56, 92, ax, ay, 12, SKIN),
        ("ellipse", ax, ay, 7, 7, SKIN),
        ("ellipse", 58, 112, 27, 32, TUNIC),
        ("rect", 34, 124, 82, 130, (60, 120, 180, 255)),
        ("line", 62, 130, nx, ny - 6, 15, LEG),
        ("ellipse", nx + (0 if back else 5), ny - 4, 11, 7, SHOE),
        ("ellipse", 60, 54, 31, 30, SKIN),
    ]
    if back:
        shapes += [("ellipse", 60, 58, 31, 27, (140, 90, 50, 255))]  # the back of the hair
    else:
        shapes += [("ellipse", 76, 52, 4, 5, INK), ("ellipse", 81, 64, 6, 4, CHEEK),
                   ("ellipse", 76, 71, 7, 2, INK), ("ellipse", 44, 36, 8, 10, (140, 90, 50, 255))]
    shapes += [
        ("ellipse", 60, 40, 33, 24, HAT, 40),
        ("rect", 26, 36, 94, 44, (190, 40, 40, 255)),
        ("ellipse", 60, 14, 9, 9, POM),
        ("line", 62, 92, bx, by, 12, SKIN),
        ("ellipse", bx, by, 7, 7, SKIN),
    ]
    figure(path, 120, 190, shapes)


def walking_character(p):
    hero(p("hero-stand"))
    # Walk cycle: near foot forward, passing, far foot forward, passing.
    hero(p("hero-walk-1"), legs=((36, 180), (84, 180)), arms=((74, 124), (40, 124)))
    hero(p("hero-walk-2"), legs=((52, 180), (64, 172)), arms=((60, 130), (58, 130)))
    hero(p("hero-walk-3"), legs=((84, 180), (36, 180)), arms=((40, 124), (74, 124)))
    hero(p("hero-walk-4"), legs=((64, 172), (52, 180)), arms=((58, 130), (60, 130)))
    hero(p("hero-grab"), arms=((52, 128), (104, 112)))
    hero(p("hero-back"), legs=((50, 180), (68, 180)), arms=((36, 126), (84, 126)), back=True)
    hero(p("hero-idle-1"), arms=((46, 128), (98, 44)))
    hero(p("hero-idle-2"), arms=((46, 128), (108, 58)))


def items_and_things(p):
    # Inventory items: about 0.8 units.
    soil, green, blue = (130, 85, 50, 255), (70, 160, 70, 255), (80, 150, 230, 255)
    figure(p("seed"), 80, 80, [("ellipse", 40, 44, 16, 24, (170, 115, 60, 255)),
                               ("ellipse", 34, 36, 5, 9, (215, 170, 110, 255))])
    can = [("line", 54, 34, 72, 18, 9, (120, 150, 170, 255)), ("ellipse", 72, 18, 7, 5, (120, 150, 170, 255)),
           ("rect", 14, 30, 56, 66, (150, 185, 205, 255)), ("line", 18, 30, 40, 14, 6, (120, 150, 170, 255)),
           ("line", 40, 14, 52, 30, 6, (120, 150, 170, 255))]
    figure(p("can-empty"), 80, 80, can)
    figure(p("can-full"), 80, 80, can + [("rect", 17, 46, 53, 63, blue), ("ellipse", 72, 30, 4, 5, blue),
                                          ("ellipse", 66, 40, 3, 4, blue)])
    figure(p("water"), 80, 80, [("poly", [(40, 8), (58, 44), (22, 44)], blue), ("ellipse", 40, 50, 20, 20, blue),
                                ("ellipse", 33, 46, 5, 7, (200, 230, 255, 255))])
    figure(p("map"), 80, 80, [("poly", [(8, 16), (30, 10), (50, 16), (72, 10), (72, 64), (50, 70), (30, 64), (8, 70)],
                                (235, 215, 160, 255)),
                               ("line", 18, 58, 30, 44, 4, (150, 120, 80, 255)),
                               ("line", 36, 40, 46, 34, 4, (150, 120, 80, 255)),
                               ("line", 52, 22, 64, 34, 5, (220, 50, 50, 255)),
                               ("line", 64, 22, 52, 34, 5, (220, 50, 50, 255))])
    # Things on the path and at the pond.
    figure(p("lock"), 80, 100, [("line", 24, 46, 24, 28, 9, (150, 150, 160, 255)),
                                ("line", 56, 46, 56, 28, 9, (150, 150, 160, 255)),
                                ("ellipse", 40, 28, 16, 18, (150, 150, 160, 255), 28),
                                ("ellipse", 40, 28, 8, 10, (0, 0, 0, 0), 28),
                                ("rect", 12, 44, 68, 92, (230, 190, 60, 255)),
                                ("ellipse", 40, 64, 6, 6, INK), ("rect", 37, 64, 43, 80, INK)])
    figure(p("sign-pond"), 140, 200, [("rect", 62, 70, 78, 196, (150, 100, 60, 255)),
                                      ("poly", [(10, 20), (104, 20), (132, 50), (104, 80), (10, 80)],
                                       (230, 190, 120, 255)),
                                      ("ellipse", 60, 50, 22, 12, blue)])
    figure(p("bed-empty"), 200, 100, [("ellipse", 100, 60, 92, 34, soil)])
    figure(p("bed-seeded"), 200, 100, [("ellipse", 100, 60, 92, 34, soil),
                                       ("ellipse", 70, 56, 6, 8, (200, 150, 90, 255)),
                                       ("ellipse", 130, 62, 6, 8, (200, 150, 90, 255))])
    figure(p("flower-sprout"), 120, 120, [("line", 60, 116, 60, 60, 8, green),
                                          ("ellipse", 42, 62, 18, 9, green), ("ellipse", 78, 56, 18, 9, green)])
    petals = [("ellipse", 80 + 44 * math.cos(a * math.pi / 4), 70 + 44 * math.sin(a * math.pi / 4), 18, 18,
               (250, 210, 50, 255)) for a in range(8)]
    figure(p("sunflower"), 160, 240, [("line", 80, 236, 80, 100, 10, green),
                                      ("ellipse", 56, 170, 24, 10, green), ("ellipse", 104, 150, 24, 10, green)]
           + petals + [("ellipse", 80, 70, 30, 30, (120, 70, 30, 255))])
    figure(p("pond-water"), 320, 120, [("ellipse", 160, 60, 154, 50, (70, 140, 210, 255)),
                                       ("ellipse", 120, 50, 50, 12, (120, 180, 235, 255))])
    figure(p("sparkle"), 40, 40, [("poly", star(20, 20, 18, 6, 4), (255, 255, 255, 255))], outline=0)


def inventory_and_dashboard(p):
    # The inventory bar: a slot (tinted by the inventory) and the bag button,
    # hanging from the top edge (see the Inventory* sprites).
    figure(p("slot"), 100, 100, [("rect", 8, 8, 92, 92, (255, 255, 255, 200))], ink=(255, 255, 255, 255), outline=4)
    for name, lid, light in (("bag-closed", False, 0), ("bag-closed-over", False, 40),
                             ("bag-open", True, 0), ("bag-open-over", True, 40)):
        body = tuple(min(255, c + light) for c in (170, 110, 60)) + (255,)
        flap = tuple(min(255, c + light) for c in (200, 140, 80)) + (255,)
        shapes = [("line", 32, 34, 68, 34, 10, body), ("ellipse", 50, 34, 18, 20, (0, 0, 0, 0), 34),
                  ("rect", 14, 36, 86, 88, body)]
        if lid:
            shapes += [("rect", 20, 40, 80, 52, (60, 40, 25, 255)), ("poly", [(14, 36), (86, 36), (80, 18), (20, 18)], flap)]
        else:
            shapes += [("poly", [(14, 36), (86, 36), (86, 58), (50, 66), (14, 58)], flap),
                       ("ellipse", 50, 60, 6, 6, (250, 220, 80, 255))]
        figure(p(name), 100, 100, shapes)
    # Dashboard buttons: round, with an arrow back or a double arrow on.
    for name, light in (("", 0), ("-over", 40)):
        face = tuple(min(255, c + light) for c in (250, 200, 80)) + (255,)
        figure(p("button-back" + name), 120, 120, [("ellipse", 60, 60, 54, 54, face),
                                                  ("poly", [(30, 60), (62, 32), (62, 48), (88, 48), (88, 72), (62, 72), (62, 88)], INK)])
        face = tuple(min(255, c + light) for c in (130, 200, 120)) + (255,)
        figure(p("button-skip" + name), 120, 120, [("ellipse", 60, 60, 54, 54, face),
                                                  ("poly", [(28, 34), (60, 60), (28, 86)], INK),
                                                  ("poly", [(58, 34), (90, 60), (58, 86)], INK)])
    # The screen transition: a one-unit cover (4 pixels at 4 a unit, pivot at
    # the middle of its bottom edge, like the safe frame's strips) and the
    # picture flashed at a level change.
    png(p("transition-cover"), 4, 4, lambda x, y: (30, 25, 60, 255))
    figure(p("level-star"), 300, 300, [("ellipse", 150, 150, 140, 140, (255, 255, 255, 230)),
                                       ("poly", star(150, 158, 120, 50), (255, 210, 60, 255)),
                                       ("ellipse", 128, 140, 9, 12, INK), ("ellipse", 172, 140, 9, 12, INK),
                                       ("ellipse", 150, 182, 18, 6, INK)])


def blip(path, seconds, pitch, glide, noise=0.0, volume=9000, rate=8000, seed=1):
    """A short effect: a tone gliding by `glide`, mixed with `noise` (0 to 1)
    of seeded noise, with a quick attack and a falling tail; mono 16-bit PCM."""
    count = int(seconds * rate)
    state = seed
    frames = bytearray()
    phase = 0.0
    for i in range(count):
        t = i / count
        phase += 2 * math.pi * pitch * (1 + (glide - 1) * t) / rate
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        grain = state / 0x3FFFFFFF - 1
        envelope = min(1.0, t * 40) * (1 - t) ** 2
        frames += struct.pack("<h", int(volume * envelope * ((1 - noise) * math.sin(phase) + noise * grain)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def chime(path, notes, step, rate=8000):
    """Notes (Hz) struck one after another every `step` seconds, each ringing out."""
    count = int((step * len(notes) + 0.25) * rate)
    frames = bytearray()
    for i in range(count):
        s = 0.0
        for k, f in enumerate(notes):
            t = i / rate - k * step
            if t >= 0:
                s += math.sin(2 * math.pi * f * t) * math.exp(-t * 9) * min(1.0, t * 400)
        frames += struct.pack("<h", int(max(-1, min(1, s * 0.6)) * 12000))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def effects(sounds):
    # Placeholders until the real effects come: footsteps are soft thumps,
    # a grab rises, a return falls, apply and merge ring.
    s = lambda name: os.path.join(sounds, name + ".wav")
    blip(s("step-1"), 0.09, 140, 0.7, noise=0.6, volume=7000, seed=3)
    blip(s("step-2"), 0.09, 120, 0.7, noise=0.6, volume=7000, seed=7)
    blip(s("item-grab"), 0.16, 500, 1.8)
    blip(s("item-return"), 0.25, 600, 0.5)
    chime(s("item-apply"), [660, 880], 0.08)
    chime(s("item-merge"), [520, 660, 780, 1040], 0.07)
    blip(s("button-click"), 0.05, 900, 1.0, noise=0.2)
    blip(s("bag-flap"), 0.12, 300, 1.4, noise=0.4)


def jingle(p, s):
    """The broadcaster's start-up jingle: a round badge, a friendly star that
    bounces onto it, little sparks around it, and a bright run of chimes."""
    magenta, blue, cream = (230, 70, 150, 255), (70, 120, 230, 255), (255, 248, 230, 255)
    figure(p("jingle-badge"), 420, 420, [("ellipse", 210, 210, 200, 200, blue),
                                         ("ellipse", 210, 210, 170, 170, cream),
                                         ("ellipse", 210, 210, 150, 150, magenta)], outline=4)
    figure(p("jingle-star"), 320, 320, [("poly", star(160, 168, 150, 64), (255, 205, 50, 255)),
                                        ("poly", star(160, 168, 110, 46), (255, 225, 90, 255)),
                                        ("ellipse", 130, 150, 12, 17, INK), ("ellipse", 190, 150, 12, 17, INK),
                                        ("ellipse", 134, 144, 4, 5, (255, 255, 255, 255)),
                                        ("ellipse", 194, 144, 4, 5, (255, 255, 255, 255)),
                                        ("ellipse", 112, 182, 13, 8, CHEEK), ("ellipse", 208, 182, 13, 8, CHEEK),
                                        ("ellipse", 160, 190, 26, 16, INK, 206),
                                        ("ellipse", 160, 184, 26, 12, (255, 225, 90, 255))], outline=4)
    figure(p("jingle-spark"), 60, 60, [("poly", star(30, 30, 27, 9, 4), (255, 170, 40, 255)),
                                       ("ellipse", 30, 30, 7, 7, (255, 240, 160, 255))], ink=magenta, outline=2)
    # C major climbing to its top C and a last high E: about 1.9 s with the ring-out.
    chime(s("jingle-chimes"), [523, 659, 784, 1047, 784, 1047, 1319], 0.23)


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
    # The walking character hums when it idles; the shed's pebble and the path
    # say what they think of the items the player brings.
    warble(os.path.join(voices, "hero-hum.wav"), 0.8, 260, 1.2)
    warble(os.path.join(voices, "hero-hmm.wav"), 0.5, 240, 0.8)
    warble(os.path.join(voices, "item-yay.wav"), 0.5, 400, 1.6)
    sounds = os.path.join(media, "sounds")
    os.makedirs(sounds, exist_ok=True)
    effects(sounds)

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
    gold = (230, 190, 60, 255)
    figure(p("key"), 80, 80, [("ellipse", 22, 40, 16, 16, gold), ("ellipse", 22, 40, 6, 6, (0, 0, 0, 0)),
                              ("rect", 34, 35, 72, 45, gold), ("rect", 58, 45, 64, 56, gold),
                              ("rect", 66, 45, 72, 52, gold)])
    shape(p("pebble"), 80, 60, disc((150, 150, 150, 255), ink, 6))
    # The safe frame's strips: plain black, shown through a Sprite with its pivot
    # at the middle of the bottom edge and 4 pixels per unit (one unit square).
    png(p("safe-frame-strip"), 4, 4, lambda x, y: (0, 0, 0, 255))
    png(p("pond-back"), 1600, 900, sky_and_ground((150, 200, 240, 255), (215, 240, 250, 255),
                                                 (100, 175, 95, 255), 600))
    walking_character(p)
    items_and_things(p)
    inventory_and_dashboard(p)
    jingle(p, lambda name: os.path.join(sounds, name + ".wav"))


if __name__ == "__main__":
    main()
