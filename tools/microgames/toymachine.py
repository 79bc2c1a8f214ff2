"""The claw machine's media: its cabinet (back, glass and front, drawn in three
layers so the toy and the arm move between them), the arm with its claw, the
teddy it fishes for, the big round button, the workshop's small machine, the
room, and its sounds (two motor hums that loop, a button click, a happy chime).

The cabinet's pictures share one frame: 760 x 920 pixels centred on the
machine's origin (100 pixels a unit), so design coordinates map straight in."""
import math
import struct

from make_media import write_wav, INK, blip, chime, lighter, painting, png, sky_and_ground

BODY = (235, 95, 115, 255)
BODY_DARK = (200, 70, 95, 255)
GLASS = (200, 232, 248, 255)
FLOOR = (250, 215, 120, 255)
GOLD = (250, 200, 70, 255)
BULB = (255, 240, 150, 255)
CHUTE = (90, 50, 80, 255)
STEEL = (175, 180, 195, 255)
FUR = (200, 140, 80, 255)
FUR_LIGHT = (235, 190, 130, 255)


def _at(x, y):
    """Design units (the machine's origin, y up) to cabinet pixels (y down)."""
    return (x + 3.8) * 100, (4.6 - y) * 100


def _box(x0, y0, x1, y1, color):
    (a, b), (c, d) = _at(x0, y1), _at(x1, y0)
    return ("rect", a, b, c, d, color)


def _disc(x, y, r, color):
    cx, cy = _at(x, y)
    return ("ellipse", cx, cy, r * 100, r * 100, color)


def cabinet(picture):
    # Behind everything: the body, the window's inside, the floor and the chute.
    painting(picture("claw-back"), 760, 920, [
        {"shapes": [_box(-3.6, -4.4, 3.6, 4.6, BODY)]},
        {"shapes": [_box(-3.1, -2.9, 3.1, 3.3, GLASS)], "outline": 0},
        {"shapes": [_box(-3.1, -2.9, 1.8, -2.4, FLOOR), _box(1.8, -2.9, 1.98, -1.6, lighter(FLOOR, -30))],
         "outline": 2},
        {"shapes": [_box(1.9, -4.15, 3.1, -2.9, CHUTE)], "outline": 0},
        # A few balls lying about, for company.
        {"shapes": [_disc(-2.7, -2.2, 0.22, (120, 200, 120, 255)), _disc(-1.1, -2.25, 0.17, (120, 160, 240, 255)),
                    _disc(0.6, -2.2, 0.2, (250, 170, 60, 255))], "outline": 2},
    ])
    # The glass: a faint tint and two shine streaks over the toy and the arm.
    shine = (255, 255, 255, 110)
    painting(picture("claw-glass"), 760, 920, [
        {"shapes": [("poly", [_at(-2.8, 3.1), _at(-2.3, 3.1), _at(-2.9, 1.2), _at(-3.0, 1.6)], shine),
                    ("poly", [_at(-1.9, 3.1), _at(-1.7, 3.1), _at(-2.4, 0.9), _at(-2.5, 1.2)], shine)],
         "outline": 0},
    ], sky=lambda y: (255, 255, 255, 0))  # a white ground, so the half-clear streaks stay white
    # In front: the header with its bulbs, the pillars and the control panel,
    # with the chute's opening left clear so the won toy shows in it.
    bulbs = [_disc(-3.0 + i * 0.6, 4.2, 0.14, BULB) for i in range(11)]
    painting(picture("claw-front"), 760, 920, [
        {"shapes": [_box(-3.6, 3.3, 3.6, 4.6, BODY), _box(-3.6, -2.9, -3.1, 3.3, BODY),
                    _box(3.1, -2.9, 3.6, 3.3, BODY),
                    ("poly", [_at(-3.6, -4.4), _at(3.6, -4.4), _at(3.6, -2.9), _at(3.1, -2.9), _at(3.1, -4.15),
                              _at(1.9, -4.15), _at(1.9, -2.9), _at(-3.6, -2.9)], BODY_DARK)]},
        {"shapes": bulbs, "outline": 2},
        {"shapes": [_box(-1.4, 3.45, 1.4, 3.95, GOLD)], "outline": 3},
        {"shapes": [("poly", [_at(0, 3.88), _at(0.12, 3.72), _at(0.3, 3.7), _at(0.16, 3.58), _at(0.2, 3.42),
                              _at(0, 3.5), _at(-0.2, 3.42), _at(-0.16, 3.58), _at(-0.3, 3.7), _at(-0.12, 3.72)],
                     (255, 255, 255, 255))], "outline": 2},
        # The flap of the chute and an arrow pointing at it.
        {"shapes": [_box(1.9, -3.15, 3.1, -2.9, lighter(CHUTE, 40)),
                    ("poly", [_at(0.9, -3.4), _at(1.5, -3.1), _at(0.9, -2.8)], GOLD)], "outline": 2},
        # The coin slot.
        {"shapes": [_box(-3.3, -3.9, -2.7, -3.3, (90, 90, 100, 255)), _box(-3.06, -3.8, -2.94, -3.4, INK)],
         "outline": 2},
    ])


def arm(picture):
    """The rod comes down from above the header; the claw hangs at the pivot
    (65, 580), 80 pixels above the bottom edge (Sprite ClawArm)."""
    fingers = [("line", 65, 585, 28, 622, 14, GOLD), ("line", 28, 622, 42, 652, 12, GOLD),
               ("line", 65, 585, 102, 622, 14, GOLD), ("line", 102, 622, 88, 652, 12, GOLD)]
    painting(picture("claw-arm"), 130, 660, [
        {"shapes": [("rect", 57, 0, 73, 575, STEEL)], "outline": 3},
        {"shapes": fingers, "outline": 3},
        {"shapes": [("ellipse", 65, 575, 26, 20, lighter(GOLD, -30)), ("ellipse", 58, 569, 8, 6, BULB)],
         "outline": 3},
    ])


def teddy(path, size):
    k = size / 110
    s = lambda *v: tuple(c * k for c in v)
    painting(path, size, size, [
        {"shapes": [("ellipse", *s(30, 22, 13, 13), FUR), ("ellipse", *s(80, 22, 13, 13), FUR),
                    ("ellipse", *s(55, 78, 30, 28), FUR), ("ellipse", *s(55, 38, 28, 25), FUR),
                    ("ellipse", *s(24, 90, 12, 11), FUR), ("ellipse", *s(86, 90, 12, 11), FUR)]},
        {"shapes": [("ellipse", *s(55, 80, 16, 15), FUR_LIGHT), ("ellipse", *s(55, 47, 12, 9), FUR_LIGHT),
                    ("ellipse", *s(30, 22, 6, 6), FUR_LIGHT), ("ellipse", *s(80, 22, 6, 6), FUR_LIGHT)],
         "outline": 0},
        {"shapes": [("ellipse", *s(45, 34, 4, 5), INK), ("ellipse", *s(65, 34, 4, 5), INK),
                    ("ellipse", *s(55, 44, 5, 4), INK), ("line", *s(48, 52, 55, 55, 2.5), INK),
                    ("line", *s(55, 55, 62, 52, 2.5), INK)], "outline": 0},
        {"shapes": [("poly", [s(44, 60), s(55, 66), s(66, 60), s(66, 72), s(55, 66), s(44, 72)],
                     (90, 160, 230, 255))], "outline": 2},
    ], smooth=2)


def make(picture, sound):
    cabinet(picture)
    arm(picture)
    teddy(picture("teddy"), 110)
    teddy(picture("teddy-item"), 80)
    painting(picture("claw-button"), 130, 130, [
        {"shapes": [("ellipse", 65, 72, 58, 52, (150, 30, 40, 255))]},
        {"shapes": [("ellipse", 65, 62, 52, 48, (240, 60, 60, 255))], "outline": 3},
        {"shapes": [("ellipse", 48, 45, 16, 10, (255, 170, 170, 255))], "outline": 0},
    ])
    # The workshop's small machine: the same cabinet in a nutshell.
    painting(picture("workshop-claw"), 160, 210, [
        {"shapes": [("rect", 10, 8, 150, 204, BODY)]},
        {"shapes": [("rect", 24, 40, 136, 150, GLASS)], "outline": 2},
        {"shapes": [("rect", 77, 40, 83, 78, STEEL), ("line", 80, 80, 66, 96, 6, GOLD), ("line", 80, 80, 94, 96, 6, GOLD),
                    ("ellipse", 60, 136, 14, 13, FUR), ("ellipse", 51, 124, 5, 5, FUR), ("ellipse", 69, 124, 5, 5, FUR)],
         "outline": 2},
        {"shapes": [("ellipse", 48 + i * 16, 24, 5, 5, BULB) for i in range(5)], "outline": 2},
        {"shapes": [("ellipse", 56, 178, 14, 12, (240, 60, 60, 255)), ("rect", 104, 164, 136, 194, CHUTE)],
         "outline": 2},
    ])
    png(picture("claw-room-back"), 1600, 900, sky_and_ground((250, 215, 170, 255), (255, 236, 205, 255),
                                                             (190, 140, 100, 255), 690))
    motor(sound("claw-motor-h"), [(90, 1.0), (180, 0.45), (270, 0.2)], 6)
    motor(sound("claw-motor-v"), [(130, 1.0), (260, 0.4), (390, 0.15)], 8)
    blip(sound("claw-click"), 0.09, 700, 1.3, noise=0.15)
    chime(sound("claw-solved"), [523, 659, 784, 1047, 1319], 0.11)


def motor(path, partials, wobble, seconds=1.0, rate=8000):
    """A steady hum that loops without a seam: every partial and the wobble
    make whole cycles in the clip's length."""
    count = int(seconds * rate)
    total = sum(a for _, a in partials)
    frames = bytearray()
    for i in range(count):
        t = i / rate
        s = sum(a * math.sin(2 * math.pi * f * t) for f, a in partials) / total
        s *= 0.8 + 0.2 * math.sin(2 * math.pi * wobble * t)
        frames += struct.pack("<h", int(7000 * s))
    write_wav(path, frames, rate)
