"""The drummer's media: a sleepy drummer boy on a little stage (his body with
open eyes, the two eyelids that cover them, his hat, a snoring and a smiling
mouth), the big drum the player taps, the tower's small drummer asleep and
awake, the drum's thump and the closing line.

The drummer's pictures share one frame: 320 x 440 pixels centred on the
drummer's origin (100 pixels a unit), so his parts' positions map straight in:
eyes on the line y = 1.15 at x = -0.35 and 0.35, the mouth at y = 0.6, the hat
at y = 1.9."""
import math
import random

from make_media import INK, arc, painting, png, sky_and_ground, warble, write_clipped

SKIN = (250, 210, 170, 255)
SKIN_DARK = (235, 180, 140, 255)
CHEEK = (245, 150, 150, 255)
SHIRT = (90, 160, 220, 255)
SHIRT_DARK = (60, 120, 190, 255)
GOLD = (250, 200, 70, 255)
RED = (225, 70, 60, 255)
RED_DARK = (180, 45, 45, 255)
CREAM = (250, 240, 215, 255)
WHITE = (255, 255, 255, 255)
WOOD = (200, 140, 80, 255)
HAIR = (140, 85, 40, 255)
MOUTH = (170, 60, 60, 255)
TONGUE = (240, 120, 120, 255)

RATE = 22050
EYES = ((-0.35, 1.15), (0.35, 1.15))


def _at(x, y):
    """Drummer units (his origin, y up) to pixels of his 320 x 440 frame (y down)."""
    return (x + 1.6) * 100, (2.2 - y) * 100


def _disc(x, y, rx, ry, color):
    cx, cy = _at(x, y)
    return ("ellipse", cx, cy, rx * 100, ry * 100, color)


def _line(x0, y0, x1, y1, width, color):
    a, b = _at(x0, y0)
    c, d = _at(x1, y1)
    return ("line", a, b, c, d, width, color)


def _poly(points, color):
    return ("poly", [_at(x, y) for x, y in points], color)


def body(picture):
    # Shirt with shoulders, arms reaching down to the drum, the sticks, the neck
    # and the round head; eyes open (the eyelids cover them until he wakes).
    painting(picture("drummer-body"), 320, 440, [
        {"shapes": [_poly([(-1.0, -2.2), (1.0, -2.2), (1.05, -0.1), (0.6, 0.25), (-0.6, 0.25), (-1.05, -0.1)],
                          SHIRT),
                    _line(-0.85, -0.05, -0.95, -1.05, 34, SHIRT_DARK), _line(0.85, -0.05, 0.95, -1.05, 34, SHIRT_DARK),
                    _line(-0.95, -1.05, -0.25, -1.55, 10, WOOD), _line(0.95, -1.05, 0.25, -1.55, 10, WOOD),
                    _disc(-0.25, -1.55, 0.08, 0.08, RED), _disc(0.25, -1.55, 0.08, 0.08, RED),
                    _disc(-0.95, -1.05, 0.17, 0.15, SKIN), _disc(0.95, -1.05, 0.17, 0.15, SKIN)]},
        {"shapes": [_line(-0.6, -0.9, 0.6, -0.9, 8, GOLD), _line(-0.3, 0.2, 0.3, -1.1, 7, GOLD),
                    _line(0.3, 0.2, -0.3, -1.1, 7, GOLD)], "outline": 0},
        {"shapes": [_disc(0, 0.25, 0.25, 0.2, SKIN_DARK)]},
        {"shapes": [_disc(-0.85, 1.05, 0.17, 0.2, SKIN), _disc(0.85, 1.05, 0.17, 0.2, SKIN),
                    _disc(0, 1.05, 0.85, 0.85, SKIN)]},
        {"shapes": [s for x, y in EYES for s in (_disc(x, y, 0.2, 0.22, WHITE),)], "outline": 2},
        {"shapes": [s for x, y in EYES for s in (_disc(x + 0.02, y - 0.02, 0.1, 0.11, (70, 50, 40, 255)),
                                                  _disc(x + 0.05, y + 0.03, 0.035, 0.035, WHITE))],
         "outline": 0},
    ])


def _skin_png(path, w, h, skin, ink):
    """A picture of skin with ink lines on it, antialiased by 4 x 4 samples a
    pixel. Its clear pixels keep the skin's colour, so that a filtered edge
    over the face blends skin into skin and leaves no dark seam."""
    cache = {}

    def pixel(x, y):
        n_skin = n_ink = 0
        for sy in range(4):
            for sx in range(4):
                px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                if ink(px, py):
                    n_ink += 1
                elif skin(px, py):
                    n_skin += 1
        n = n_skin + n_ink
        if not n:
            return SKIN[:3] + (0,)
        key = (n_skin, n_ink)
        if key not in cache:
            cache[key] = tuple((SKIN[c] * n_skin + INK[c] * n_ink) // n for c in range(3)) + (n * 255 // 16,)
        return cache[key]
    png(path, w, h, pixel)


def _near_curve(px, py, points, width):
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        if math.hypot(px - ax - t * dx, py - ay - t * dy) <= width / 2:
            return True
    return False


def lids(picture):
    # The upper lid: skin over the upper half of each eye, 130 x 48 pixels; its
    # edge (row 34, where the Sprite's pivot sits) carries the curve of a
    # closed eye with three lashes.
    centres = [65 + x * 100 for x, _ in EYES]
    curves = []
    for cx in centres:
        curves.append([(cx + 22 * math.cos(math.pi * i / 12), 31 + 5 * math.sin(math.pi * i / 12))
                       for i in range(13)])
        for a in (0.3, 0.5, 0.7):
            x, y = cx + 22 * math.cos(math.pi * a), 31 + 5 * math.sin(math.pi * a)
            curves.append([(x, y), (x + (x - cx) * 0.25, y + 7)])

    def top_skin(px, py):
        return py <= 34 and any(((px - cx) / 26) ** 2 + ((py - 34) / 34) ** 2 <= 1 for cx in centres)

    def top_ink(px, py):
        return any(_near_curve(px, py, c, 3.5) for c in curves)
    _skin_png(picture("drummer-eyelid-top"), 130, 48, top_skin, top_ink)

    # The lower lid: skin over the lower half of each eye (pivot on its top edge).
    def bottom_skin(px, py):
        return any(((px - cx) / 26) ** 2 + (py / 30) ** 2 <= 1 for cx in centres)
    _skin_png(picture("drummer-eyelid-bottom"), 130, 30, bottom_skin, lambda px, py: False)


def mouths(picture):
    # 1.4 x 0.5 units, with the cheeks, so that the lower lid slides under them.
    cheeks = [("ellipse", 22, 18, 13, 10, CHEEK), ("ellipse", 118, 18, 13, 10, CHEEK)]
    painting(picture("drummer-mouth-sleepy"), 140, 50, [
        {"shapes": cheeks, "outline": 0},
        {"shapes": [("ellipse", 70, 26, 9, 11, MOUTH)], "outline": 2},
    ])
    painting(picture("drummer-mouth-smile"), 140, 50, [
        {"shapes": cheeks, "outline": 0},
        {"shapes": [("ellipse", 70, 12, 30, 30, MOUTH, 12)], "outline": 3},
        {"shapes": [("ellipse", 70, 38, 14, 6, TONGUE)], "outline": 0},
    ])


def hat(picture):
    # A band drummer's cap: red with a gold band, a brim and a bobble; 2 x 0.8 units.
    painting(picture("drummer-hat"), 200, 80, [
        {"shapes": [("ellipse", 100, 10, 10, 9, GOLD),
                    ("poly", [(30, 62), (40, 18), (160, 18), (170, 62)], RED),
                    ("rect", 36, 40, 164, 52, GOLD),
                    ("ellipse", 100, 66, 86, 10, RED_DARK)]},
    ])


def drum(picture):
    # The big drum, 3 x 2 units: a red shell with gold rims and white cords, a cream head.
    cords = []
    for i in range(6):
        x0 = 30 + i * 48
        cords += [("line", x0, 70, x0 + 24, 170, 5, WHITE), ("line", x0 + 24, 170, x0 + 48, 70, 5, WHITE)]
    painting(picture("drummer-drum"), 300, 200, [
        {"shapes": [("rect", 20, 50, 280, 180, RED), ("ellipse", 150, 180, 130, 16, RED),
                    ("ellipse", 150, 50, 130, 26, CREAM)]},
        {"shapes": [s for s in cords if s[1] < 276 and s[3] < 276], "outline": 0},
        {"shapes": [("rect", 20, 62, 280, 72, GOLD), ("rect", 20, 170, 280, 180, GOLD)], "outline": 2},
        {"shapes": [("ellipse", 150, 50, 100, 16, (255, 250, 235, 255))], "outline": 0},
    ])


def tower(picture):
    # The tower's little drummer, 1.5 x 1.7 units: asleep (closed eyes, a "z")
    # until woken, then awake with a big smile.
    def small(name, awake):
        face = [("ellipse", 75, 55, 40, 40, SKIN)]
        if awake:
            eyes = [("ellipse", 60, 52, 8, 9, WHITE), ("ellipse", 90, 52, 8, 9, WHITE)]
            pupils = [("ellipse", 61, 53, 4, 5, INK), ("ellipse", 91, 53, 4, 5, INK)]
            mouth = [("ellipse", 75, 68, 14, 14, MOUTH, 68)]
            extra = []
        else:
            eyes = []
            pupils = arc(60, 48, 8, 150, 30, 3, INK, 8) + arc(90, 48, 8, 150, 30, 3, INK, 8)
            mouth = [("ellipse", 75, 74, 4, 5, MOUTH)]
            extra = [("line", 118, 14, 134, 14, 4, WHITE), ("line", 134, 14, 118, 30, 4, WHITE),
                     ("line", 118, 30, 134, 30, 4, WHITE)]
        painting(picture(name), 150, 170, [
            {"shapes": [("poly", [(40, 160), (110, 160), (115, 95), (35, 95)], SHIRT)]},
            {"shapes": face},
            {"shapes": [("poly", [(45, 30), (52, 8), (98, 8), (105, 30)], RED), ("rect", 46, 20, 104, 26, GOLD)]},
            {"shapes": eyes, "outline": 1},
            {"shapes": pupils + mouth + [("ellipse", 52, 66, 6, 4, CHEEK), ("ellipse", 98, 66, 6, 4, CHEEK)],
             "outline": 0},
            {"shapes": [("rect", 25, 118, 125, 165, RED), ("ellipse", 75, 118, 50, 10, CREAM),
                        ("rect", 25, 125, 125, 130, GOLD), ("line", 30, 100, 60, 114, 5, WOOD),
                        ("line", 120, 100, 90, 114, 5, WOOD)]},
            {"shapes": extra, "outline": 2},
        ])
    small("tower-drummer-sleepy", False)
    small("tower-drummer-awake", True)


def back(picture):
    # The little stage: a plum wall and warm boards.
    png(picture("drummer-back"), 1600, 900, sky_and_ground((120, 60, 100, 255), (215, 130, 130, 255),
                                                          (175, 120, 75, 255), 640))


def _write(path, samples, peak=14000):
    write_clipped(path, samples, RATE, peak)


def thump(seconds=0.45):
    """A drum: a sine sliding down from 150 to 55 Hz, dying away, with a short
    burst of seeded noise for the stick's hit at its start."""
    rng = random.Random(8)
    out = []
    phase = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        frequency = 55 + 95 * math.exp(-t * 18)
        phase += 2 * math.pi * frequency / RATE
        body = math.sin(phase) * math.exp(-t * 7) * min(1.0, t * 2000)
        hit = (rng.random() * 2 - 1) * 0.5 * math.exp(-t * 90)
        fade = min(1.0, (seconds - t) * 40)  # no click at the end
        out.append((body + hit) * fade)
    return out


def sounds(sound):
    _write(sound("drummer-thump"), thump())
    # The closing line, until it is spoken: a bright, waking "yay!".
    warble(sound("drummer-yay"), 0.9, 300, 1.9)


def make(picture, sound):
    sounds(sound)
    back(picture)
    body(picture)
    lids(picture)
    mouths(picture)
    hat(picture)
    drum(picture)
    tower(picture)
