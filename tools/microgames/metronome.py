"""The metronome's media: a big wooden metronome (body, rod, sliding weight), the
slider under it with a snail at the slow end and a hare at the fast end, a toy
drum that plays the loop, the workshop's little metronome on its shelf, and the
drums, the tick, the one-bar drum loop and the closing line."""
import math

from make_media import INK, figure, painting, png, sky_and_ground, warble, write_clipped

WOOD = (190, 120, 60, 255)
WOOD_DARK = (140, 85, 40, 255)
WOOD_LIGHT = (235, 190, 130, 255)
BRASS = (240, 195, 70, 255)
RED = (225, 70, 60, 255)
BLUE = (80, 150, 230, 255)
GREEN = (110, 180, 90, 255)
CREAM = (250, 240, 215, 255)

RATE = 8000
BAR = 2.0  # four beats of 0.5 s


def _drum(seconds, pitch, glide, noise, decay, seed):
    """One drum hit as samples (-1..1): a falling tone with seeded noise."""
    count = int(seconds * RATE)
    state = seed
    phase = 0.0
    out = []
    for i in range(count):
        t = i / RATE
        phase += 2 * math.pi * pitch * (1 + (glide - 1) * i / count) / RATE
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        grain = state / 0x3FFFFFFF - 1
        envelope = min(1.0, t * 800) * math.exp(-t * decay)
        out.append(envelope * ((1 - noise) * math.sin(phase) + noise * grain))
    return out


def _write(path, samples, volume=11000):
    write_clipped(path, samples, RATE, volume)


def sounds(sound):
    kick = _drum(0.3, 110, 0.4, 0.05, 14, 5)
    snare = _drum(0.22, 220, 0.8, 0.7, 18, 9)
    tom = _drum(0.28, 170, 0.7, 0.15, 12, 13)
    click = _drum(0.04, 1800, 1.0, 0.3, 90, 17)
    _write(sound("metronome-kick"), kick)
    _write(sound("metronome-snare"), snare)
    _write(sound("metronome-tom"), tom)
    _write(sound("metronome-click"), click, 9000)
    # The bar as one clip, exactly four beats long: kick, snare, kick, tom, snare;
    # tails past the end come back in at the start, so the loop has no seam.
    count = int(BAR * RATE)
    bar = [0.0] * count
    for hit, beat in ((kick, 0), (snare, 1), (kick, 2), (tom, 2.5), (snare, 3)):
        first = int(beat * 0.5 * RATE)
        for i, v in enumerate(hit):
            bar[(first + i) % count] += v
    _write(sound("metronome-loop"), bar)
    # The closing line, until it is spoken: a happy rising syllable.
    warble(sound("metronome-yay"), 0.8, 380, 1.7)


def pictures(picture):
    # The room: a warm wall and a wooden floor.
    png(picture("metronome-back"), 1600, 900, sky_and_ground((245, 220, 175, 255), (250, 235, 200, 255),
                                                            (170, 115, 70, 255), 660))
    # The body: a wooden pyramid with a cream face and tempo marks, 2.8 x 3.8 units;
    # its base sits at the bottom of the picture.
    marks = []
    for i in range(9):
        y = 90 + i * 26
        marks.append(("line", 120, y, 160, y, 5 if i % 2 else 8, WOOD_DARK))
    painting(picture("metronome-body"), 280, 380, [
        {"shapes": [("poly", [(70, 20), (210, 20), (270, 360), (10, 360)], WOOD),
                    ("rect", 0, 340, 280, 378, WOOD_DARK)]},
        {"shapes": [("poly", [(100, 60), (180, 60), (215, 320), (65, 320)], CREAM)] + marks, "outline": 2},
        {"shapes": [("ellipse", 140, 330, 14, 14, BRASS)], "outline": 2},
    ])
    # The rod, pivot at its bottom (see the Sprite asset): 0.2 x 3 units.
    painting(picture("metronome-rod"), 30, 300, [
        {"shapes": [("line", 15, 14, 15, 290, 10, (120, 120, 130, 255)),
                    ("ellipse", 15, 14, 10, 10, BRASS)]},
    ])
    # The sliding weight: a brass block with a shine.
    painting(picture("metronome-weight"), 80, 60, [
        {"shapes": [("poly", [(18, 6), (62, 6), (74, 54), (6, 54)], BRASS)]},
        {"shapes": [("rect", 20, 14, 28, 44, (255, 240, 170, 255))], "outline": 0},
    ])
    # The slider's rail: 5 units with round end stops (a snail: slow, a hare: fast).
    painting(picture("metronome-rail"), 500, 60, [
        {"shapes": [("line", 30, 30, 470, 30, 22, WOOD_DARK)]},
        {"shapes": [("ellipse", 50 + i * 50, 30, 4, 4, WOOD_LIGHT) for i in range(9)], "outline": 0},
    ])
    painting(picture("metronome-slow"), 100, 100, [
        {"shapes": [("ellipse", 50, 50, 46, 46, BLUE)]},
        {"shapes": [("ellipse", 58, 44, 22, 22, (240, 200, 120, 255)), ("ellipse", 58, 44, 10, 10, (200, 150, 80, 255)),
                    ("ellipse", 46, 68, 32, 10, GREEN), ("line", 22, 62, 16, 46, 4, GREEN)], "outline": 2},
    ])
    painting(picture("metronome-fast"), 100, 100, [
        {"shapes": [("ellipse", 50, 50, 46, 46, RED)]},
        {"shapes": [("ellipse", 52, 60, 24, 16, CREAM), ("ellipse", 70, 46, 11, 10, CREAM),
                    ("line", 66, 38, 62, 14, 7, CREAM), ("line", 74, 38, 78, 14, 7, CREAM)], "outline": 2},
        {"shapes": [("ellipse", 73, 45, 2, 2, INK)], "outline": 0},
    ])
    # The knob the player drags: 0.8 units, a friendly face to grab.
    painting(picture("metronome-knob"), 90, 90, [
        {"shapes": [("ellipse", 45, 45, 40, 40, (250, 200, 80, 255))]},
        {"shapes": [("ellipse", 33, 40, 5, 6, INK), ("ellipse", 57, 40, 5, 6, INK),
                    ("ellipse", 45, 60, 12, 5, (200, 90, 70, 255))], "outline": 0},
    ])
    # The toy drum that plays the loop, with its two sticks.
    painting(picture("metronome-drum"), 200, 200, [
        {"shapes": [("line", 40, 30, 96, 96, 9, WOOD_LIGHT), ("line", 160, 30, 104, 96, 9, WOOD_LIGHT),
                    ("ellipse", 40, 30, 10, 10, RED), ("ellipse", 160, 30, 10, 10, RED)]},
        {"shapes": [("rect", 30, 100, 170, 180, RED), ("ellipse", 100, 180, 70, 16, RED),
                    ("ellipse", 100, 100, 70, 18, CREAM)]},
        {"shapes": [("line", 34 + i * 28, 112, 48 + i * 28, 176, 4, BRASS) for i in range(5)], "outline": 0},
    ])
    # The workshop's metronome on its shelf: 1.6 x 2 units.
    painting(picture("workshop-metronome"), 160, 200, [
        {"shapes": [("rect", 4, 170, 156, 190, WOOD_DARK)]},
        {"shapes": [("poly", [(55, 20), (105, 20), (130, 168), (30, 168)], WOOD)]},
        {"shapes": [("poly", [(66, 40), (94, 40), (108, 150), (52, 150)], CREAM),
                    ("line", 80, 150, 100, 40, 5, (120, 120, 130, 255)),
                    ("poly", [(88, 80), (104, 80), (102, 96), (86, 96)], BRASS)], "outline": 2},
    ])


def make(picture, sound):
    sounds(sound)
    pictures(picture)
