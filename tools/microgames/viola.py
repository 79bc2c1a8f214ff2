"""The viola's media: a music room, a big friendly viola standing upright with
its four coloured strings (C red, G orange, D green, A blue), a music stand
whose notes wear the colour of the string that plays them (pale while out, bright
and smiling when lit), the tower's viola on its wall hook before and after it
was played, the plucked strings at their real pitches and the closing line."""
import math

from make_media import INK, painting, png, sky_and_ground, warble, write_normalized

WOOD = (200, 115, 50, 255)
WOOD_DARK = (130, 70, 35, 255)
WOOD_LIGHT = (235, 170, 100, 255)
EBONY = (60, 45, 45, 255)
CREAM = (252, 244, 222, 255)
GOLD = (245, 200, 70, 255)

# The strings, lowest first: name, frequency (Hz), colour, line width (px).
STRINGS = (
    ("c3", 130.81, (225, 70, 60, 255), 12),
    ("g3", 196.00, (245, 160, 30, 255), 11),
    ("d4", 293.66, (80, 170, 70, 255), 10),
    ("a4", 440.00, (60, 130, 225, 255), 9),
)

RATE = 22050
PLUCK_SECONDS = 1.6


def _pale(color, amount=0.6):
    return tuple(int(c + (255 - c) * amount) for c in color[:3]) + (255,)


# ---- sounds

def pluck(frequency, seconds=PLUCK_SECONDS, seed=1):
    """A plucked string by Karplus-Strong: a burst of soft noise circulating in a
    delay line one period long, averaged on every trip (which dulls it as a real
    string dulls), with a first-order all-pass for the fraction of a sample, so
    that the pitch is exact. Rings down to about -40 dB over 1.4 s."""
    period = RATE / frequency
    n = int(period - 0.5)
    delta = period - n - 0.5
    c = (1 - delta) / (1 + delta)
    loss = 0.01 ** (1 / (frequency * 1.4))
    state = seed
    line = []
    soft = 0.0
    for _ in range(n):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        soft += 0.5 * ((state / 0x3FFFFFFF - 1) - soft)  # a softer pluck than white noise
        line.append(soft)
    mean = sum(line) / n
    line = [v - mean for v in line]
    out = []
    previous = 0.0
    ap_in = ap_out = 0.0
    count = int(seconds * RATE)
    for i in range(count):
        k = i % n
        s = line[k]
        averaged = loss * 0.5 * (s + previous)
        previous = s
        ap_out = c * averaged + ap_in - c * ap_out
        ap_in = averaged
        line[k] = ap_out
        t = i / RATE
        envelope = min(1.0, t * 500) * min(1.0, (seconds - t) / 0.2)
        out.append(s * envelope)
    return out


def _write(path, samples, peak=14000):
    write_normalized(path, samples, RATE, peak)


def sounds(sound):
    for k, (name, frequency, _color, _width) in enumerate(STRINGS):
        _write(sound("viola-" + name), pluck(frequency, seed=11 + 7 * k))
    # The closing line, until it is spoken: a bright rising syllable.
    warble(sound("viola-yay"), 0.9, 392, 1.5)


# ---- pictures

def _viola(w, h, ox, oy, k, strings=False):
    """The viola's shapes, `k` pixels a unit, its centre line at x = ox, its
    lowest point at y = oy (pixels, y down). A toy viola: its neck is as wide
    as the four strings, one finger apart."""
    u = lambda v: v * k
    cx = ox
    y = lambda up: oy - u(up)  # a height above the bottom
    peg = (120, 60, 30, 255)
    layers = [
        # The body: lower and upper bouts about a narrower waist.
        {"shapes": [("ellipse", cx, y(1.5), u(2.1), u(1.5), WOOD),
                    ("ellipse", cx, y(4.1), u(1.8), u(1.2), WOOD),
                    ("rect", cx - u(1.5), y(3.6), cx + u(1.5), y(2.2), WOOD)]},
        # A warm shine, the f-holes with their round ends.
        {"shapes": [("ellipse", cx - u(1.2), y(1.1), u(0.35), u(0.55), WOOD_LIGHT),
                    ("ellipse", cx + u(1.05), y(4.5), u(0.3), u(0.4), WOOD_LIGHT)], "outline": 0},
        {"shapes": [("line", cx - u(1.75), y(2.5), cx - u(1.65), y(1.2), u(0.12), WOOD_DARK),
                    ("line", cx + u(1.75), y(2.5), cx + u(1.65), y(1.2), u(0.12), WOOD_DARK),
                    ("ellipse", cx - u(1.75), y(2.55), u(0.1), u(0.1), WOOD_DARK),
                    ("ellipse", cx - u(1.65), y(1.15), u(0.1), u(0.1), WOOD_DARK),
                    ("ellipse", cx + u(1.75), y(2.55), u(0.1), u(0.1), WOOD_DARK),
                    ("ellipse", cx + u(1.65), y(1.15), u(0.1), u(0.1), WOOD_DARK)], "outline": 0},
        # The pegs, the neck and the curled scroll.
        {"shapes": [("line", cx - u(1.1), y(6.5) + i * u(0.5), cx - u(1.6), y(6.5) + i * u(0.5), u(0.22), peg)
                    for i in range(2)] +
                   [("line", cx + u(1.1), y(6.5) + i * u(0.5), cx + u(1.6), y(6.5) + i * u(0.5), u(0.22), peg)
                    for i in range(2)]},
        {"shapes": [("rect", cx - u(1.15), y(7.5), cx + u(1.15), y(5.0), WOOD_DARK),
                    ("ellipse", cx, y(7.8), u(0.7), u(0.5), WOOD_DARK)]},
        {"shapes": [("ellipse", cx, y(7.8), u(0.42), u(0.3), WOOD),
                    ("ellipse", cx, y(7.8), u(0.18), u(0.13), WOOD_DARK)], "outline": 0},
        # The fingerboard over the neck, the bridge and the tailpiece.
        {"shapes": [("poly", [(cx - u(1.3), y(7.25)), (cx + u(1.3), y(7.25)),
                              (cx + u(1.4), y(4.0)), (cx - u(1.4), y(4.0))], EBONY)]},
        {"shapes": [("rect", cx - u(1.5), y(2.1), cx + u(1.5), y(1.9), CREAM)]},
        {"shapes": [("poly", [(cx - u(1.35), y(1.45)), (cx + u(1.35), y(1.45)),
                              (cx + u(0.5), y(0.3)), (cx - u(0.5), y(0.3))], EBONY)]},
    ]
    if strings:  # the small pictures draw their strings in; the view's are objects of their own
        layers.append({"shapes": [("line", cx + u(-1.05 + 0.7 * i), y(7.2), cx + u(-1.05 + 0.7 * i), y(0.6),
                                   max(2, u(0.08)), color)
                                  for i, (_n, _f, color, _w) in enumerate(STRINGS)], "outline": 0})
    return layers


def _note(color, lit):
    """A note head with its stem: pale and sleepy while out, bright and smiling when lit."""
    fill = color if lit else _pale(color)
    shapes = [("line", 76, 18, 76, 96, 8, INK if lit else _pale(INK, 0.5)),
              ("ellipse", 52, 100, 30, 23, fill)]
    layers = [{"shapes": shapes, "outline": 3 if lit else 2, "ink": INK if lit else _pale(color, 0.1)}]
    if lit:
        layers.append({"shapes": [("ellipse", 42, 96, 4, 5, INK), ("ellipse", 62, 96, 4, 5, INK),
                                  ("ellipse", 52, 110, 9, 4, (150, 40, 40, 255)),
                                  ("ellipse", 40, 88, 7, 4, _pale(color, 0.5))], "outline": 0})
        layers.append({"shapes": [("line", 76, 18, 98, 34, 7, color), ("line", 98, 34, 98, 50, 6, color)],
                       "outline": 2})
    else:
        layers.append({"shapes": [("line", 37, 98, 47, 98, 3, _pale(INK, 0.4)),
                                  ("line", 57, 98, 67, 98, 3, _pale(INK, 0.4))], "outline": 0})
    return layers


def _sparkle(x, y, r, color):
    return [("line", x - r, y, x + r, y, r * 0.35, color), ("line", x, y - r, x, y + r, r * 0.35, color)]


def pictures(picture):
    # The music room: a warm wall with a wooden floor (the floor line at y = -1.9).
    png(picture("viola-back"), 1600, 900, sky_and_ground((250, 215, 170, 255), (252, 232, 200, 255),
                                                        (175, 110, 65, 255), 640))
    # The viola, 4.4 x 8.4 units: the body's bottom 0.1 units above the
    # picture's bottom edge, its centre line in the middle.
    painting(picture("viola-body"), 440, 840, _viola(440, 840, 220, 830, 100))
    # The strings the player plucks: 6.6 units long, thick to thin.
    for name, _f, color, width in STRINGS:
        painting(picture("viola-string-" + name), 30, 660, [
            {"shapes": [("line", 15, 8, 15, 652, width, color)], "outline": 2},
            {"shapes": [("line", 13, 12, 13, 648, 2, _pale(color, 0.5))], "outline": 0},
        ])
    # The music stand: a cream sheet with five lines on a pole, 6.2 x 6 units.
    lines = [("line", 30, 70 + i * 36, 590, 70 + i * 36, 4, (190, 170, 150, 255)) for i in range(5)]
    painting(picture("viola-stand"), 620, 600, [
        {"shapes": [("line", 310, 280, 310, 560, 18, (120, 120, 130, 255)),
                    ("line", 310, 560, 200, 592, 14, (120, 120, 130, 255)),
                    ("line", 310, 560, 420, 592, 14, (120, 120, 130, 255))]},
        {"shapes": [("rect", 8, 8, 612, 292, CREAM)]},
        {"shapes": lines, "outline": 0},
    ])
    # The notes: 1.1 x 1.3 units, in the colour of their string.
    for name, _f, color, _w in STRINGS:
        painting(picture("viola-note-" + name + "-off"), 110, 130, _note(color, False))
        painting(picture("viola-note-" + name + "-on"), 110, 130, _note(color, True))
    # The tower's viola on its hook, 1.6 x 2.4 units; played, notes fly from it.
    def tower(played):
        layers = [{"shapes": [("line", 80, 6, 80, 22, 6, (120, 120, 130, 255)),
                              ("ellipse", 80, 8, 7, 7, GOLD)]}]
        layers += _viola(160, 240, 80, 234, 26, strings=True)
        if played:
            for (x, y), (_n, _f, color, _w) in zip(((22, 40), (138, 30), (18, 110), (142, 100)), STRINGS):
                layers.append({"shapes": [("line", x + 7, y - 20, x + 7, y, 4, INK), ("ellipse", x, y, 9, 7, color)],
                               "outline": 2})
            layers.append({"shapes": _sparkle(120, 62, 9, GOLD) + _sparkle(40, 70, 7, GOLD), "outline": 0})
        return layers
    painting(picture("tower-viola"), 160, 240, tower(False))
    painting(picture("tower-viola-played"), 160, 240, tower(True))


def make(picture, sound):
    sounds(sound)
    pictures(picture)
