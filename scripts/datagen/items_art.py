"""Skeletons and pictures of the carried items and mechanisms: the key "key001", the lock block
"block001", the bomb "bomb001", the spawner's doghouse "doghouse001", the trampoline
"trampoline001" and the areas "area001".

Each skeleton stands at the bottom centre of its object's box (y up in the skeleton). The lock's
block covers its physics body (145 x 60, 40 below the lock's top, starting at its left edge), so it
sits 15 left of the skeleton's point; its skin "shadow_on" adds a shadow under it. The bomb's
"pre_explode" flashes red and swells while the fuse burns; key and bomb shrink away in "rescue"
when their carrier is rescued. The trampoline's bed dips and springs back in "jump". The areas
share one skeleton whose skins "area01" (slime), "area02" (no jumping) and "area03" (speed) show
a 192 x 64 band, the active box of a 256-wide element.
"""
import paint
import skeleton_writer
from skeleton_writer import named_region, skeleton, skin

GOLD = paint.hex_rgba('ffd23f')
GOLD_SHADE = paint.hex_rgba('e0a92c')
STONE = paint.hex_rgba('8e8a9a')
STONE_SHADE = paint.hex_rgba('6f6a7d')
DARK = paint.OUTLINE
RED = paint.hex_rgba('e2452f')
ORANGE = paint.hex_rgba('ff8a2a')
WOOD = paint.hex_rgba('a8704a')
WOOD_SHADE = paint.hex_rgba('8a5a3c')
ROOF = paint.hex_rgba('d9443a')
BLUE = paint.hex_rgba('3a7bd5')

KEY_W, KEY_H = 40, 90
BLOCK_W, BLOCK_H = 150, 66
SHADOW_W, SHADOW_H = 170, 24
BOMB_W, BOMB_H = 84, 96
HOUSE_W, HOUSE_H = 110, 104
FRAME_W, FRAME_H = 64, 56
BED_W, BED_H = 66, 16
AREA_W, AREA_H = 192, 64

PICTURES = {}
picture = paint.picture_registry(PICTURES, 'item_')


@picture(KEY_W, KEY_H)
def key(c):
    c.shape([('ellipse', KEY_W / 2, 18, 15, 15), ('rrect', KEY_W / 2 - 5, 28, KEY_W / 2 + 5, KEY_H - 6, 3),
             ('rrect', KEY_W / 2, 62, KEY_W / 2 + 14, 70, 2), ('rrect', KEY_W / 2, 74, KEY_W / 2 + 11, 82, 2)],
            GOLD, 3)
    c.shape([('ellipse', KEY_W / 2, 18, 7, 7)], (0, 0, 0, 0))
    c.shape([('ellipse', KEY_W / 2, 18, 6, 6)], GOLD_SHADE)


@picture(BLOCK_W, BLOCK_H)
def block(c):
    c.shape([('rrect', 4, 4, BLOCK_W - 4, BLOCK_H - 4, 8)], STONE, 3)
    c.shape([('rrect', 10, BLOCK_H - 18, BLOCK_W - 10, BLOCK_H - 10, 3)], STONE_SHADE)
    cx = BLOCK_W / 2
    c.shape([('ellipse', cx, 24, 9, 9), ('poly', [(cx - 6, 28), (cx + 6, 28), (cx + 9, 48), (cx - 9, 48)])], DARK)
    c.shape([('ellipse', cx, 24, 4, 4)], GOLD)


@picture(SHADOW_W, SHADOW_H)
def shadow(c):
    c.shape([('ellipse', SHADOW_W / 2, SHADOW_H / 2, SHADOW_W / 2 - 2, SHADOW_H / 2 - 2)], (0x2B, 0x22, 0x33, 90))


@picture(BOMB_W, BOMB_H)
def bomb(c):
    cx, cy, r = BOMB_W / 2, BOMB_H - 40, 36
    c.shape([('line', [(cx + 10, cy - r + 4), (cx + 20, cy - r - 12), (cx + 30, cy - r - 18)], 5)],
            paint.hex_rgba('c9a66b'), 2)
    c.shape([('ellipse', cx, cy, r, r), ('rrect', cx - 10, cy - r - 6, cx + 14, cy - r + 8, 3)], DARK, 3)
    c.shape([('ellipse', cx - 12, cy - 12, 9, 7)], paint.hex_rgba('6b5f78'))
    c.shape([('ellipse', cx + 31, cy - r - 19, 6, 6)], ORANGE)
    c.shape([('ellipse', cx + 31, cy - r - 19, 3, 3)], GOLD)


@picture(HOUSE_W, HOUSE_H)
def doghouse(c):
    c.shape([('rrect', 10, 44, HOUSE_W - 10, HOUSE_H - 4, 6)], WOOD, 3)
    for y in range(56, HOUSE_H - 10, 14):
        c.shape([('rrect', 16, y, HOUSE_W - 16, y + 3, 1)], WOOD_SHADE)
    c.shape([('poly', [(4, 50), (HOUSE_W / 2, 6), (HOUSE_W - 4, 50)])], ROOF, 3)
    c.shape([('rrect', HOUSE_W / 2 - 20, 58, HOUSE_W / 2 + 20, HOUSE_H - 4, 18)], paint.hex_rgba('3b2a1a'), 3)


@picture(FRAME_W, FRAME_H)
def trampoline_frame(c):
    c.shape([('line', [(10, 6), (4, FRAME_H - 4)], 5), ('line', [(FRAME_W - 10, 6), (FRAME_W - 4, FRAME_H - 4)], 5),
             ('rrect', 4, 2, FRAME_W - 4, 12, 4)], BLUE, 2)
    for x in range(14, FRAME_W - 10, 10):
        c.shape([('line', [(x, 12), (x + 4, 20), (x, 28)], 2)], paint.hex_rgba('c9a66b'))


@picture(BED_W, BED_H)
def trampoline_bed(c):
    c.shape([('rrect', 3, 3, BED_W - 3, BED_H - 3, 6)], RED, 3)


def area_picture(fill, mark):
    def painter(c):
        c.shape([('rrect', 3, 3, AREA_W - 3, AREA_H - 3, 12)], fill, 3)
        mark(c)
    return painter


def slime_marks(c):
    for x, y, r in ((30, 24, 8), (78, 40, 6), (120, 20, 9), (160, 42, 5)):
        c.shape([('ellipse', x, y, r, r)], paint.hex_rgba('a6e07f', 200))


def no_jump_marks(c):
    for x in range(24, AREA_W - 20, 48):
        c.shape([('poly', [(x, 18), (x + 20, 18), (x + 10, 46)])], paint.hex_rgba('fff6e0'), 2)


def speed_marks(c):
    for x in range(20, AREA_W - 30, 40):
        c.shape([('poly', [(x, 14), (x + 12, 14), (x + 26, 32), (x + 12, 50), (x, 50), (x + 14, 32)])],
                paint.hex_rgba('ffd23f'), 2)


AREA_SKINS = [('area01', 'item_area_slime', paint.hex_rgba('4e9a35', 210), slime_marks),
              ('area02', 'item_area_nojump', paint.hex_rgba('e2452f', 170), no_jump_marks),
              ('area03', 'item_area_speed', paint.hex_rgba('3a7bd5', 190), speed_marks)]
for _skin, _name, _fill, _mark in AREA_SKINS:
    PICTURES[_name] = (AREA_W, AREA_H, area_picture(_fill, _mark))


def scale_keys(*times_values):
    return [{'time': t, 'x': v, 'y': v} for t, v in times_values]


def shrink_away():
    return scale_keys((0, 1), (0.3, 1.2), (0.8, 0.01))


def key_json():
    bob = [{'time': 0, 'x': 0, 'y': 0}, {'time': 0.8, 'x': 0, 'y': 6}, {'time': 1.6, 'x': 0, 'y': 0}]
    return skeleton('key001', KEY_W, KEY_H,
                    [{'name': 'key', 'parent': 'root', 'y': KEY_H / 2}],
                    [{'name': 'key', 'bone': 'key', 'attachment': 'item_key'}],
                    [skin('default', {'key': named_region('item_key', KEY_W, KEY_H)})],
                    {'default': {'bones': {'key': {'translate': bob}}},
                     'rescue': {'bones': {'key': {'scale': shrink_away()}}}})


def block_json():
    centre_x = -15
    return skeleton('block001', 175, BLOCK_H + 40,
                    [{'name': 'shadow', 'parent': 'root', 'x': centre_x, 'y': 28},
                     {'name': 'block', 'parent': 'root', 'x': centre_x, 'y': 60}],
                    [{'name': 'shadow', 'bone': 'shadow'},
                     {'name': 'block', 'bone': 'block', 'attachment': 'item_block'}],
                    [skin('default', {'block': named_region('item_block', BLOCK_W, BLOCK_H)}),
                     skin('shadow_on', {'shadow': named_region('item_shadow', SHADOW_W, SHADOW_H)})],
                    {})


def bomb_json():
    flash = [{'time': 0, 'color': 'ffffffff'}, {'time': 0.15, 'color': 'ff6a4fff'}, {'time': 0.3, 'color': 'ffffffff'}]
    wobble = [{'time': 0, 'angle': 0}, {'time': 0.6, 'angle': 4}, {'time': 1.2, 'angle': -4}, {'time': 1.8, 'angle': 0}]
    return skeleton('bomb001', BOMB_W, BOMB_H,
                    [{'name': 'bomb', 'parent': 'root', 'y': BOMB_H / 2}],
                    [{'name': 'bomb', 'bone': 'bomb', 'attachment': 'item_bomb'}],
                    [skin('default', {'bomb': named_region('item_bomb', BOMB_W, BOMB_H)})],
                    {'default': {'bones': {'bomb': {'rotate': wobble}}},
                     'pre_explode': {'bones': {'bomb': {'scale': scale_keys((0, 1), (0.15, 1.12), (0.3, 1))}},
                                     'slots': {'bomb': {'color': flash}}},
                     'rescue': {'bones': {'bomb': {'scale': shrink_away()}}}})


def doghouse_json():
    return skeleton('doghouse001', HOUSE_W, HOUSE_H,
                    [{'name': 'house', 'parent': 'root', 'y': HOUSE_H / 2}],
                    [{'name': 'house', 'bone': 'house', 'attachment': 'item_doghouse'}],
                    [skin('default', {'house': named_region('item_doghouse', HOUSE_W, HOUSE_H)})],
                    {})


def trampoline_json():
    rest = {'bones': {'bed': {'translate': [{'time': 0, 'x': 0, 'y': 0}, {'time': 0.8, 'x': 0, 'y': -2},
                                            {'time': 1.6, 'x': 0, 'y': 0}]}}}
    dip = [{'time': 0, 'x': 0, 'y': 0}, {'time': 0.15, 'x': 0, 'y': -12}, {'time': 0.35, 'x': 0, 'y': 6},
           {'time': 0.5, 'x': 0, 'y': 0}]
    return skeleton('trampoline001', FRAME_W + 4, 70,
                    [{'name': 'frame', 'parent': 'root', 'y': FRAME_H / 2},
                     {'name': 'bed', 'parent': 'root', 'y': FRAME_H - 4}],
                    [{'name': 'frame', 'bone': 'frame', 'attachment': 'item_trampoline_frame'},
                     {'name': 'bed', 'bone': 'bed', 'attachment': 'item_trampoline_bed'}],
                    [skin('default', {
                        'frame': named_region('item_trampoline_frame', FRAME_W, FRAME_H),
                        'bed': named_region('item_trampoline_bed', BED_W, BED_H)})],
                    {'default': rest, 'idle': rest, 'jump': {'bones': {'bed': {'translate': dip}}}})


def area_json():
    skins = [skin(name, {'area': named_region('area', AREA_W, AREA_H, path=picture_name)})
             for name, picture_name, _fill, _mark in AREA_SKINS]
    return skeleton('area001', AREA_W, AREA_H,
                    [{'name': 'area', 'parent': 'root', 'y': AREA_H / 2}],
                    [{'name': 'area', 'bone': 'area', 'attachment': 'area'}],
                    skins, {})


SKELETONS = {'key001': key_json, 'block001': block_json, 'bomb001': bomb_json, 'doghouse001': doghouse_json,
             'trampoline001': trampoline_json, 'area001': area_json}


def make(data_dir, write_text, work_dir):
    """Writes the pictures and skeletons; returns the GFX entries and the skeleton files."""
    gfx = paint.write_pictures(PICTURES, 'items', data_dir, work_dir)
    return gfx, skeleton_writer.write(data_dir, write_text, {name: SKELETONS[name]() for name in SKELETONS})
