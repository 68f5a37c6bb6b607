"""A running level's scenery: the strip pictures "bg001.png" (bushes in front of the level),
"bg002.png" (near hills), "bg_clouds.png" (a band of clouds), the three far pictures
"bg003.png" to "bg005.png" (sky over far hills, one is picked per level) and the drifting
cloud skeleton "clouds001" with its skins "001" to "004".

The strips repeat along x every picture width and show their picture once in height (the far
one stretched to twice its height). They lie in world y: far picture from -3600 (3200 high),
cloud band from -1300, near hills from -600, all scrolled at half speed across and 0.3 up and
down; the front strip scrolls at 1.4. Being soft far scenery, the strips are drawn at a quarter
of the usual density (one 4096-set pixel per unit); the clouds at the usual one.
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
FAR_HEIGHT = 1600
STRIP_DENSITY = 1     # 4096-set pixels per unit for the strips


def gradient(c, width, height, top, bottom, rows=32):
    for i in range(rows):
        t = i / (rows - 1)
        colour = paint.mix(top, bottom, t)
        y0 = height * i / rows
        c.shape([('rrect', -2, y0 - 1, width + 2, y0 + height / rows + 1, 0)], colour)


def ridge(c, base, peaks, colour, shade, outline=3):
    """Hills over a band from `base` down to the picture's bottom; peaks are (x, height, half
    width); those near an edge repeat on the other side so the picture tiles along x."""
    prims = [('rrect', -8, base, WIDTH + 8, FAR_HEIGHT * 2, 0)]
    for x, h, w in peaks:
        for shift in (-WIDTH, 0, WIDTH):
            prims.append(('ellipse', x + shift, base, w, h))
    c.shape(prims, colour, outline)
    c.shape([('rrect', -8, base + 40, WIDTH + 8, FAR_HEIGHT * 2, 0)], shade)


def mountains(c, base, peaks, colour, shade):
    prims = [('rrect', -8, base, WIDTH + 8, FAR_HEIGHT * 2, 0)]
    for x, h, w in peaks:
        for shift in (-WIDTH, 0, WIDTH):
            prims.append(('poly', [(x + shift - w, base + 2), (x + shift, base - h), (x + shift + w, base + 2)]))
    c.shape(prims, colour, 3)
    c.shape([('rrect', -8, base + 40, WIDTH + 8, FAR_HEIGHT * 2, 0)], shade)


def far_rolling(c):
    gradient(c, WIDTH, FAR_HEIGHT, SKY_TOP, SKY_BOTTOM)
    ridge(c, FAR_HEIGHT - 160, [(120, 110, 220), (470, 150, 260), (820, 90, 210)], FAR_HILLS, FAR_SHADE)


def far_mountains(c):
    gradient(c, WIDTH, FAR_HEIGHT, SKY_TOP, SKY_BOTTOM)
    mountains(c, FAR_HEIGHT - 150, [(160, 260, 200), (520, 340, 240), (860, 220, 190)], FAR_HILLS, FAR_SHADE)


def far_mesas(c):
    gradient(c, WIDTH, FAR_HEIGHT, SKY_TOP, SKY_BOTTOM)
    prims = [('rrect', -8, FAR_HEIGHT - 150, WIDTH + 8, FAR_HEIGHT + 8, 0)]
    prims += [('rrect', 90, FAR_HEIGHT - 330, 330, FAR_HEIGHT - 100, 16),
              ('rrect', 560, FAR_HEIGHT - 260, 900, FAR_HEIGHT - 100, 16)]
    c.shape(prims, FAR_HILLS, 3)
    c.shape([('rrect', -8, FAR_HEIGHT - 110, WIDTH + 8, FAR_HEIGHT + 8, 0)], FAR_SHADE)


NEAR_HEIGHT = 1536


def near_hills(c):
    base = 260
    prims = [('rrect', -8, base, WIDTH + 8, NEAR_HEIGHT + 8, 0)]
    for x, h, w in ((0, 170, 300), (512, 120, 340), (1024, 170, 300)):
        prims.append(('ellipse', x, base + 40, w, h + 40))
    c.shape(prims, NEAR_HILLS, 3)
    c.shape([('rrect', -8, base + 160, WIDTH + 8, NEAR_HEIGHT + 8, 0)], NEAR_SHADE)


CLOUD_BAND_HEIGHT = 512


def cloud_shape(c, x, y, s):
    parts = [('ellipse', x, y, 70 * s, 40 * s), ('ellipse', x + 60 * s, y - 20 * s, 70 * s, 55 * s),
             ('ellipse', x + 120 * s, y, 60 * s, 36 * s), ('rrect', x - 40 * s, y, x + 160 * s, y + 36 * s, 18 * s)]
    c.shape(parts, CLOUD_SHADE, 3)
    c.shape([('ellipse', x + 55 * s, y - 26 * s, 52 * s, 38 * s), ('ellipse', x, y - 6 * s, 46 * s, 26 * s)], CLOUD)


def cloud_band(c):
    for x, y, s in ((110, 180, 1.0), (430, 320, 0.8), (720, 150, 1.2), (930, 380, 0.7)):
        cloud_shape(c, x, y, s)


def front_bushes(c):
    # Transparent above; bushes stand on the strip's lower edge.
    h = 512
    prims = [('rrect', -8, h - 120, WIDTH + 8, h + 8, 0)]
    for x, r in ((40, 110), (230, 150), (420, 100), (610, 160), (820, 120), (1000, 110)):
        for shift in (-WIDTH, 0, WIDTH):
            prims.append(('ellipse', x + shift, h - 110, r, r * 0.8))
    c.shape(prims, BUSH, 3)
    c.shape([('rrect', -8, h - 60, WIDTH + 8, h + 8, 0)], GRASS_DARK)


# name: (width, height in units, painter)
STRIPS = {
    'bg001': (WIDTH, 512, front_bushes),
    'bg002': (WIDTH, NEAR_HEIGHT, near_hills),
    'bg_clouds': (WIDTH, CLOUD_BAND_HEIGHT, cloud_band),
    'bg003': (WIDTH, FAR_HEIGHT, far_rolling),
    'bg004': (WIDTH, FAR_HEIGHT, far_mountains),
    'bg005': (WIDTH, FAR_HEIGHT, far_mesas),
}

CLOUD_W, CLOUD_H = 256, 128
# skin name: (picture, list of (x, y, scale) puffs)
CLOUD_SKINS = {
    '001': [(70, 80, 0.8)],
    '002': [(40, 86, 0.6), (140, 70, 0.6)],
    '003': [(60, 76, 0.9)],
    '004': [(30, 90, 0.5), (110, 72, 0.6), (190, 92, 0.4)],
}


def cloud_painter(puffs):
    def draw(c):
        for x, y, s in puffs:
            cloud_shape(c, x, y, s)
    return draw


def skeleton_json():
    skins = [skin(name, {'cloud': {'cloud': dict(path='cloud_' + name, **region(CLOUD_W, CLOUD_H, y=CLOUD_H / 2))}})
             for name in sorted(CLOUD_SKINS)]
    drift = [{'time': 0, 'x': 0, 'y': 0}, {'time': 3, 'x': 0, 'y': 6}, {'time': 6, 'x': 0, 'y': 0}]
    return skeleton('clouds001', CLOUD_W, CLOUD_H, [{'name': 'cloud', 'parent': 'root'}],
                    [{'name': 'cloud', 'bone': 'cloud', 'attachment': 'cloud'}], skins,
                    {'drift': {'bones': {'cloud': {'translate': drift}}}})


def make(data_dir, write_text, work_dir):
    """Writes the pictures and the cloud skeleton; returns the GFX entries and the skeleton files."""
    gfx = paint.write_pictures(STRIPS, 'background', data_dir, work_dir, STRIP_DENSITY)
    clouds = {'cloud_' + name: (CLOUD_W, CLOUD_H, cloud_painter(puffs)) for name, puffs in CLOUD_SKINS.items()}
    gfx += paint.write_pictures(clouds, 'background', data_dir, work_dir)
    return gfx, skeleton_writer.write(data_dir, write_text, {'clouds001': skeleton_json()})
