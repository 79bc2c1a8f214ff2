"""The tuner's media: a big old wooden radio (its cabinet, the dial with a green
sweet spot at the top, the red needle, the round tuning button), the four letter
cells of the word AHOJ in their three looks and the letters themselves, the
tower's little radio on its shelf (silent and playing), the four looped tones
(one note per letter) and the closing line."""
import math

from make_media import INK, arc, painting, png, sky_and_ground, write_clipped

WOOD = (185, 115, 60, 255)
WOOD_DARK = (130, 80, 40, 255)
WOOD_LIGHT = (225, 175, 115, 255)
CREAM = (252, 243, 220, 255)
RED = (225, 65, 55, 255)
RED_LIGHT = (245, 130, 115, 255)
GREEN = (105, 190, 90, 255)
YELLOW = (255, 210, 80, 255)
BLUE = (95, 150, 225, 255)
ORANGE = (245, 150, 60, 255)
PLUM = (80, 45, 120, 255)
BRASS = (235, 190, 70, 255)
GRILLE = (95, 65, 45, 255)

# Where the parts sit on the cabinet (11 x 7 units, centred at (0, -0.6) in the
# view): pixels of the cabinet picture, y down.
DIAL_HUB = (430, 340)     # the needle's pivot, world (-1.2, -0.5)
BUTTON = (920, 350)       # the tuning button, world (3.7, -0.6)
GRILLE_AT = (920, 130)    # the loudspeaker, world (3.7, 1.6)


def rounded(x0, y0, x1, y1, r, color):
    """A rounded rectangle as two rectangles and four corner discs."""
    return [("rect", x0 + r, y0, x1 - r, y1, color), ("rect", x0, y0 + r, x1, y1 - r, color),
            ("ellipse", x0 + r, y0 + r, r, r, color), ("ellipse", x1 - r, y0 + r, r, r, color),
            ("ellipse", x0 + r, y1 - r, r, r, color), ("ellipse", x1 - r, y1 - r, r, r, color)]


def note(x, y, size, color):
    """A quaver: a tilted head, its stem and a flag (y down)."""
    return [("ellipse", x, y, size * 0.55, size * 0.42, color),
            ("line", x + size * 0.45, y - size * 0.1, x + size * 0.45, y - size * 1.7, size * 0.22, color),
            ("line", x + size * 0.45, y - size * 1.7, x + size * 1.1, y - size * 1.2, size * 0.22, color)]


# Letters as strokes in a unit box (y down), drawn big and round-ended.
LETTERS = {
    "A": [[(0.06, 1), (0.5, 0), (0.94, 1)], [(0.25, 0.64), (0.75, 0.64)]],
    "H": [[(0.1, 0), (0.1, 1)], [(0.9, 0), (0.9, 1)], [(0.1, 0.5), (0.9, 0.5)]],
    "O": [[(0.5 + 0.42 * math.sin(2 * math.pi * i / 24), 0.5 - 0.5 * math.cos(2 * math.pi * i / 24))
           for i in range(25)]],
    "J": [[(0.35, 0), (0.95, 0)], [(0.72, 0), (0.72, 0.72), (0.64, 0.9), (0.45, 1), (0.26, 0.94),
                                   (0.12, 0.8), (0.08, 0.66)]],
}


def letter(path, ch):
    # 1 x 1.1 units: the letter fills most of its 1.4 unit cell.
    w, h, pad, stroke = 100, 110, 16, 17
    shapes = []
    for pts in LETTERS[ch]:
        xy = [(pad + px * (w - 2 * pad), pad + py * (h - 2 * pad)) for px, py in pts]
        shapes += [("line", ax, ay, bx, by, stroke, PLUM) for (ax, ay), (bx, by) in zip(xy, xy[1:])]
    painting(path, w, h, [{"shapes": shapes, "ink": CREAM, "outline": 4}])


def cell(path, color, shine, star=False):
    # 1.4 units square: the cell behind a letter.
    layers = [{"shapes": rounded(6, 6, 134, 134, 26, color)},
              {"shapes": rounded(18, 16, 122, 40, 12, shine), "outline": 0}]
    if star:
        pts = []
        for i in range(10):
            r = 15 if i % 2 == 0 else 7
            a = -math.pi / 2 + i * math.pi / 5
            pts.append((112 + r * math.cos(a), 112 + r * math.sin(a)))
        layers.append({"shapes": [("poly", pts, YELLOW)], "outline": 2})
    painting(path, 140, 140, layers)


def pictures(picture):
    # The room: a warm evening wall and a wooden floor.
    png(picture("tuner-back"), 1600, 900, sky_and_ground((235, 200, 160, 255), (248, 225, 190, 255),
                                                        (160, 105, 65, 255), 700))
    # The cabinet: 11 x 7 units, a rounded wooden box with feet, a dark face for
    # the dial, a loudspeaker, a bezel for the button and a strip for the word.
    hx, hy = DIAL_HUB
    bx, by = BUTTON
    gx, gy = GRILLE_AT
    holes = [("ellipse", gx + dx * 30, gy + dy * 30, 9, 9, GRILLE)
             for dx in range(-2, 3) for dy in range(-2, 3) if dx * dx + dy * dy <= 5]
    painting(picture("tuner-radio"), 1100, 700, [
        {"shapes": [("rect", 120, 640, 200, 695, WOOD_DARK), ("rect", 900, 640, 980, 695, WOOD_DARK)]},
        {"shapes": rounded(6, 6, 1094, 660, 60, WOOD)},
        {"shapes": rounded(26, 22, 1074, 60, 18, WOOD_LIGHT), "outline": 0},
        {"shapes": rounded(hx - 345, 12, hx + 345, hy + 45, 40, WOOD_DARK)},
        {"shapes": [("ellipse", gx, gy, 100, 100, WOOD_LIGHT)]},
        {"shapes": holes, "outline": 0},
        {"shapes": [("ellipse", bx, by, 112, 112, WOOD_DARK), ("ellipse", bx, by, 100, 100, BRASS)]},
        {"shapes": rounded(80, 440, 780, 600, 30, WOOD_DARK)},
        {"shapes": [("ellipse", 880 + i * 40, 560, 10, 10, BRASS) for i in range(3)]},
    ])
    # The dial: a cream half disc, its hub at the middle of the bottom edge
    # (20 px up); the band runs from blue (low, left) over the green sweet spot
    # at the top to orange (high, right), with a tick every 10 degrees.
    cx, cy, r = 320, 320, 300
    face = [("ellipse", cx, cy, r, r, CREAM, cy + 8)]
    band = (arc(cx, cy, 240, -145, -102, 44, BLUE, 12) + arc(cx, cy, 240, -78, -35, 44, ORANGE, 12) +
            arc(cx, cy, 240, -102, -78, 56, GREEN, 8))
    ticks = []
    for i in range(-5, 6):
        a = math.radians(-90 + i * 10)
        inner = 180 if i % 5 else 160
        ticks.append(("line", cx + inner * math.cos(a), cy + inner * math.sin(a),
                      cx + 208 * math.cos(a), cy + 208 * math.sin(a), 6 if i % 5 else 9, INK))
    star = []
    for i in range(10):
        rr = 26 if i % 2 == 0 else 11
        a = -math.pi / 2 + i * math.pi / 5
        star.append((cx + rr * math.cos(a), 40 + rr * math.sin(a)))
    painting(picture("tuner-dial"), 640, 340, [
        {"shapes": face, "outline": 6},
        {"shapes": band, "outline": 3},
        {"shapes": ticks, "outline": 0},
        {"shapes": [("poly", star, YELLOW)], "outline": 3},
        {"shapes": note(70, 250, 26, BLUE) + note(540, 250, 26, ORANGE), "outline": 2},
    ])
    # The needle, 0.4 x 2.8 units, pivot at its hub (see the Sprite asset).
    painting(picture("tuner-needle"), 40, 280, [
        {"shapes": [("line", 20, 258, 20, 12, 9, RED)], "outline": 2},
        {"shapes": [("ellipse", 20, 258, 16, 16, RED), ("ellipse", 20, 258, 6, 6, BRASS)], "outline": 2},
    ])
    # The tuning button: 1.8 units, a big red dome with a note on it.
    painting(picture("tuner-button"), 180, 180, [
        {"shapes": [("ellipse", 90, 94, 84, 80, RED)], "outline": 4},
        {"shapes": [("ellipse", 70, 50, 40, 18, RED_LIGHT)], "outline": 0},
        {"shapes": note(78, 122, 30, CREAM), "outline": 0},
    ])
    # The letter cells: waiting, the one being tuned, and locked (with a star).
    cell(picture("tuner-cell-off"), (185, 190, 210, 255), (210, 214, 230, 255))
    cell(picture("tuner-cell-on"), YELLOW, (255, 236, 160, 255))
    cell(picture("tuner-cell-done"), GREEN, (170, 225, 150, 255), star=True)
    for ch in "AHOJ":
        letter(picture("tuner-letter-" + ch.lower()), ch)
    # The tower's little radio on its wall shelf, 1.7 x 1.5 units: silent, and
    # playing (its dial lit, notes flying up).
    for name, lit in (("tower-radio-off", False), ("tower-radio-on", True)):
        layers = [
            {"shapes": [("rect", 4, 128, 166, 144, WOOD_DARK), ("line", 30, 144, 30, 150, 8, WOOD_DARK),
                        ("line", 140, 144, 140, 150, 8, WOOD_DARK)]},
            {"shapes": [("line", 110, 62, 140, 12, 5, (120, 120, 130, 255))]},
            {"shapes": rounded(18, 58, 152, 128, 14, WOOD)},
            {"shapes": [("ellipse", 62, 96, 30, 22, YELLOW if lit else (200, 195, 180, 255), 100),
                        ("ellipse", 122, 92, 16, 16, GRILLE), ("ellipse", 122, 118, 7, 7, RED)], "outline": 2},
            {"shapes": [("line", 62, 96, 72 if lit else 50, 78, 4, RED)], "outline": 0},
        ]
        if lit:
            layers.append({"shapes": note(30, 40, 12, BLUE) + note(80, 30, 14, ORANGE) + note(150, 44, 11, GREEN),
                           "outline": 2})
        painting(picture(name), 170, 150, layers)


RATE = 22050


def _write(path, samples, volume):
    write_clipped(path, samples, RATE, volume)


def tone(path, hz):
    """One second of a warm organ tone: whole-number harmonics of a whole-number
    frequency with a gentle 5 Hz shimmer, so every part completes its periods in
    the second and the loop joins without a click (it starts at 0, as the
    sample after its end would be)."""
    harmonics = ((1, 1.0), (2, 0.45), (3, 0.22), (4, 0.12), (6, 0.05))
    total = sum(w for _, w in harmonics)
    out = []
    for i in range(RATE):
        t = i / RATE
        s = sum(w * math.sin(2 * math.pi * hz * m * t) for m, w in harmonics) / total
        out.append(s * (0.92 + 0.08 * math.cos(2 * math.pi * 5 * t)))
    _write(path, out, 12000)


def greeting(path):
    """The closing line, until it is spoken: "a-HOJ!", a short low syllable and
    a long rising one with a breath before it, each faded in and out."""
    rate = 8000
    parts = ((0.0, 0.28, 330, 1.08, 0.0), (0.34, 0.5, 440, 1.35, 0.25))
    count = int(0.9 * rate)
    out = [0.0] * count
    seed = 5
    for start, length, pitch, glide, breath in parts:
        phase = 0.0
        n = int(length * rate)
        for i in range(n):
            t = i / n
            f = pitch * (1 + (glide - 1) * t) * (1 + 0.03 * math.sin(2 * math.pi * 6 * i / rate))
            phase += 2 * math.pi * f / rate
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            grain = (seed / 0x3FFFFFFF - 1) * breath * max(0.0, 1 - t * 6)
            env = min(1.0, t * 12, (1 - t) * 5)
            out[int(start * rate) + i] += env * (0.8 * math.sin(phase) + 0.2 * math.sin(2 * phase) + grain)
    write_clipped(path, out, rate, 9000)


def sounds(sound):
    # One note a letter, rising through a C major chord: C4, E4, G4, C5.
    for ch, hz in (("a", 262), ("h", 330), ("o", 392), ("j", 523)):
        tone(sound("tuner-tone-" + ch), hz)
    greeting(sound("tuner-ahoj"))


def make(picture, sound):
    sounds(sound)
    pictures(picture)
