"""A running level's scenery: the strip pictures "bg001.png" (a fringe of bushes in front of the
level), "bg002.png" (near hills), "bg_clouds.png" (a band of clouds), the three far pictures
"bg003.png" to "bg005.png" (sky over far hills, one is picked per level) and the drifting cloud
skeleton "clouds001" with its skins "001" to "004".

The strips repeat along x every picture width and show their picture once in height (the far
one stretched to twice its height). Each picture is a texture of its own, so the renderer flushes
a strip at the next texture change with factors 1: the far, cloud and near strips stand still in
the world, their tops at y -3600, -1300 and -600. Together they cover y from -3600 to 1448, below
every view the camera allows in our maps (the view's bottom stays 900 above the level bounds'
bottom, that is at most 124 below the top of the lowest object, which lies at 900 at most).
The near hills top out at y 60, above the ground of every map.

The front strip is drawn at 1.4 times the camera's movement from y (bottom - 1810) / 1.4, bottom
being 1024 below the top T of the level's lowest object. With the view's centre at cy and the zoom
g (view height 720 / g), its row r lies on screen over the world point y = r + 0.4 cy -
(T - 786) / 1.4; the camera keeps cy <= T + 124 - 360 / g and starts a level at g = 8 / 3, so row r
never lies over a point above T once r >= 0.686 T + 611 - 144 / g, that is 1175 for T = 900. Its
bushes start at row FRONT_TOP, so nothing standing on the ground is ever behind them.

Being soft far scenery, the strips are drawn at a quarter of the usual density (one 4096-set pixel
per unit); the clouds at the usual one.
"""
import paint
import skeleton_writer
from skeleton_writer import region, skeleton, skin

SKY_TOP = paint.hex_rgba('9fd8f0')
SKY_BOTTOM = paint.hex_rgba('e8f6fb')
FAR_HILLS = paint.hex_rgba('7fb3a5')
FAR_SHADE = paint.hex_rgba('6fa395')
GRASS = paint.hex_rgba('6cbf4a')
GRASS_DARK = paint.hex_rgba('4e9a35')
CLOUD = paint.hex_rgba('ffffff')
CLOUD_SHADE = paint.hex_rgba('dfeef5')
# Background hues, less saturated than the play objects.
NEAR_HILLS = paint.hex_rgba('8cc47a')
NEAR_SHADE = paint.hex_rgba('78b068')
BUSH = paint.hex_rgba('3f7f3a')

WIDTH = 1024          # every strip picture's width in units; repeats seamlessly along x
STRIP_DENSITY = 1     # 4096-set pixels per unit for the strips

# World y of each strip's top, as the game places them.
FAR_TOP, CLOUD_BAND_TOP, NEAR_TOP = -3600, -1300, -600

FAR_HEIGHT = 1952     # shown stretched to 3904: from -3600 down to 304
NEAR_HEIGHT = 2048    # from -600 down to 1448
CLOUD_BAND_HEIGHT = 1280
FRONT_HEIGHT = 1400
FRONT_TOP = 1200      # the front strip's first opaque row (see above)


def far_row(y):
    """The far picture's row that shows world y (the picture is stretched to twice its height)."""
    return (y - FAR_TOP) / 2


def gradient(c, width, top_row, bottom_row, top, bottom, rows=32):
    """Two-stop sky from top_row to bottom_row; the top colour above, the bottom one below."""
    c.shape([('rrect', -2, -2, width + 2, top_row + 1, 0)], top)
    c.shape([('rrect', -2, bottom_row - 1, width + 2, FAR_HEIGHT + 2, 0)], bottom)
    for i in range(rows):
        colour = paint.mix(top, bottom, i / (rows - 1))
        y0 = top_row + (bottom_row - top_row) * i / rows
        c.shape([('rrect', -2, y0 - 1, width + 2, y0 + (bottom_row - top_row) / rows + 1, 0)], colour)


def sky(c):
    gradient(c, WIDTH, far_row(-2400), far_row(-100), SKY_TOP, SKY_BOTTOM)


# The far hills stand on world y 100, below the near hills' tops; heights are picture rows (half
# the world height, as the picture is stretched).
FAR_BASE = far_row(100)


def ridge(c, peaks):
    """Rolling hills; peaks are (x, height, half width); those near an edge repeat on the other side
    so the picture tiles along x."""
    prims = [('rrect', -8, FAR_BASE, WIDTH + 8, FAR_HEIGHT + 8, 0)]
    for x, h, w in peaks:
        for shift in (-WIDTH, 0, WIDTH):
            prims.append(('ellipse', x + shift, FAR_BASE, w, h))
    c.shape(prims, FAR_HILLS, 3)
    c.shape([('rrect', -8, FAR_BASE + 20, WIDTH + 8, FAR_HEIGHT + 8, 0)], FAR_SHADE)


def mountains(c, peaks):
    prims = [('rrect', -8, FAR_BASE, WIDTH + 8, FAR_HEIGHT + 8, 0)]
    for x, h, w in peaks:
        for shift in (-WIDTH, 0, WIDTH):
            prims.append(('poly', [(x + shift - w, FAR_BASE + 2), (x + shift, FAR_BASE - h),
                                   (x + shift + w, FAR_BASE + 2)]))
    c.shape(prims, FAR_HILLS, 3)
    c.shape([('rrect', -8, FAR_BASE + 20, WIDTH + 8, FAR_HEIGHT + 8, 0)], FAR_SHADE)


def far_rolling(c):
    sky(c)
    ridge(c, [(120, 80, 220), (470, 110, 260), (820, 70, 210)])


def far_mountains(c):
    sky(c)
    mountains(c, [(160, 120, 200), (520, 150, 240), (860, 100, 190)])


def far_mesas(c):
    sky(c)
    prims = [('rrect', -8, FAR_BASE, WIDTH + 8, FAR_HEIGHT + 8, 0),
             ('rrect', 90, FAR_BASE - 110, 330, FAR_BASE + 20, 10),
             ('rrect', 560, FAR_BASE - 80, 900, FAR_BASE + 20, 10)]
    c.shape(prims, FAR_HILLS, 3)
    c.shape([('rrect', -8, FAR_BASE + 20, WIDTH + 8, FAR_HEIGHT + 8, 0)], FAR_SHADE)


def near_hills(c):
    # Hills on world y 200, their tops at 60; the meadow below reaches the picture's bottom.
    base = 200 - NEAR_TOP
    prims = [('rrect', -8, base, WIDTH + 8, NEAR_HEIGHT + 8, 0)]
    for x, h, w in ((0, 140, 300), (512, 100, 340), (1024, 140, 300)):
        prims.append(('ellipse', x, base, w, h))
    c.shape(prims, NEAR_HILLS, 3)
    c.shape([('rrect', -8, base + 140, WIDTH + 8, NEAR_HEIGHT + 8, 0)], NEAR_SHADE)


def cloud_shape(c, x, y, s):
    """A cloud whose puffs span x - 70 s to x + 180 s and y - 75 s to y + 40 s, outline excluded."""
    parts = [('ellipse', x, y, 70 * s, 40 * s), ('ellipse', x + 60 * s, y - 20 * s, 70 * s, 55 * s),
             ('ellipse', x + 120 * s, y, 60 * s, 36 * s), ('rrect', x - 40 * s, y, x + 160 * s, y + 36 * s, 18 * s)]
    c.shape(parts, CLOUD_SHADE, 3)
    c.shape([('ellipse', x + 55 * s, y - 26 * s, 52 * s, 38 * s), ('ellipse', x, y - 6 * s, 46 * s, 26 * s)], CLOUD)


def cloud_extent(x, y, s, outline=3):
    return (x - 70 * s - outline, y - 75 * s - outline, x + 180 * s + outline, y + 40 * s + outline)


# Low in the sky, from world y -300 to -110: before the far hills, in the part of the sky views show.
CLOUD_BAND = ((110, -170, 1.0), (430, -150, 0.8), (720, -210, 1.2), (930, -160, 0.7))


def cloud_band(c):
    # Each cloud also one picture width to the left, so that one crossing the right edge goes on
    # at the left and the picture tiles along x.
    for x, y, s in CLOUD_BAND:
        for shift in (-WIDTH, 0):
            cloud_shape(c, x + shift, y - CLOUD_BAND_TOP, s)


def front_bushes(c):
    # Transparent above FRONT_TOP; bushes over a band of grass down to the lower edge.
    h = FRONT_HEIGHT
    r_max = 60
    prims = [('rrect', -8, FRONT_TOP + r_max + 10, WIDTH + 8, h + 8, 0)]
    for x, r in ((40, 45), (230, 60), (420, 40), (610, 58), (820, 48), (1000, 44)):
        for shift in (-WIDTH, 0, WIDTH):
            prims.append(('ellipse', x + shift, FRONT_TOP + r_max + 3, r, r - 3))
    c.shape(prims, BUSH, 3)
    c.shape([('rrect', -8, h - 60, WIDTH + 8, h + 8, 0)], GRASS_DARK)


# name: (width, height in units, painter)
STRIPS = {
    'bg001': (WIDTH, FRONT_HEIGHT, front_bushes),
    'bg002': (WIDTH, NEAR_HEIGHT, near_hills),
    'bg_clouds': (WIDTH, CLOUD_BAND_HEIGHT, cloud_band),
    'bg003': (WIDTH, FAR_HEIGHT, far_rolling),
    'bg004': (WIDTH, FAR_HEIGHT, far_mountains),
    'bg005': (WIDTH, FAR_HEIGHT, far_mesas),
}

CLOUD_W, CLOUD_H = 256, 128
# skin name: list of (x, y, scale) puffs, each inside the canvas with its outline
CLOUD_SKINS = {
    '001': [(78, 80, 0.9)],
    '002': [(44, 96, 0.55), (150, 78, 0.55)],
    '003': [(72, 82, 0.8)],
    '004': [(40, 96, 0.45), (118, 74, 0.55), (180, 98, 0.38)],
}
for _skin, _puffs in CLOUD_SKINS.items():
    for _puff in _puffs:
        _left, _top, _right, _bottom = cloud_extent(*_puff)
        assert _left >= 2 and _top >= 2 and _right <= CLOUD_W - 2 and _bottom <= CLOUD_H - 2, _skin

# The game places each cloud at a y from 1024 above the level's highest object to 1022 below it,
# which is over the ground of our maps (highest objects at y -600 to 119), and draws the last
# cloud texture of a frame moved down by 0.7 times the view centre's y. The picture hangs this far
# above the cloud's position, so that clouds stay in the sky above the hills.
CLOUD_LIFT = 1500


def cloud_painter(puffs):
    def draw(c):
        for x, y, s in puffs:
            cloud_shape(c, x, y, s)
    return draw


def skeleton_json():
    skins = [skin(name, {'cloud': {'cloud': dict(path='cloud_' + name,
                                                 **region(CLOUD_W, CLOUD_H, y=CLOUD_LIFT + CLOUD_H / 2))}})
             for name in sorted(CLOUD_SKINS)]
    drift = [{'time': 0, 'x': 0, 'y': 0}, {'time': 3, 'x': 0, 'y': 6}, {'time': 6, 'x': 0, 'y': 0}]
    return skeleton('clouds001', CLOUD_W, CLOUD_H, [{'name': 'cloud', 'parent': 'root'}],
                    [{'name': 'cloud', 'bone': 'cloud', 'attachment': 'cloud'}], skins,
                    {'drift': {'bones': {'cloud': {'translate': drift}}}}, y=CLOUD_LIFT)


def make(data_dir, write_text, work_dir):
    """Writes the pictures and the cloud skeleton; returns the GFX entries and the skeleton files."""
    gfx = paint.write_pictures(STRIPS, 'background', data_dir, work_dir, STRIP_DENSITY)
    clouds = {'cloud_' + name: (CLOUD_W, CLOUD_H, cloud_painter(puffs)) for name, puffs in CLOUD_SKINS.items()}
    gfx += paint.write_pictures(clouds, 'background', data_dir, work_dir)
    return gfx, skeleton_writer.write(data_dir, write_text, {'clouds001': skeleton_json()})
