"""The numeric lock's media: ten big digit tiles for its dials, the treasure
chest of its view with the brass plate the dials sit on, the painted clue on
the wall above (2 birds, 4 flowers, 1 sun: the three numbers, left to right),
the room behind, the small chest on the tower (closed, then open), the crown
found inside, and the dial's click and the opening clunk and chime."""
import math

from make_media import INK, lighter, mix, painting, png, write_normalized

RATE = 22050
CREAM = (255, 248, 225, 255)
NAVY = (40, 50, 110, 255)
WOOD = (185, 115, 55, 255)
WOOD_DARK = (135, 80, 35, 255)
BRASS = (240, 195, 70, 255)
BRASS_DARK = (190, 140, 40, 255)
GOLD = (255, 210, 60, 255)
RED = (225, 70, 60, 255)
SKY = (175, 220, 250, 255)
LEAF = (90, 170, 75, 255)


def earc(cx, cy, rx, ry, a0, a1, pieces=28):
    """Points along an ellipse from angle a0 to a1 (degrees, y down: clockwise)."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / pieces)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / pieces))) for i in range(pieces + 1)]


# Each digit as strokes in a unit box (y down), drawn as round-ended lines.
DIGITS = {
    0: [earc(0.5, 0.5, 0.5, 0.5, 0, 360)],
    1: [[(0.18, 0.22), (0.55, 0.0), (0.55, 1.0)], [(0.18, 1.0), (0.92, 1.0)]],
    2: [earc(0.5, 0.28, 0.46, 0.28, 180, 400) + [(0.02, 1.0), (1.0, 1.0)]],
    3: [earc(0.5, 0.25, 0.42, 0.25, 200, 450), earc(0.5, 0.74, 0.48, 0.26, 270, 520)],
    4: [[(0.74, 1.0), (0.74, 0.0), (0.0, 0.7), (1.0, 0.7)]],
    5: [[(0.95, 0.0), (0.16, 0.0), (0.1, 0.46)] + earc(0.48, 0.68, 0.46, 0.32, 218, 520)],
    6: [[(0.82, 0.02), (0.45, 0.12), (0.16, 0.38), (0.03, 0.68)], earc(0.5, 0.7, 0.47, 0.3, 0, 360)],
    7: [[(0.0, 0.0), (1.0, 0.0), (0.36, 1.0)]],
    8: [earc(0.5, 0.24, 0.38, 0.24, 0, 360), earc(0.5, 0.74, 0.48, 0.26, 0, 360)],
    9: [earc(0.5, 0.3, 0.47, 0.3, 0, 360), [(0.97, 0.32), (0.86, 0.64), (0.56, 0.9), (0.18, 1.0)]],
}


def strokes(points, x0, y0, w, h, width, color):
    pts = [(x0 + px * w, y0 + py * h) for px, py in points]
    return [("line", ax, ay, bx, by, width, color) for (ax, ay), (bx, by) in zip(pts, pts[1:])]


def rounded(x0, y0, x1, y1, r, color):
    return [("rect", x0 + r, y0, x1 - r, y1, color), ("rect", x0, y0 + r, x1, y1 - r, color),
            ("ellipse", x0 + r, y0 + r, r, r, color), ("ellipse", x1 - r, y0 + r, r, r, color),
            ("ellipse", x0 + r, y1 - r, r, r, color), ("ellipse", x1 - r, y1 - r, r, r, color)]


def digit_tile(path, n):
    """One dial face: a cream tile with a big navy digit, 1 x 1.4 units."""
    w, h = 100, 140
    glyph = []
    for line in DIGITS[n]:
        glyph += strokes(line, 26, 28, 48, 84, 15, NAVY)
    painting(path, w, h, [
        {"shapes": rounded(5, 5, 95, 135, 18, CREAM), "ink": INK, "outline": 4},
        {"shapes": [("rect", 14, 66, 86, 74, (240, 228, 200, 255))], "outline": 0},  # the dial's seam
        {"shapes": glyph, "outline": 0},
    ])


def bird(cx, cy, k, color):
    return [("ellipse", cx, cy, 26 * k, 18 * k, color), ("ellipse", cx + 22 * k, cy - 12 * k, 13 * k, 12 * k, color),
            ("poly", [(cx + 33 * k, cy - 15 * k), (cx + 46 * k, cy - 10 * k), (cx + 33 * k, cy - 6 * k)], BRASS),
            ("poly", [(cx - 22 * k, cy - 4 * k), (cx - 44 * k, cy - 16 * k), (cx - 40 * k, cy + 4 * k)], color),
            ("ellipse", cx - 2 * k, cy - 6 * k, 14 * k, 8 * k, lighter(color, 45)),
            ("ellipse", cx + 25 * k, cy - 15 * k, 3 * k, 3 * k, INK)]


def flower(cx, cy, color):
    petals = [("ellipse", cx + 15 * math.cos(a * 2 * math.pi / 5 - 1.57), cy + 15 * math.sin(a * 2 * math.pi / 5 - 1.57),
               12, 12, color) for a in range(5)]
    return [("line", cx, cy + 10, cx, cy + 62, 7, LEAF), ("ellipse", cx + 10, cy + 44, 10, 5, LEAF)] + petals + \
        [("ellipse", cx, cy, 9, 9, (250, 170, 40, 255))]


def clue(path):
    """The painting on the wall: three panels over the three dials."""
    w, h = 600, 240
    frame = rounded(0, 0, 600, 240, 16, WOOD)
    panels = []
    for i in range(3):
        panels += [("rect", 18 + i * 192, 18, 198 + i * 192, 222, SKY)]
    grass = [("rect", 18 + i * 192, 190, 198 + i * 192, 222, LEAF) for i in range(3)]
    birds = bird(70, 80, 1.0, (90, 140, 230, 255)) + bird(140, 150, 1.0, (235, 110, 90, 255))
    flowers = []
    for x, y, c in ((240, 70, (250, 120, 150, 255)), (305, 110, (255, 220, 80, 255)),
                    (365, 70, (190, 140, 240, 255)), (265, 145, (255, 255, 255, 255))):
        flowers += flower(x, y, c)
    rays = []
    for i in range(12):
        a = i * math.pi / 6
        rays.append(("poly", [(492 + 78 * math.cos(a), 112 + 78 * math.sin(a)),
                              (492 + 48 * math.cos(a + 0.26), 112 + 48 * math.sin(a + 0.26)),
                              (492 + 48 * math.cos(a - 0.26), 112 + 48 * math.sin(a - 0.26))], (255, 180, 60, 255)))
    sun = [("ellipse", 492, 112, 44, 44, GOLD)]
    face = [("ellipse", 478, 104, 5, 7, INK), ("ellipse", 506, 104, 5, 7, INK),
            ("ellipse", 470, 122, 7, 4, (245, 140, 130, 255)), ("ellipse", 514, 122, 7, 4, (245, 140, 130, 255))]
    smile = [("line", x0, y0, x1, y1, 4, INK) for (x0, y0), (x1, y1) in
             zip(earc(492, 112, 17, 15, 30, 150, 10), earc(492, 112, 17, 15, 30, 150, 10)[1:])]
    painting(path, w, h, [
        {"shapes": frame, "ink": INK, "outline": 4},
        {"shapes": panels, "ink": WOOD_DARK, "outline": 3},
        {"shapes": grass, "outline": 0},
        {"shapes": birds, "ink": INK, "outline": 3},
        {"shapes": flowers, "ink": INK, "outline": 2},
        {"shapes": rays, "ink": (225, 135, 40, 255), "outline": 2},
        {"shapes": sun, "ink": (225, 135, 40, 255), "outline": 3},
        {"shapes": face + smile, "outline": 0},
    ])


def big_chest(path):
    """The chest of the view, 7.6 x 4.6 units; its brass plate holds the dials
    at (-2, 0, 2) units across, 0.3 units under the picture's middle."""
    w, h = 760, 460
    lid = [("ellipse", 380, 150, 360, 130, WOOD, 150), ("rect", 20, 140, 740, 170, WOOD)]
    body = [("rect", 20, 165, 740, 450, WOOD)]
    bands = [("rect", 60, 160, 110, 450, BRASS_DARK), ("rect", 650, 160, 700, 450, BRASS_DARK),
             ("rect", 20, 160, 740, 176, BRASS_DARK)]
    lid_bands = [("rect", 60, 0, 110, 170, BRASS_DARK), ("rect", 650, 0, 700, 170, BRASS_DARK)]
    planks = [("line", 30, y, 730, y, 4, WOOD_DARK) for y in (240, 320, 400)]
    plate = rounded(90, 160, 670, 360, 26, BRASS)
    wells = []
    for cx in (180, 380, 580):
        wells += rounded(cx - 60, 180, cx + 60, 340, 16, (110, 75, 40, 255))
    rivets = [("ellipse", x, y, 8, 8, lighter(BRASS, 30)) for x in (112, 648) for y in (182, 338)]
    painting(path, w, h, [
        {"shapes": lid, "ink": INK, "outline": 5},
        {"shapes": body, "ink": INK, "outline": 5},
        {"shapes": planks, "outline": 0},
        {"shapes": lid_bands, "ink": INK, "outline": 3, "clip": ("ellipse", 380, 150, 357, 127, WOOD)},
        {"shapes": bands, "ink": INK, "outline": 3},
        {"shapes": plate, "ink": INK, "outline": 5},
        {"shapes": wells + rivets, "ink": BRASS_DARK, "outline": 3},
    ])


def small_chest(path, opened):
    """The chest on the tower floor, 1.7 x 1.4 units: closed with its little
    lock, or open with the gold shining out."""
    w, h = 170, 140
    body = [("rect", 12, 70, 158, 134, WOOD)]
    bands = [("rect", 28, 70, 40, 134, BRASS_DARK), ("rect", 130, 70, 142, 134, BRASS_DARK)]
    if opened:
        lid = [("poly", [(14, 70), (156, 70), (150, 22), (20, 22)], WOOD_DARK)]
        glow = [("ellipse", 85, 62, 62, 26, (255, 240, 150, 255))]
        gold = [("ellipse", 50 + 14 * i, 66 - 6 * (i % 2), 11, 7, GOLD) for i in range(6)]
        crown = [("poly", [(64, 60), (66, 34), (76, 46), (85, 28), (94, 46), (104, 34), (106, 60)], GOLD)]
        layers = [
            {"shapes": lid, "ink": INK, "outline": 3},
            {"shapes": glow, "outline": 0},
            {"shapes": crown, "ink": BRASS_DARK, "outline": 2},
            {"shapes": gold, "ink": BRASS_DARK, "outline": 2},
            {"shapes": body, "ink": INK, "outline": 3},
            {"shapes": bands, "outline": 0},
        ]
    else:
        lid = [("ellipse", 85, 72, 73, 46, WOOD, 72), ("rect", 12, 64, 158, 74, WOOD)]
        lock = rounded(62, 74, 108, 112, 8, BRASS) + \
            [("ellipse", 85, 88, 6, 6, INK), ("rect", 83, 88, 87, 102, INK)]
        layers = [
            {"shapes": lid, "ink": INK, "outline": 3},
            {"shapes": body, "ink": INK, "outline": 3},
            {"shapes": bands + [("rect", 12, 68, 158, 76, BRASS_DARK)], "outline": 0},
            {"shapes": lock, "ink": INK, "outline": 2},
        ]
    painting(path, w, h, layers)


def crown(path):
    painting(path, 80, 80, [
        {"shapes": [("poly", [(10, 62), (12, 22), (28, 40), (40, 14), (52, 40), (68, 22), (70, 62)], GOLD),
                    ("rect", 10, 56, 70, 68, GOLD)], "ink": INK, "outline": 3},
        {"shapes": [("ellipse", 40, 60, 6, 5, RED), ("ellipse", 22, 61, 4, 4, (90, 140, 230, 255)),
                    ("ellipse", 58, 61, 4, 4, LEAF)], "outline": 0},
    ])


def room(path):
    """The room behind the chest: warm planks on the wall, a rug on the floor."""
    wall, wall_dark, floor, floor_dark = (230, 190, 140, 255), (205, 160, 110, 255), (160, 105, 60, 255), (130, 82, 45, 255)

    def pixel(x, y):
        if y < 610:
            if x % 160 < 4:
                return wall_dark
            return mix(lighter(wall, 15), wall, y / 610)
        if y < 622:
            return WOOD_DARK
        rug = abs(x - 800) < 520 and 650 < y < 880
        if rug:
            edge = min(abs(abs(x - 800) - 520), abs(y - 650), abs(y - 880))
            return (250, 220, 120, 255) if edge < 14 else (200, 80, 70, 255)
        return floor_dark if (y - 622) % 70 < 4 else floor
    png(path, 1600, 900, pixel)


def write(path, samples):
    write_normalized(path, samples, RATE, 14000)


def noise(seed):
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state / 0x3FFFFFFF - 1


def click():
    """A dial clicking round: two quick ticks of a small ratchet over a soft
    wooden knock."""
    n = int(0.14 * RATE)
    grain = noise(5)
    out = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        v = 0.5 * math.sin(2 * math.pi * 330 * t) * math.exp(-t * 45) * min(1.0, t * 2000)
        for start, f, gain in ((0.0, 2600, 1.0), (0.028, 3100, 0.7)):
            u = t - start
            if u >= 0:
                g = next(grain)
                low += 0.35 * (g - low)  # a little softened noise
                v += gain * (0.6 * math.sin(2 * math.pi * f * u) + 0.5 * low) * math.exp(-u * 160)
        out.append(v)
    return out


def opening():
    """The lock opening: a heavy clunk (a thump dropping in pitch, a burst of
    noise), then a bright rising chime of bell-like notes."""
    n = int(1.25 * RATE)
    grain = noise(9)
    out = [0.0] * n
    phase = 0.0
    for i in range(int(0.3 * RATE)):
        t = i / RATE
        phase += 2 * math.pi * (190 * math.exp(-t * 9) + 70) / RATE
        out[i] += 1.2 * math.sin(phase) * math.exp(-t * 14) * min(1.0, t * 1500)
        out[i] += 0.45 * next(grain) * math.exp(-t * 60)
    notes = (1047, 1319, 1568, 2093)  # C6 E6 G6 C7
    for k, f in enumerate(notes):
        start = int((0.16 + 0.11 * k) * RATE)
        for i in range(n - start):
            t = i / RATE
            env = min(1.0, t * 250) * math.exp(-t * 4.5)
            if env < 1e-3 and t > 0.1:
                break
            bell = math.sin(2 * math.pi * f * t) + 0.35 * math.sin(2 * math.pi * 2 * f * t) * math.exp(-t * 6) + \
                0.2 * math.sin(2 * math.pi * 2.76 * f * t) * math.exp(-t * 10)
            out[start + i] += 0.42 * env * bell
    tail = int(0.05 * RATE)
    for i in range(tail):  # no click at the end
        out[n - tail + i] *= 1 - i / tail
    return out


def make(picture, sound):
    for n in range(10):
        digit_tile(picture("lock-digit-%d" % n), n)
    clue(picture("lock-clue"))
    big_chest(picture("lock-chest"))
    small_chest(picture("chest-closed"), False)
    small_chest(picture("chest-open"), True)
    crown(picture("crown-item"))
    room(picture("lock-room-back"))
    write(sound("lock-turn"), click())
    write(sound("lock-open"), opening())
