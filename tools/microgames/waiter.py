"""The waiter's media: the café room, the waiter holding his tray, the four
goods he offers (a cake, an apple, a cup of milk, a fish), the customer at
her table with a thought bubble, a round "again" button, the tower's little
café before and after the customer is served, and the sounds: one short sung
line per good (the cake's, the ordered one, the happiest), the customer's
order and a soft "oh" when the wrong good comes.

All pictures are at 100 pixels a unit; the tones are 22050 Hz mono, each
under a second."""
import math

from make_media import INK, lighter, painting, png, write_normalized

RATE = 22050

CAKE = (250, 200, 215, 255)
CREAM = (255, 248, 235, 255)
CHERRY = (225, 40, 60, 255)
APPLE = (120, 200, 70, 255)
LEAF = (60, 150, 60, 255)
STEM = (130, 85, 50, 255)
CUP = (120, 170, 235, 255)
MILK = (255, 255, 250, 255)
FISH = (250, 150, 60, 255)
FIN = (235, 110, 40, 255)
SKIN = (250, 205, 165, 255)
HAIR = (120, 70, 40, 255)
SHIRT = (255, 255, 255, 255)
VEST = (60, 60, 80, 255)
DRESS = (235, 110, 150, 255)
TRAY = (200, 205, 215, 255)
TABLE = (190, 120, 70, 255)
GREEN = (110, 200, 110, 255)


# ---- Pictures

def goods(picture):
    # Each good on a 130 x 130 canvas, standing on its lower edge.
    painting(picture("waiter-cake"), 130, 130, [
        {"shapes": [("rect", 18, 62, 112, 118, CAKE), ("ellipse", 65, 62, 47, 14, CREAM)]},
        {"shapes": [("rect", 18, 86, 112, 94, CREAM)], "outline": 0},
        {"shapes": [("ellipse", 30 + 14 * i, 70, 7, 9, CREAM) for i in range(6)], "outline": 0},
        {"shapes": [("ellipse", 65, 42, 12, 12, CHERRY), ("line", 65, 32, 76, 14, 3, LEAF)], "outline": 3},
        {"shapes": [("ellipse", 61, 38, 4, 3, (255, 190, 190, 255))], "outline": 0},
    ])
    painting(picture("waiter-apple"), 130, 130, [
        {"shapes": [("ellipse", 48, 78, 34, 38, APPLE), ("ellipse", 82, 78, 34, 38, APPLE)]},
        {"shapes": [("line", 65, 44, 70, 18, 5, STEM), ("ellipse", 88, 26, 16, 8, LEAF)], "outline": 3},
        {"shapes": [("ellipse", 42, 64, 9, 13, lighter(APPLE, 70))], "outline": 0},
    ])
    painting(picture("waiter-milk"), 130, 130, [
        {"shapes": [("poly", [(24, 30), (106, 30), (96, 120), (34, 120)], CUP),
                    ("ellipse", 65, 30, 41, 10, MILK)]},
        {"shapes": [("ellipse", 65, 30, 35, 7, MILK)], "outline": 2},
        {"shapes": [("ellipse", 65, 80, 16, 16, SHIRT)], "outline": 2},
        {"shapes": [("ellipse", 59, 76, 3, 4, INK), ("ellipse", 71, 76, 3, 4, INK),
                    ("line", 58, 87, 65, 91, 2, INK), ("line", 65, 91, 72, 87, 2, INK)], "outline": 0},
    ])
    painting(picture("waiter-fish"), 130, 130, [
        {"shapes": [("poly", [(92, 70), (124, 44), (118, 70), (124, 96)], FIN),
                    ("ellipse", 58, 70, 48, 30, FISH), ("poly", [(50, 42), (72, 30), (78, 46)], FIN)]},
        {"shapes": [("ellipse", 32, 62, 7, 7, SHIRT), ("ellipse", 31, 63, 3, 3, INK),
                    ("line", 14, 76, 24, 80, 2, INK)], "outline": 2},
        {"shapes": [("line", 60 + 12 * i, 52, 56 + 12 * i, 88, 3, FIN) for i in range(3)], "outline": 0},
    ])


def face(cx, cy, r, hair, smile=True):
    """A round face with eyes, cheeks and a smile, as shapes."""
    mouth = [("line", cx - r * 0.35, cy + r * 0.3, cx, cy + r * 0.48, 3, INK),
             ("line", cx, cy + r * 0.48, cx + r * 0.35, cy + r * 0.3, 3, INK)] if smile else \
        [("ellipse", cx, cy + r * 0.4, r * 0.14, r * 0.18, INK)]
    return [
        {"shapes": [("ellipse", cx, cy - r * 0.35, r * 1.02, r * 0.8, hair), ("ellipse", cx, cy, r, r, SKIN)]},
        {"shapes": [("ellipse", cx, cy - r * 0.7, r * 0.8, r * 0.35, hair)], "outline": 0},
        {"shapes": [("ellipse", cx - r * 0.38, cy - r * 0.05, r * 0.1, r * 0.14, INK),
                    ("ellipse", cx + r * 0.38, cy - r * 0.05, r * 0.1, r * 0.14, INK),
                    ("ellipse", cx - r * 0.6, cy + r * 0.28, r * 0.16, r * 0.1, (245, 150, 150, 255)),
                    ("ellipse", cx + r * 0.6, cy + r * 0.28, r * 0.16, r * 0.1, (245, 150, 150, 255))] + mouth,
         "outline": 0},
    ]


def people(picture):
    # The waiter (240 x 460): a white shirt and a dark vest, a bow tie, one
    # arm stretched out to the side where the tray is.
    painting(picture("waiter-man"), 240, 460, [
        {"shapes": [("rect", 80, 330, 110, 452, VEST), ("rect", 130, 330, 160, 452, VEST),
                    ("ellipse", 92, 452, 22, 8, INK), ("ellipse", 148, 452, 22, 8, INK)]},
        {"shapes": [("rect", 70, 150, 170, 340, SHIRT), ("line", 160, 175, 218, 232, 26, SHIRT),
                    ("line", 80, 175, 44, 300, 26, SHIRT)]},
        {"shapes": [("poly", [(70, 160), (105, 160), (120, 250), (135, 160), (170, 160), (170, 340), (70, 340)],
                     VEST)], "outline": 2},
        {"shapes": [("poly", [(100, 150), (120, 162), (140, 150), (140, 176), (120, 164), (100, 176)], CHERRY)],
         "outline": 2},
        {"shapes": [("ellipse", 44, 306, 16, 16, SKIN), ("ellipse", 222, 234, 15, 15, SKIN)], "outline": 2},
    ] + face(120, 92, 56, HAIR) + [
        {"shapes": [("rect", 116, 20, 124, 30, HAIR)], "outline": 0},
    ])
    # The tray (720 x 70): a wide silver tray the goods stand on.
    painting(picture("waiter-tray"), 720, 70, [
        {"shapes": [("ellipse", 360, 30, 350, 22, TRAY)]},
        {"shapes": [("ellipse", 360, 26, 320, 12, lighter(TRAY, 30))], "outline": 0},
    ])
    # The customer at her table (360 x 420): she sits behind it, hands on it.
    painting(picture("waiter-customer"), 360, 420, [
        {"shapes": [("rect", 110, 170, 250, 330, DRESS), ("ellipse", 180, 170, 70, 30, DRESS)]},
    ] + face(180, 100, 62, (230, 170, 60, 255)) + [
        {"shapes": [("ellipse", 118, 70, 14, 24, (230, 170, 60, 255)), ("ellipse", 242, 70, 14, 24, (230, 170, 60, 255))],
         "outline": 2},
        {"shapes": [("rect", 20, 300, 340, 330, TABLE), ("rect", 160, 330, 200, 410, lighter(TABLE, -30)),
                    ("rect", 110, 400, 250, 414, lighter(TABLE, -30))]},
        {"shapes": [("ellipse", 120, 300, 18, 12, SKIN), ("ellipse", 240, 300, 18, 12, SKIN),
                    ("ellipse", 300, 296, 30, 6, SHIRT)], "outline": 2},
    ])
    # Her thought bubble (300 x 260): a cloud with two small puffs towards her.
    painting(picture("waiter-bubble"), 300, 260, [
        {"shapes": [("ellipse", 150, 100, 130, 88, SHIRT), ("ellipse", 90, 70, 60, 50, SHIRT),
                    ("ellipse", 210, 70, 60, 50, SHIRT), ("ellipse", 150, 150, 90, 50, SHIRT),
                    ("ellipse", 230, 220, 20, 15, SHIRT), ("ellipse", 260, 246, 11, 9, SHIRT)]},
    ])
    # Play again: a round green button with a curled arrow.
    arrow = [("line", 65 + 30 * math.cos(math.radians(a)), 65 + 30 * math.sin(math.radians(a)),
              65 + 30 * math.cos(math.radians(a + 30)), 65 + 30 * math.sin(math.radians(a + 30)), 10, SHIRT)
             for a in range(-60, 210, 30)]
    painting(picture("waiter-again"), 130, 130, [
        {"shapes": [("ellipse", 65, 65, 60, 60, GREEN)]},
        {"shapes": arrow + [("poly", [(98, 22), (104, 58), (72, 44)], SHIRT)], "outline": 0},
    ])


def room(picture):
    """The café: striped warm wallpaper, a window with a little awning, a wooden floor."""
    def pixel(x, y):
        if y >= 640:
            board = (x // 200 + (y // 40) % 2) % 2
            return (175, 115, 70, 255) if board else (190, 128, 80, 255)
        if 600 <= y < 640:
            return (150, 90, 60, 255)
        if 160 <= x < 560 and 120 <= y < 400:
            if 170 <= x < 550 and 130 <= y < 390 and x not in range(355, 365):
                return (185, 225, 250, 255) if y < 300 else (150, 210, 140, 255)
            return (255, 250, 240, 255)
        if 140 <= x < 580 and 80 <= y < 120:
            return (230, 80, 80, 255) if (x // 40) % 2 else (255, 250, 240, 255)
        return (255, 225, 180, 255) if (x // 60) % 2 else (250, 210, 160, 255)
    png(picture("cafe-room-back"), 1600, 900, pixel)


def tower(picture):
    """The tower's café corner (220 x 200): a table under a small striped
    awning, the customer waiting with an empty plate, then with her cake."""
    def corner(path, served):
        cx, cy, r = 120, 78, 26
        plate = [("ellipse", 150, 134, 30, 7, SHIRT)]
        cake = [("rect", 136, 108, 164, 132, CAKE), ("ellipse", 150, 108, 14, 5, CREAM),
                ("ellipse", 150, 100, 5, 5, CHERRY)] if served else []
        mouth = [("line", cx - 10, cy + 8, cx, cy + 14, 3, INK), ("line", cx, cy + 14, cx + 10, cy + 8, 3, INK)] \
            if served else [("line", cx - 6, cy + 11, cx + 6, cy + 11, 3, INK)]
        painting(path, 220, 200, [
            {"shapes": [("rect", 16, 26, 24, 192, STEM), ("rect", 196, 26, 204, 192, STEM)]},
            {"shapes": [("poly", [(10, 30), (210, 30), (200, 4), (20, 4)], (230, 80, 80, 255))]},
            {"shapes": [("poly", [(30 + 40 * i, 30), (50 + 40 * i, 30), (54 + 40 * i, 4), (38 + 40 * i, 4)], SHIRT)
                        for i in range(5)], "outline": 0},
            {"shapes": [("rect", 96, 104, 144, 150, DRESS), ("ellipse", cx, cy - 8, 28, 22, (230, 170, 60, 255)),
                        ("ellipse", cx, cy, r, r, SKIN)]},
            {"shapes": [("ellipse", cx - 9, cy - 2, 3, 4, INK), ("ellipse", cx + 9, cy - 2, 3, 4, INK)] + mouth,
             "outline": 0},
            {"shapes": [("rect", 50, 144, 200, 156, TABLE), ("rect", 116, 156, 134, 194, lighter(TABLE, -30))]},
            {"shapes": plate + cake, "outline": 2},
        ] + ([{"shapes": [("poly", [(180, 60), (186, 72), (198, 74), (188, 82), (192, 94), (180, 87), (168, 94),
                                     (172, 82), (162, 74), (174, 72)], (255, 220, 60, 255))], "outline": 2}]
             if served else []))
    corner(picture("tower-cafe-waiting"), False)
    corner(picture("tower-cafe-served"), True)


# ---- Sounds

def _note(f, t, harmonics):
    return sum(w * math.sin(2 * math.pi * f * m * t) for m, w in harmonics)


def sing(path, notes, harmonics=((1, 1.0), (2, 0.35), (3, 0.12)), decay=5.0, vibrato=0.0, peak=12000):
    """Notes (Hz, start, length in seconds, glide factor) with a gentle attack
    and an exponential decay, faded out at each note's end so nothing clicks."""
    seconds = max(s + n for _, s, n, _ in notes) + 0.05
    out = [0.0] * int(seconds * RATE)
    for f, start, length, glide in notes:
        phase = [0.0] * len(harmonics)
        first = int(start * RATE)
        count = int(length * RATE)
        for i in range(count):
            t = i / RATE
            u = i / count
            freq = f * (1 + (glide - 1) * u) * (1 + vibrato * math.sin(2 * math.pi * 5.5 * t))
            env = min(1.0, t / 0.015) * math.exp(-t * decay) * min(1.0, (1 - u) * 12)
            s = 0.0
            for k, (m, w) in enumerate(harmonics):
                phase[k] += 2 * math.pi * freq * m / RATE
                s += w * math.sin(phase[k])
            out[first + i] += env * s
    write_normalized(path, out, RATE, peak)


def sounds(sound):
    C5, E5, G5, A5, C6 = 523.25, 659.25, 783.99, 880.0, 1046.5
    bell = ((1, 1.0), (2, 0.4), (3, 0.18), (4.2, 0.06))
    soft = ((1, 1.0), (2, 0.2), (3, 0.05))
    # The cake, the ordered good: a bright rising major arpeggio, topped by a trill.
    sing(sound("waiter-say-cake"), [(C5, 0.0, 0.2, 1), (E5, 0.12, 0.2, 1), (G5, 0.24, 0.2, 1),
                                    (C6, 0.36, 0.3, 1), (A5, 0.52, 0.12, 1), (C6, 0.6, 0.35, 1)], bell, 4.0)
    # The others: each its own short sung syllable, gliding down a little ("oh?").
    sing(sound("waiter-say-apple"), [(440, 0.0, 0.22, 1.0), (392, 0.2, 0.35, 0.9)], soft, 3.0, 0.02)
    sing(sound("waiter-say-milk"), [(349, 0.0, 0.5, 0.85)], ((1, 1.0), (2, 0.5), (3, 0.25), (5, 0.08)), 2.5, 0.03)
    sing(sound("waiter-say-fish"), [(330, 0.0, 0.14, 1.1), (330, 0.16, 0.14, 1.1), (262, 0.32, 0.35, 0.9)],
         ((1, 1.0), (1.5, 0.2), (2, 0.3)), 3.5, 0.02)
    # The customer's order on entering: the cake's tune, softer and slower, as a question.
    sing(sound("waiter-order"), [(C5, 0.0, 0.25, 1), (E5, 0.18, 0.25, 1), (G5, 0.36, 0.45, 1.06)],
         soft, 2.5, 0.025, peak=10000)


def make(picture, sound):
    goods(picture)
    people(picture)
    room(picture)
    tower(picture)
    sounds(sound)
