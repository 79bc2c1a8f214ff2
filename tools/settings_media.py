"""The settings menu's pictures: the menu button's open and close icons, the
avatar with and without a logged-in player, the forms' card, the input fields'
and the buttons' backgrounds.

The icons and avatars are white (and greys) on clear: the menu tints them with
its foreground colours, white on the home screen and black on the open menu.
The card, fields and buttons are white too, tinted by their images' colours."""
from make_media import arc, painting

WHITE = (255, 255, 255, 255)
GREY = (150, 150, 150, 255)
EDGE = (205, 210, 215, 255)


def _rounded(x0, y0, x1, y1, r, color):
    """A rectangle with round corners of radius r as shapes."""
    return [("rect", x0 + r, y0, x1 - r, y1, color), ("rect", x0, y0 + r, x1, y1 - r, color),
            ("ellipse", x0 + r, y0 + r, r, r, color), ("ellipse", x1 - r, y0 + r, r, r, color),
            ("ellipse", x0 + r, y1 - r, r, r, color), ("ellipse", x1 - r, y1 - r, r, r, color)]


def _person(cx, cy, scale, color):
    """Head and shoulders."""
    return [("ellipse", cx, cy - 14 * scale, 14 * scale, 14 * scale, color),
            ("ellipse", cx, cy + 30 * scale, 28 * scale, 18 * scale, color)]


def make(picture):
    # The menu button: three bars (open the menu) and a cross (close it).
    bars = [("line", 28, y, 100, y, 14, WHITE) for y in (36, 64, 92)]
    painting(picture("settings-menu-open"), 128, 128, [{"shapes": bars, "outline": 0}])
    cross = [("line", 34, 34, 94, 94, 15, WHITE), ("line", 94, 34, 34, 94, 15, WHITE)]
    painting(picture("settings-menu-close"), 128, 128, [{"shapes": cross, "outline": 0}])

    # The avatar: a full disc with the player in it once logged in; a ring and
    # an outline of a person while nobody is.
    painting(picture("settings-avatar-signed"), 128, 128, [
        {"shapes": [("ellipse", 64, 64, 58, 58, WHITE)], "outline": 0},
        {"shapes": _person(64, 66, 1.3, GREY), "outline": 0,
         "clip": ("ellipse", 64, 64, 54, 54, WHITE)}])
    painting(picture("settings-avatar-unsigned"), 128, 128, [
        {"shapes": arc(64, 64, 54, 0, 360, 8, WHITE, 48), "outline": 0},
        {"shapes": _person(64, 66, 1.1, WHITE), "outline": 0,
         "clip": ("ellipse", 64, 64, 50, 50, WHITE)}])

    # The forms' card, and the fields' and buttons' backgrounds, with a thin
    # edge so that white on white still reads.
    painting(picture("settings-panel"), 400, 356,
             [{"shapes": _rounded(6, 6, 394, 350, 36, WHITE), "ink": EDGE, "outline": 4}])
    painting(picture("settings-field"), 300, 50,
             [{"shapes": _rounded(3, 3, 297, 47, 14, WHITE), "ink": GREY, "outline": 2}])
    painting(picture("settings-button"), 170, 56,
             [{"shapes": _rounded(2, 2, 168, 54, 24, WHITE), "outline": 0}])
