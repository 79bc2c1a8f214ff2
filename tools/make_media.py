#!/usr/bin/env python3
"""Draws the bundled adventure's pictures (simple flat shapes, written as PNG)
and sings its placeholder voices and effects (short warbles, thumps and
chimes, written as WAV).

The media are made, not painted or recorded, so that the demo needs no files
from elsewhere: run this script again after changing a shape or a warble.
  tools/make_media.py [content/media]
"""
import glob
import importlib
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


def write_wav(path, frames, rate):
    """Writes frames (bytes of mono 16-bit samples) as a WAV file."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def write_normalized(path, samples, rate, peak):
    """Writes float samples scaled so that the loudest reaches `peak` (of 32767)."""
    top = max((abs(v) for v in samples), default=0) or 1
    write_wav(path, b"".join(struct.pack("<h", int(v / top * peak)) for v in samples), rate)


def write_clipped(path, samples, rate, volume):
    """Writes float samples clipped to -1..1, at `volume` (of 32767)."""
    write_wav(path, b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * volume)) for v in samples), rate)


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
    write_wav(path, frames, rate)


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
    write_wav(path, frames, rate)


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
    write_wav(path, frames, rate)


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


# ---- The home screen: a sunny valley, the title, three big round buttons and
# a looping tune. These pictures are larger than the figures above, so they are
# filled span by span along each row (not pixel by pixel over every shape) and,
# but for the valley, drawn twice as large, then halved, for smooth edges.
# Shapes are written as for figure() (the ellipse's clipping `ymax` included);
# a layer is outlined as a whole, so a group of shapes shares one silhouette.

def _row_of_convex(pts, y):
    """The stretch of row y inside a convex polygon, or None."""
    xs = []
    for i in range(len(pts)):
        (ax, ay), (bx, by) = pts[i], pts[i - 1]
        if ay == by:
            if ay == y:
                xs += [ax, bx]
            continue
        if min(ay, by) <= y <= max(ay, by):
            xs.append(ax + (bx - ax) * (y - ay) / (by - ay))
    return (min(xs), max(xs)) if xs else None


def _capsule_row(x0, y0, x1, y1, r, y):
    parts = []
    for cx, cy in ((x0, y0), (x1, y1)):
        if abs(y - cy) <= r:
            half = math.sqrt(r * r - (y - cy) ** 2)
            parts.append((cx - half, cx + half))
    length = math.hypot(x1 - x0, y1 - y0)
    if length > 0:
        nx, ny = -(y1 - y0) / length * r, (x1 - x0) / length * r
        band = _row_of_convex([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], y)
        if band:
            parts.append(band)
    if not parts:
        return []
    return [(min(a for a, _ in parts), max(b for _, b in parts))]


def _merge(spans):
    spans = sorted(spans)
    out = []
    for a, b in spans:
        if out and a <= out[-1][1]:
            out[-1] = (out[-1][0], max(out[-1][1], b))
        else:
            out.append((a, b))
    return out


def _spans(s, y, grow):
    """The stretches of row y (a pixel centre) that shape s covers, grown by `grow`."""
    kind = s[0]
    if kind == "ellipse":
        cx, cy, rx, ry = s[1:5]
        if len(s) > 6 and s[6] is not None and y > s[6] + grow:
            return []
        rx, ry = rx + grow, ry + grow
        dy = (y - cy) / ry
        if abs(dy) > 1:
            return []
        half = rx * math.sqrt(1 - dy * dy)
        return [(cx - half, cx + half)]
    if kind == "rect":
        x0, y0, x1, y1 = s[1:5]
        return [(x0 - grow, x1 + grow)] if y0 - grow <= y <= y1 + grow else []
    if kind == "line":
        x0, y0, x1, y1, width = s[1:6]
        return _capsule_row(x0, y0, x1, y1, width / 2 + grow, y)
    if kind == "poly":
        pts = s[1]
        xs = []
        for i in range(len(pts)):
            (ax, ay), (bx, by) = pts[i], pts[i - 1]
            if (ay > y) != (by > y):
                xs.append(ax + (bx - ax) * (y - ay) / (by - ay))
        xs.sort()
        spans = [(xs[i], xs[i + 1]) for i in range(0, len(xs) - 1, 2)]
        if grow > 0:
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[i - 1]
                spans += _capsule_row(ax, ay, bx, by, grow, y)
            spans = _merge(spans)
        return spans
    raise ValueError(kind)


def _bounds(s, grow):
    """The rows (top, bottom) shape s can touch."""
    kind = s[0]
    if kind == "ellipse":
        return s[2] - s[4] - grow, s[2] + s[4] + grow
    if kind == "rect":
        return s[2] - grow, s[4] + grow
    if kind == "line":
        r = s[5] / 2 + grow
        return min(s[2], s[4]) - r, max(s[2], s[4]) + r
    ys = [py for _, py in s[1]]
    return min(ys) - grow, max(ys) + grow


def _scaled(shapes, k, dx=0.0, dy=0.0):
    """Shapes magnified k times about the origin, then moved by (dx, dy)."""
    out = []
    for s in shapes:
        kind = s[0]
        if kind == "ellipse":
            ymax = s[6] * k + dy if len(s) > 6 and s[6] is not None else None
            out.append(("ellipse", s[1] * k + dx, s[2] * k + dy, s[3] * k, s[4] * k, s[5]) + ((ymax,) if len(s) > 6 else ()))
        elif kind == "rect":
            out.append(("rect", s[1] * k + dx, s[2] * k + dy, s[3] * k + dx, s[4] * k + dy, s[5]))
        elif kind == "line":
            out.append(("line", s[1] * k + dx, s[2] * k + dy, s[3] * k + dx, s[4] * k + dy, s[5] * k, s[6]))
        else:
            out.append(("poly", [(x * k + dx, y * k + dy) for x, y in s[1]], s[2]))
    return out


def _color(s):
    return s[5] if s[0] == "ellipse" else s[-1]


def painting(path, w, h, layers, sky=None, smooth=2):
    """Draws layers (dicts: `shapes`, optional `ink` and `outline` in pixels,
    optional `clip`, an ellipse shape the layer stays inside) over `sky(y)`
    (a colour per row; clear without it) into a w x h PNG."""
    k = smooth
    W, H = w * k, h * k
    canvas = bytearray(W * H * 4)
    if sky:
        for y in range(H):
            canvas[y * W * 4:(y + 1) * W * 4] = bytes(sky(y / k)) * W

    def fill(shape, grow, color, clip):
        top, bottom = _bounds(shape, grow)
        rgba = bytes(color)
        for y in range(max(0, int(top) - 1), min(H, int(bottom) + 2)):
            spans = _spans(shape, y + 0.5, grow)
            if clip:
                cut = _spans(clip, y + 0.5, 0)
                if not cut:
                    continue
                spans = [(max(a, cut[0][0]), min(b, cut[0][1])) for a, b in spans]
            for a, b in spans:
                x0, x1 = max(0, math.ceil(a - 0.5)), min(W - 1, math.floor(b - 0.5))
                if x1 < x0:
                    continue
                o = (y * W + x0) * 4
                if color[3] == 255:
                    canvas[o:o + (x1 - x0 + 1) * 4] = rgba * (x1 - x0 + 1)
                else:
                    t = color[3] / 255
                    for i in range(o, o + (x1 - x0 + 1) * 4, 4):
                        for c in range(3):
                            canvas[i + c] = int(canvas[i + c] + (color[c] - canvas[i + c]) * t)
                        canvas[i + 3] = max(canvas[i + 3], color[3])

    for layer in layers:
        shapes = _scaled(layer["shapes"], k)
        outline = layer.get("outline", 3) * k
        clip = _scaled([layer["clip"]], k)[0] if "clip" in layer else None
        if outline:
            for s in shapes:
                fill(s, outline, layer.get("ink", INK), clip)
        for s in shapes:
            fill(s, 0, _color(s), clip)
    if k == 1:
        png(path, w, h, lambda x, y: canvas[(y * W + x) * 4:(y * W + x) * 4 + 4])
        return
    # Halve (or more): colours weighted by their cover, so clear edges stay clean.
    out = bytearray(w * h * 4)
    n = k * k
    for y in range(h):
        for x in range(w):
            r = g = b = a = 0
            for sy in range(k):
                o = ((y * k + sy) * W + x * k) * 4
                for sx in range(k):
                    pa = canvas[o + 3]
                    r += canvas[o] * pa
                    g += canvas[o + 1] * pa
                    b += canvas[o + 2] * pa
                    a += pa
                    o += 4
            if a:
                i = (y * w + x) * 4
                out[i:i + 4] = bytes((r // a, g // a, b // a, a // n))
    png(path, w, h, lambda x, y: out[(y * w + x) * 4:(y * w + x) * 4 + 4])


def arc(cx, cy, r, a0, a1, width, color, pieces=24):
    """A thick arc from angle a0 to a1 (degrees, y pointing down: clockwise) as capsules."""
    pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / pieces)),
            cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / pieces))) for i in range(pieces + 1)]
    return [("line", x0, y0, x1, y1, width, color) for (x0, y0), (x1, y1) in zip(pts, pts[1:])]


def lighter(color, amount):
    return tuple(max(0, min(255, c + amount)) for c in color[:3]) + (color[3],)


# Letters as strokes in a unit box (y down), for the title word.
LETTERS = {
    "A": [[(0, 1), (0.5, 0), (1, 1)], [(0.24, 0.64), (0.76, 0.64)]],
    "D": [[(0, 0), (0, 1), (0.45, 1), (0.82, 0.85), (1, 0.5), (0.82, 0.15), (0.45, 0), (0, 0)]],
    "V": [[(0, 0), (0.5, 1), (1, 0)]],
    "E": [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, 0.5), (0.75, 0.5)]],
    "N": [[(0, 1), (0, 0), (1, 1), (1, 0)]],
    "T": [[(0, 0), (1, 0)], [(0.5, 0), (0.5, 1)]],
    "U": [[(0, 0), (0, 0.62), (0.14, 0.9), (0.5, 1), (0.86, 0.9), (1, 0.62), (1, 0)]],
    "R": [[(0, 1), (0, 0), (0.6, 0), (0.9, 0.1), (1, 0.27), (0.9, 0.44), (0.6, 0.52), (0, 0.52)],
          [(0.48, 0.52), (1, 1)]],
}


def word(text, x, y, height, stroke, color, bend=0.0, spacing=0.32):
    """Stroked letters of `text` centred at x, their middles on an arch that
    rises `bend` pixels in the middle; each letter leans with the arch."""
    letter = height * 0.72
    total = len(text) * letter + (len(text) - 1) * letter * spacing
    shapes = []
    for i, ch in enumerate(text):
        left = x - total / 2 + i * letter * (1 + spacing)
        u = (left + letter / 2 - x) / (total / 2)  # -1 to 1 along the word
        mid_y = y - bend * (1 - u * u)
        tilt = math.atan(2 * bend * u / (total / 2))  # the arch's slope
        cx = left + letter / 2
        for stroke_pts in LETTERS[ch]:
            pts = []
            for px, py in stroke_pts:
                lx, ly = (px - 0.5) * letter, (py - 0.5) * height
                pts.append((cx + lx * math.cos(tilt) - ly * math.sin(tilt),
                            mid_y + lx * math.sin(tilt) + ly * math.cos(tilt)))
            shapes += [("line", ax, ay, bx, by, stroke, color) for (ax, ay), (bx, by) in zip(pts, pts[1:])]
    return shapes


def tune(path, seconds, parts, rate=22050, peak=13000):
    """A loop: parts are (notes, voice) with notes (midi, start, length) in
    seconds; tails that run past the end come back in at the start, so the
    loop joins without a seam."""
    count = int(seconds * rate)
    mixdown = [0.0] * count
    for notes, voice in parts:
        for midi, start, length in notes:
            f = 440 * 2 ** ((midi - 69) / 12)
            tail = voice(f, length)
            first = int(start * rate)
            for i, v in enumerate(tail):
                mixdown[(first + i) % count] += v
    write_normalized(path, mixdown, rate, peak)


def _voice(harmonics, decay, release=0.25, volume=1.0, rate=22050):
    """A struck tone: harmonics (multiple, weight), dying away at `decay` per
    second, faded out over `release` seconds after the note's length."""
    def voice(f, length):
        samples = []
        for i in range(int((length + release) * rate)):
            t = i / rate
            env = min(1.0, t * 200) * math.exp(-t * decay)
            if t > length:
                env *= max(0.0, 1 - (t - length) / release)
            samples.append(volume * env * sum(wt * math.sin(2 * math.pi * f * m * t) for m, wt in harmonics))
        return samples
    return voice


def home_music(path):
    # 100 beats a minute in C: C, A minor, F, G, four bars of eight quavers.
    q = 0.3
    melody = [(76, 0, 2), (79, 2, 2), (76, 4, 1), (74, 5, 1), (72, 6, 2),
              (72, 8, 2), (76, 10, 2), (81, 12, 3), (79, 15, 1),
              (77, 16, 2), (81, 18, 2), (79, 20, 1), (77, 21, 1), (76, 22, 2),
              (74, 24, 3), (71, 27, 1), (67, 28, 2), (71, 30, 1), (74, 31, 1)]
    chords = [(48, (60, 64, 67)), (45, (57, 60, 64)), (41, (57, 60, 65)), (43, (59, 62, 67))]
    bass, comp = [], []
    for bar, (root, triad) in enumerate(chords):
        b = bar * 8
        bass += [(root, b * q, 3 * q), (root + 7, (b + 4) * q, 3 * q)]
        for beat in (2, 6):
            comp += [(m, (b + beat) * q, 1.5 * q) for m in triad]
        comp += [(triad[0] + 12, (b + 7) * q, 0.8 * q)]
    tune(path, 32 * q, [
        ([(m, s * q, n * q * 0.9) for m, s, n in melody], _voice(((1, 1.0), (2, 0.25), (3, 0.08)), 2.5, 0.2)),
        (bass, _voice(((1, 0.9), (2, 0.2)), 1.8, 0.15)),
        (comp, _voice(((1, 0.28), (2, 0.06)), 4.0, 0.1)),
    ])


def home(p, sounds):
    """The home screen: its valley, title and buttons (Home in scenes/1 Home)
    and the tune it plays until a button is pressed."""
    home_music(os.path.join(sounds, "home-music.wav"))
    grass, grass_far, grass_ink = (120, 190, 80, 255), (150, 205, 110, 255), (70, 120, 50, 255)
    path_color = (240, 215, 160, 255)
    # The valley fills the 16 x 9 frame; the sky is left free above for the title.
    sky = lambda y: mix((110, 185, 245, 255), (205, 235, 252, 255), min(1.0, y / 620))
    trees = []
    for x, y, r in ((120, 560, 95), (260, 610, 70), (1480, 570, 100), (1340, 625, 66)):
        trees += [("rect", x - 12, y, x + 12, y + r * 1.4, (140, 95, 55, 255)),
                  ("ellipse", x, y - r * 0.2, r * 0.8, r, (80, 165, 75, 255)),
                  ("ellipse", x - r * 0.25, y - r * 0.45, r * 0.3, r * 0.25, (120, 195, 100, 255))]
    flowers = []
    for i, (x, y) in enumerate(((380, 800), (470, 860), (560, 780), (1060, 790), (1160, 850),
                                (1250, 770), (300, 720), (1310, 710), (700, 880), (930, 875))):
        color = ((250, 120, 150, 255), (255, 220, 80, 255), (255, 255, 255, 255), (190, 140, 240, 255))[i % 4]
        flowers += [("ellipse", x + 9 * math.cos(a * math.pi / 2.5), y + 9 * math.sin(a * math.pi / 2.5), 8, 8, color)
                    for a in range(5)] + [("ellipse", x, y, 6, 6, (250, 180, 40, 255))]
    painting(p("home-back"), 1600, 900, [
        {"shapes": [("ellipse", 350, 760, 620, 230, grass_far), ("ellipse", 1250, 740, 640, 240, grass_far)],
         "ink": grass_ink},
        {"shapes": [("ellipse", 800, 1020, 1050, 400, grass)], "ink": grass_ink},
        {"shapes": [("poly", [(650, 900), (950, 900), (880, 820), (760, 740), (800, 690), (860, 650),
                              (830, 640), (740, 680), (700, 740), (760, 820)], path_color)],
         "ink": (190, 160, 110, 255)},
        {"shapes": trees, "ink": grass_ink},
        {"shapes": flowers, "outline": 2},
    ], sky=sky, smooth=1)
    # The sun in the sky's corner: rays (turning, twelve of them so a turn of
    # 30 degrees looks the same) and a smiling face apart, so only the rays turn.
    sun = (255, 215, 70, 255)
    rays = []
    for i in range(12):
        a = i * math.pi / 6
        rays.append(("poly", [(130 + 125 * math.cos(a), 130 + 125 * math.sin(a)),
                              (130 + 70 * math.cos(a + 0.22), 130 + 70 * math.sin(a + 0.22)),
                              (130 + 70 * math.cos(a - 0.22), 130 + 70 * math.sin(a - 0.22))], (255, 190, 60, 255)))
    painting(p("home-sun-rays"), 260, 260, [{"shapes": rays, "ink": (230, 140, 40, 255)}])
    painting(p("home-sun-face"), 160, 160, [
        {"shapes": [("ellipse", 80, 80, 72, 72, sun)], "ink": (230, 140, 40, 255), "outline": 4},
        {"shapes": [("ellipse", 56, 70, 7, 9, INK), ("ellipse", 104, 70, 7, 9, INK),
                    ("ellipse", 44, 92, 10, 6, CHEEK), ("ellipse", 116, 92, 10, 6, CHEEK)]
         + arc(80, 86, 26, 25, 155, 7, INK, 10), "outline": 0},
    ])
    painting(p("home-cloud"), 300, 150, [
        {"shapes": [("ellipse", 90, 95, 70, 45, (255, 255, 255, 255)), ("ellipse", 160, 70, 75, 60, (255, 255, 255, 255)),
                    ("ellipse", 225, 98, 60, 40, (255, 255, 255, 255)), ("rect", 60, 100, 250, 138, (255, 255, 255, 255))],
         "ink": (160, 190, 215, 255)},
    ])
    # The title: a sunny hill with the hero walking up its path, in a round
    # window, and the word on a ribbon across it (children see the picture).
    cx, cy, rx, ry = 500, 230, 300, 215
    rim = ("ellipse", cx, cy, rx, ry, (170, 222, 250, 255))
    sun_rays = [("poly", [(650 + 80 * math.cos(a * math.pi / 5), 120 + 80 * math.sin(a * math.pi / 5)),
                          (650 + 50 * math.cos(a * math.pi / 5 + 0.3), 120 + 50 * math.sin(a * math.pi / 5 + 0.3)),
                          (650 + 50 * math.cos(a * math.pi / 5 - 0.3), 120 + 50 * math.sin(a * math.pi / 5 - 0.3))],
                 (255, 190, 60, 255)) for a in range(10)]
    hills = [("ellipse", 330, 420, 330, 205, grass_far), ("ellipse", 690, 445, 370, 200, grass)]
    # The path winds up the hill, narrowing into the distance.
    middle = [(470, 350, 36), (548, 306, 26), (512, 276, 17), (590, 250, 8)]
    winding = [(x - w, y) for x, y, w in middle] + [(x + w, y) for x, y, w in reversed(middle)]
    hiker = (70, 55, 110, 255)
    hx, hy = 540, 304  # the hero's feet, on the path
    silhouette = [("line", hx - 2, hy - 30, hx - 14, hy - 3, 11, hiker), ("line", hx + 2, hy - 30, hx + 15, hy - 5, 11, hiker),
                  ("ellipse", hx, hy - 44, 17, 21, hiker),
                  ("line", hx - 4, hy - 56, hx - 21, hy - 38, 8, hiker), ("line", hx + 4, hy - 56, hx + 23, hy - 42, 8, hiker),
                  ("ellipse", hx + 3, hy - 78, 17, 17, hiker), ("ellipse", hx + 3, hy - 84, 19, 15, hiker, hy - 84),
                  ("rect", hx - 17, hy - 87, hx + 23, hy - 81, hiker), ("ellipse", hx + 3, hy - 101, 6, 6, hiker)]
    ribbon_top = lambda x: 372 - 46 * (1 - ((x - 500) / 470) ** 2)
    top_edge = [(x, ribbon_top(x)) for x in range(40, 961, 40)]
    ribbon = [("poly", top_edge + [(x, y + 112) for x, y in reversed(top_edge)], (225, 70, 70, 255))]
    tails = [("poly", [(60, 362), (10, 392), (30, 430), (10, 478), (110, 470)], (170, 45, 50, 255)),
             ("poly", [(940, 362), (990, 392), (970, 430), (990, 478), (890, 470)], (170, 45, 50, 255))]
    letters = word("ADVENTURE", 500, 426, 74, 17, (255, 250, 235, 255), bend=44)
    shadow = _scaled(word("ADVENTURE", 500, 426, 74, 17, (150, 35, 40, 255), bend=44), 1, 3, 5)
    sparkle = (255, 255, 255, 255)
    painting(p("home-title"), 1000, 520, [
        {"shapes": [rim], "ink": INK, "outline": 6},
        {"shapes": sun_rays + [("ellipse", 650, 120, 50, 50, sun)], "ink": (230, 140, 40, 255), "clip": rim},
        {"shapes": hills, "ink": grass_ink, "clip": rim},
        {"shapes": [("poly", winding, path_color)], "outline": 3, "ink": (190, 160, 110, 255), "clip": rim},
        {"shapes": silhouette, "outline": 0},
        {"shapes": [("poly", star(150, 70, 30, 12), sparkle), ("poly", star(860, 60, 22, 9), sparkle),
                    ("poly", star(905, 170, 15, 6), sparkle)], "ink": (230, 180, 60, 255)},
        {"shapes": tails, "ink": INK, "outline": 5},
        {"shapes": ribbon, "ink": INK, "outline": 5},
        {"shapes": shadow, "outline": 0},
        {"shapes": letters, "ink": INK, "outline": 4},
    ])
    # The buttons: big round faces a child's finger finds; the picture under
    # the pointer is lighter and fills more of the same square.
    green, orange = (90, 185, 70, 255), (250, 165, 40, 255)
    white = (255, 255, 255, 255)

    def face(size, color, light, k, symbol):
        c = size / 2
        r = size / 2 - 10
        base = [("ellipse", 0, 6, r, r, lighter(color, -45)), ("ellipse", 0, 0, r, r, lighter(color, light)),
                ("ellipse", -r * 0.35, -r * 0.5, r * 0.38, r * 0.2, lighter(color, light + 45))]
        return [{"shapes": _scaled(base, k, c, c), "outline": 6},
                {"shapes": _scaled(symbol, k * r / 100, c, c), "ink": lighter(color, -70), "outline": 5}]

    triangle = [(-26, -42), (-26, 42), (44, 0)]
    play = [("poly", triangle, white)] + [("line", ax, ay, bx, by, 16, white)
                                          for (ax, ay), (bx, by) in zip(triangle, triangle[1:] + triangle[:1])]
    small = [(x * 0.8 - 14, y * 0.8 + 10) for x, y in triangle]
    go_on = ([("poly", small, white)] + [("line", ax, ay, bx, by, 14, white)
                                          for (ax, ay), (bx, by) in zip(small, small[1:] + small[:1])]
             + [("line", 36, 12, 36, -62, 9, white), ("poly", [(36, -64), (74, -50), (36, -34)], (235, 60, 60, 255))])
    # Round and round: the arc runs from the upper left, down and round to the
    # upper right, where its head points on into the gap.
    turn = arc(0, 0, 46, -50, 215, 22, white, 28)
    a = math.radians(-50)
    ex, ey, dx, dy, nx, ny = 46 * math.cos(a), 46 * math.sin(a), math.sin(a), -math.cos(a), math.cos(a), math.sin(a)
    turn += [("poly", [(ex + dx * 30, ey + dy * 30), (ex + nx * 27 - dx * 6, ey + ny * 27 - dy * 6),
                       (ex - nx * 27 - dx * 6, ey - ny * 27 - dy * 6)], white)]
    for name, size, color, symbol in (("home-play", 300, green, play), ("home-continue", 260, green, go_on),
                                      ("home-again", 260, orange, turn)):
        painting(p(name), size, size, face(size, color, 0, 0.92, symbol))
        painting(p(name + "-over"), size, size, face(size, color, 40, 1.0, symbol))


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
    home(p, sounds)
    # Each micro game draws and sounds its own media: tools/microgames/<game>.py
    # has make(picture, sound), both giving a file's path from its name.
    sound = lambda name: os.path.join(sounds, name + ".wav")
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    for path in sorted(glob.glob(os.path.join(here, "microgames", "*.py"))):
        name = os.path.splitext(os.path.basename(path))[0]
        if name.startswith("_"):
            continue
        importlib.import_module("microgames." + name).make(p, sound)
    # The kit's settings menu draws its own pictures.
    importlib.import_module("settings_media").make(p)


if __name__ == "__main__":
    main()
