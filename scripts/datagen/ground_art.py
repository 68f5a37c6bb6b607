"""The ground pictures: the tiled earth fill, the cracked fill of destructible ground, the four
edge bands and the four corners.

Ground polygons draw the fill repeated over the block, a band as thick as each edge picture
centred on every edge (grass on top edges, an outline on the others) and a corner picture at
the start of each run of edges of one direction. Bands repeat along their edge, so each band
picture tiles seamlessly in its long direction; the fill tiles both ways.
"""
import paint

EARTH = paint.hex_rgba('8a5a3c')
EARTH_LIGHT = paint.hex_rgba('a8704a')
GRASS = paint.hex_rgba('6cbf4a')
GRASS_DARK = paint.hex_rgba('4e9a35')
OUTLINE = paint.OUTLINE

FILL = 128   # fill tile, units square
BAND = 32    # thickness of the grass band
EDGE = 12    # thickness of the outline bands


def fill(c):
    c.shape([('rrect', 0, 0, FILL, FILL, 0)], EARTH)
    # Pebbles kept inside the tile, so that it repeats without seams.
    for x, y, rx, ry in ((24, 30, 9, 6), (82, 18, 7, 5), (104, 76, 10, 7), (46, 92, 8, 6), (16, 110, 6, 4),
                         (70, 56, 5, 4)):
        c.shape([('ellipse', x, y, rx, ry)], EARTH_LIGHT)


def destructible(c):
    # Lighter, cracked earth: ground that a blast can open.
    c.shape([('rrect', 0, 0, FILL, FILL, 0)], EARTH_LIGHT)
    for points in (((10, 20), (40, 44), (36, 70), (64, 96)), ((90, 8), (78, 40), (104, 60), (96, 92), (118, 120)),
                   ((0, 100), (22, 112), (48, 128))):
        c.shape([('line', list(points), 3)], OUTLINE)


def top(c):
    # The lower half lies over the earth, the upper half stands above the edge.
    w = FILL
    c.shape([('rrect', 0, BAND / 2 - 2, w, BAND - 4, 0)], GRASS_DARK)
    c.shape([('rrect', 0, BAND / 2 - 8, w, BAND / 2 + 4, 0)], GRASS)
    c.shape([('rrect', 0, BAND / 2 - 11, w, BAND / 2 - 8, 0)], OUTLINE)
    for x in range(0, w, 16):
        c.shape([('poly', [(x + 2, BAND / 2 - 8), (x + 8, 2), (x + 14, BAND / 2 - 8)])], GRASS, 1.5)


def bottom(c):
    c.shape([('rrect', 0, 0, FILL, EDGE / 2, 0)], EARTH)
    c.shape([('rrect', 0, EDGE / 2 - 1, FILL, EDGE / 2 + 3, 0)], OUTLINE)


def left(c):
    c.shape([('rrect', EDGE / 2 - 3, 0, EDGE / 2 + 1, FILL, 0)], OUTLINE)
    c.shape([('rrect', EDGE / 2 + 1, 0, EDGE, FILL, 0)], EARTH)


def right(c):
    c.shape([('rrect', 0, 0, EDGE / 2 - 1, FILL, 0)], EARTH)
    c.shape([('rrect', EDGE / 2 - 1, 0, EDGE / 2 + 3, FILL, 0)], OUTLINE)


def grass_cap(c):
    c.shape([('ellipse', 32, 18, 28, 12)], GRASS, 3)
    c.shape([('ellipse', 32, 22, 22, 6)], GRASS_DARK)


def grass_knob(c):
    c.shape([('ellipse', 12, 12, 9, 9)], GRASS, 2.5)


def earth_cap(c):
    c.shape([('ellipse', 16, 16, 12, 12)], EARTH, 3)


# name: (width, height, painter), sizes in units (1024 set pixels)
PICTURES = {
    'ground': (FILL, FILL, fill),
    'ground_destructible': (FILL, FILL, destructible),
    'ground_top': (FILL, BAND, top),
    'ground_bottom': (FILL, EDGE, bottom),
    'ground_left': (EDGE, FILL, left),
    'ground_right': (EDGE, FILL, right),
    'top_left': (64, 32, grass_cap),
    # Corners are drawn centred on the outline's corner point; the top-right one at its own
    # size, the top-left one 60 units narrower (so barely at all).
    'top_right': (24, 24, grass_knob),
    'bottom_left': (32, 32, earth_cap),
    'bottom_right': (32, 32, earth_cap),
}


def make_pictures(data_dir, work_dir):
    """Writes the pictures' WebP sets; returns their resource-list entries (file, width, height)."""
    return paint.write_pictures(PICTURES, 'ground', data_dir, work_dir)
