"""The heap of wood shavings in the workshop, where a little wooden duck hides:
the heap (small on the workshop floor, big in its view), the rake that
rummages through it, the duck, and their sounds (a rustle loop, a grab click,
a happy chime)."""
import math
import random
import struct

from make_media import write_wav, blip, chime, figure, painting, sky_and_ground, png, lighter

SHAVING = (236, 196, 120, 255)
SHAVING_DARK = (206, 158, 86, 255)
SHAVING_LIGHT = (250, 226, 170, 255)
WOOD = (170, 110, 60, 255)
DUCK = (250, 214, 60, 255)
BEAK = (245, 140, 40, 255)
INK = (40, 30, 30, 255)


def curls(cx, cy, w, h, count, seed, size):
    """Little curled shavings strewn over an elliptic heap: each a pale ring
    with a darker heart, so the heap reads as a pile of curls."""
    rng = random.Random(seed)
    shapes = []
    for _ in range(count):
        a = rng.uniform(0, 2 * math.pi)
        r = math.sqrt(rng.uniform(0, 1))
        x, y = cx + math.cos(a) * r * w, cy + math.sin(a) * r * h * 0.8 - h * 0.05
        s = size * rng.uniform(0.7, 1.2)
        shapes.append(("ellipse", x, y, s * 1.4, s, SHAVING_LIGHT))
        shapes.append(("ellipse", x + s * 0.2, y, s * 0.6, s * 0.4, SHAVING_DARK))
    return shapes


def heap(path, w, h, seed):
    """A mound of shavings filling a w x h picture (bottom flat)."""
    body = [("ellipse", w / 2, h * 0.98, w * 0.48, h * 0.82, SHAVING, h * 0.98)]
    # Lumps along the top, so that it reads as a heap, not a dome.
    for t, r in ((0.22, 0.16), (0.38, 0.2), (0.56, 0.18), (0.74, 0.15)):
        x = w * t
        top = h * 0.98 - h * 0.82 * math.sqrt(max(0.0, 1 - ((x - w / 2) / (w * 0.48)) ** 2))
        body.append(("ellipse", x, top + h * r * 0.7, w * r * 0.5, h * r, SHAVING, h * 0.98))
    painting(path, w, h, [
        {"shapes": body, "outline": 4},
        {"shapes": curls(w / 2, h * 0.68, w * 0.36, h * 0.4, 40 if w > 400 else 14, seed, h * 0.05),
         "outline": 2, "ink": SHAVING_DARK},
    ])


def rake(path, digging):
    """A little red rake, its teeth down; digging, it tilts and shavings fly."""
    tilt = 0.35 if digging else 0.0
    def at(x, y):  # turn around the teeth's middle (60, 86)
        dx, dy = x - 60, y - 86
        return (60 + dx * math.cos(tilt) - dy * math.sin(tilt), 86 + dx * math.sin(tilt) + dy * math.cos(tilt))
    red, handle = (220, 70, 60, 255), (190, 130, 70, 255)
    shapes = [("line", *at(60, 8), *at(60, 70), 10, handle),
              ("poly", [at(28, 66), at(92, 66), at(92, 80), at(28, 80)], red)]
    for x in (32, 46, 60, 74, 88):
        shapes.append(("line", *at(x, 78), *at(x, 100), 6, red))
    if digging:
        shapes += [("ellipse", 18, 30, 8, 5, SHAVING_LIGHT), ("ellipse", 100, 22, 7, 5, SHAVING_LIGHT),
                   ("ellipse", 104, 48, 6, 4, SHAVING)]
    figure(path, 120, 120, shapes)


def duck(path):
    """A little wooden toy duck on wheels, friendly and yellow."""
    figure(path, 120, 110, [
        ("ellipse", 56, 66, 40, 24, DUCK),
        ("poly", [(16, 50), (30, 60), (20, 70)], DUCK),
        ("ellipse", 84, 38, 20, 20, DUCK),
        ("poly", [(100, 36), (118, 42), (100, 48)], BEAK),
        ("ellipse", 88, 32, 4, 5, INK),
        ("ellipse", 52, 62, 18, 10, lighter(DUCK, 30)),
        ("rect", 30, 88, 82, 92, WOOD),
        ("ellipse", 38, 96, 9, 9, (90, 150, 220, 255)),
        ("ellipse", 74, 96, 9, 9, (90, 150, 220, 255)),
    ])


def rustle(path, seconds=1.2, rate=8000):
    """Dry shavings stirred: soft filtered noise with little crackles, steady
    from start to end so that it loops without a seam."""
    rng = random.Random(11)
    count = int(seconds * rate)
    frames = bytearray()
    low = 0.0
    for i in range(count):
        low += (rng.uniform(-1, 1) - low) * 0.35
        crackle = rng.uniform(-1, 1) if rng.random() < 0.03 else 0.0
        swell = 0.75 + 0.25 * math.sin(2 * math.pi * 3 * i / count)
        frames += struct.pack("<h", int(6000 * swell * (low + 0.6 * crackle)))
    write_wav(path, frames, rate)


def make(picture, sound):
    # The workshop's heap on the floor, and the big one of the view.
    heap(picture("shavings-heap"), 240, 130, 3)
    heap(picture("shavings-big"), 1000, 460, 5)
    png(picture("shavings-back"), 1600, 900, sky_and_ground((150, 110, 80, 255), (190, 150, 110, 255),
                                                          (120, 90, 60, 255), 560))
    rake(picture("rake-out"), False)
    rake(picture("rake-in"), True)
    duck(picture("toy-duck"))
    # Authoring marks of the hiding spots (off in the game).
    figure(picture("shavings-spot"), 40, 40, [("ellipse", 20, 20, 16, 16, (120, 200, 120, 160))], outline=0)
    rustle(sound("shavings-rustle"))
    blip(sound("rake-grab"), 0.06, 1100, 0.8, noise=0.3)
    chime(sound("duck-found"), [523, 659, 784, 1047], 0.1)
