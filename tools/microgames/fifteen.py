"""The sliding puzzle's media: the picture it cuts into tiles (a smiling sun
over a little house), the badge behind each tile's number, the wooden frame
around the puzzle, the framed picture on the workshop wall (jumbled until the
puzzle is solved, then whole), and its slide, solved and cheer sounds."""
import math
import os
import struct
import tempfile
import zlib

from make_media import CHEEK, INK, _scaled, arc, blip, chime, lighter, mix, painting, png, warble

SKY_TOP, SKY_LOW = (110, 185, 245, 255), (200, 232, 252, 255)
SUN, RAYS, SUN_INK = (255, 215, 70, 255), (255, 180, 60, 255), (225, 135, 40, 255)
GRASS, GRASS_FAR, GRASS_INK = (120, 195, 80, 255), (160, 210, 110, 255), (70, 120, 50, 255)
WALL, ROOF, DOOR = (250, 235, 200, 255), (220, 75, 65, 255), (120, 80, 200, 255)
WINDOW, WOOD, TRUNK = (150, 210, 245, 255), (175, 115, 60, 255), (140, 95, 55, 255)
LEAF, WHITE = (80, 165, 75, 255), (255, 255, 255, 255)
PETALS = ((250, 120, 150, 255), (255, 220, 80, 255), (255, 255, 255, 255), (190, 140, 240, 255))


def picture_layers():
    """The picture on a 600 x 600 canvas, y down. Each of its nine cells holds
    something of its own (sun, cloud, roof, chimney, door, tree, flowers), so a
    child can tell the tiles apart by what they show."""
    rays = []
    for i in range(12):
        a = i * math.pi / 6
        rays.append(("poly", [(470 + 105 * math.cos(a), 120 + 105 * math.sin(a)),
                              (470 + 62 * math.cos(a + 0.24), 120 + 62 * math.sin(a + 0.24)),
                              (470 + 62 * math.cos(a - 0.24), 120 + 62 * math.sin(a - 0.24))], RAYS))
    face = [("ellipse", 448, 108, 7, 10, INK), ("ellipse", 492, 108, 7, 10, INK),
            ("ellipse", 434, 132, 10, 6, CHEEK), ("ellipse", 506, 132, 10, 6, CHEEK)] + arc(470, 122, 24, 25, 155, 7, INK, 10)
    cloud = [("ellipse", 90, 110, 55, 36, WHITE), ("ellipse", 145, 88, 55, 46, WHITE),
             ("ellipse", 195, 112, 45, 32, WHITE), ("rect", 70, 112, 225, 140, WHITE)]
    birds = arc(300, 70, 16, 200, 340, 5, INK, 6) + arc(330, 70, 16, 200, 340, 5, INK, 6)
    hills = [("ellipse", 130, 470, 260, 120, GRASS_FAR), ("ellipse", 480, 480, 260, 110, GRASS_FAR),
             ("ellipse", 300, 640, 420, 230, GRASS)]
    house = [("rect", 330, 232, 362, 300, (170, 90, 70, 255)),                     # chimney
             ("poly", [(180, 320), (300, 205), (420, 320)], ROOF),
             ("rect", 200, 318, 400, 470, WALL),
             ("rect", 272, 372, 328, 470, DOOR), ("ellipse", 316, 424, 5, 5, SUN),
             ("rect", 218, 340, 260, 384, WINDOW), ("rect", 340, 340, 382, 384, WINDOW),
             ("line", 239, 340, 239, 384, 5, WHITE), ("line", 361, 340, 361, 384, 5, WHITE)]
    smoke = [("ellipse", 352, 205, 14, 11, WHITE), ("ellipse", 368, 180, 17, 13, WHITE), ("ellipse", 390, 150, 20, 15, WHITE)]
    tree = [("rect", 82, 360, 106, 480, TRUNK), ("ellipse", 94, 330, 62, 70, LEAF),
            ("ellipse", 74, 305, 20, 15, lighter(LEAF, 40)),
            ("ellipse", 70, 350, 9, 9, ROOF), ("ellipse", 118, 320, 9, 9, ROOF), ("ellipse", 104, 368, 9, 9, ROOF)]
    path = [("poly", [(272, 470), (328, 470), (360, 600), (240, 600)], (240, 215, 160, 255))]
    flowers = []
    for i, (x, y) in enumerate(((60, 540), (130, 575), (200, 530), (430, 535), (500, 575), (560, 525), (470, 500))):
        color = PETALS[i % 4]
        flowers += [("line", x, y + 8, x, y + 36, 5, LEAF)]
        flowers += [("ellipse", x + 11 * math.cos(a * math.pi / 2.5), y + 11 * math.sin(a * math.pi / 2.5), 9, 9, color)
                    for a in range(5)] + [("ellipse", x, y, 7, 7, (250, 170, 40, 255))]
    return [
        {"shapes": rays, "ink": SUN_INK},
        {"shapes": [("ellipse", 470, 120, 58, 58, SUN)], "ink": SUN_INK, "outline": 4},
        {"shapes": face, "outline": 0},
        {"shapes": cloud, "ink": (160, 190, 215, 255)},
        {"shapes": birds, "outline": 0},
        {"shapes": hills, "ink": GRASS_INK},
        {"shapes": smoke, "ink": (170, 190, 210, 255), "outline": 2},
        {"shapes": path, "ink": (190, 160, 110, 255)},
        {"shapes": house, "ink": INK, "outline": 4},
        {"shapes": tree, "ink": GRASS_INK},
        {"shapes": flowers, "outline": 2},
    ]


def sky(size):
    return lambda y: mix(SKY_TOP, SKY_LOW, min(1.0, y / (size * 0.7)))


def scaled_layers(layers, k, dx=0.0, dy=0.0):
    out = []
    for layer in layers:
        copy = dict(layer)
        copy["shapes"] = _scaled(layer["shapes"], k, dx, dy)
        if "outline" in layer:
            copy["outline"] = max(1, round(layer["outline"] * k)) if layer["outline"] else 0
        else:
            copy["outline"] = max(1, round(3 * k))
        out.append(copy)
    return out


def read_png(path):
    """The RGBA pixels of a PNG that make_media.png wrote (8-bit RGBA, filter 0 on every row)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4 + 1
    return width, height, [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


def framed(path, inner, size, border, cells=None):
    """The picture (pixel rows of `inner` x `inner`) in a wooden frame of
    `border` pixels; with `cells` (the value shown in each cell, None for a
    dark gap) the picture is shown cut up and jumbled."""
    width, height, rows = inner
    third = width // 3
    wood, wood_dark, wood_light = WOOD, lighter(WOOD, -60), lighter(WOOD, 35)

    def pixel(x, y):
        if x < 3 or y < 3 or x >= size - 3 or y >= size - 3:
            return INK
        if x < border or y < border or x >= size - border or y >= size - border:
            edge = min(x, y, size - 1 - x, size - 1 - y)
            if edge >= border - 4:
                return wood_dark
            return wood_light if (x + 2 * y) % 23 < 3 else wood
        px, py = x - border, y - border
        if cells is not None:
            cx, cy = min(2, px // third), min(2, py // third)
            value = cells[cy * 3 + cx]
            if px % third < 2 or py % third < 2:
                return wood_dark  # the cuts between the pieces
            if value is None:
                return (70, 60, 70, 255)
            px, py = (value % 3) * third + px % third, (value // 3) * third + py % third
        o = px * 4
        return tuple(rows[min(height - 1, py)][o:o + 4])
    png(path, size, size, pixel)


def make(picture, sound):
    # The puzzle's picture: 600 x 600 pixels, shown 6 units square.
    painting(picture("fifteen-picture"), 600, 600, picture_layers(), sky=sky(600))
    # The wooden frame around the puzzle in its view, 6.6 units square.
    size, border = 660, 30
    wood_dark, wood_light = lighter(WOOD, -60), lighter(WOOD, 35)

    def frame(x, y):
        edge = min(x, y, size - 1 - x, size - 1 - y)
        if edge < 4:
            return INK
        if edge < border:
            return wood_dark if edge >= border - 4 else (wood_light if (x + 2 * y) % 29 < 4 else WOOD)
        return (70, 60, 70, 255)  # behind the tiles: the empty cell shows this
    png(picture("fifteen-frame"), size, size, frame)
    # The round badge behind each tile's number.
    painting(picture("fifteen-badge"), 56, 56, [
        {"shapes": [("ellipse", 28, 28, 24, 24, (255, 250, 235, 255))], "ink": (225, 135, 40, 255), "outline": 3}])
    # The picture on the workshop wall: a small copy of the puzzle's picture,
    # jumbled with a gap until the puzzle is solved, then whole.
    small = 150
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "small.png")
        painting(path, small, small, scaled_layers(picture_layers(), small / 600), sky=sky(small))
        inner = read_png(path)
    framed(picture("fifteen-wall-jumbled"), inner, 190, 20, cells=[3, 0, 2, 7, 1, 5, 6, 4, None])
    framed(picture("fifteen-wall-whole"), inner, 190, 20)
    # Sounds: a soft wooden slide, a rising chime when solved, a happy cheer.
    blip(sound("fifteen-slide"), 0.18, 260, 0.8, noise=0.35, volume=7000, seed=11)
    chime(sound("fifteen-solved"), [523, 659, 784, 1047, 1319], 0.11)
    voices = os.path.normpath(os.path.join(os.path.dirname(sound("x")), "..", "voices"))
    warble(os.path.join(voices, "fifteen-hooray.wav"), 0.8, 330, 1.9)
