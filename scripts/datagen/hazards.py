"""Skeletons and pictures of portals, converters, enemies, spikes, fire traps and pick-ups.

"portal002" is both a linked portal end (skin "000_off", a 33 x 64 doorway) and a converter (a
217 x 197 arch whose skin is the converter type, tinted like the goal of that type; "portal_an"
turns its swirl). The enemies "enemy001" (a walker, "002"), "enemy002" (a floating fish,
"schweben_zwinkern") and "enemy003" (a floating cloud, "003") stand on their bottom centre like
every skeleton (y up in the skeleton). "spikes001" is a row of spikes drawn as wide as the
shortest row and stretched by nothing: a row is as wide as its picture repeats, so the skeleton
shows five spike pictures across 300 units. "fire001" has "burn" (the flame shows and flickers)
and "off" (the flame shrinks away). "powerups001" shows one pick-up per skin, each 32 x 32.
"""
import goals
import paint
import skeleton_writer
from skeleton_writer import skeleton, skin

PICTURES = {}
picture = paint.picture_registry(PICTURES, 'hz_')


# Portals and converters.
END_W, END_H = 33, 64
ARCH_W, ARCH_H = 217, 197
SWIRL = 130


@picture(END_W, END_H)
def portal_end(c):
    c.shape([('rrect', 2, 2, END_W - 2, END_H - 2, 14)], paint.hex_rgba('6b4fa0'), 2)
    c.shape([('rrect', 7, 8, END_W - 7, END_H - 6, 10)], paint.hex_rgba('b89cf0'))


@picture(ARCH_W, ARCH_H)
def arch(c):
    # White, so the converter skins tint it.
    c.shape([('rrect', 6, 6, ARCH_W - 6, ARCH_H - 2, 90)], paint.WHITE, 3)
    c.shape([('rrect', 34, 34, ARCH_W - 34, ARCH_H - 2, 70)], paint.hex_rgba('2b2240'))


@picture(SWIRL, SWIRL)
def swirl(c):
    r = SWIRL / 2
    c.shape([('ellipse', r, r, r - 4, r - 4)], paint.hex_rgba('8fd3ff', 150))
    c.shape([('line', [(r, 12), (r + 30, r - 10), (r, r), (r - 30, r + 10), (r, SWIRL - 12)], 8)],
            paint.hex_rgba('ffffff', 200))


# Enemies.
@picture(140, 90)
def walker(c):
    c.shape([('ellipse', 70, 50, 62, 36)], paint.hex_rgba('c0392b'), 3)
    c.shape([('ellipse', 48, 40, 12, 12), ('ellipse', 92, 40, 12, 12)], paint.WHITE)
    c.shape([('ellipse', 50, 42, 5, 5), ('ellipse', 94, 42, 5, 5)], paint.OUTLINE)
    c.shape([('poly', [(40, 66), (56, 60), (70, 68), (84, 60), (100, 66), (70, 76)])], paint.WHITE)


@picture(100, 100)
def fish(c):
    c.shape([('ellipse', 46, 50, 40, 30), ('poly', [(80, 50), (98, 26), (98, 74)])], paint.hex_rgba('5d7b91'), 3)
    c.shape([('poly', [(36, 22), (50, 4), (58, 24)])], paint.hex_rgba('5d7b91'), 3)
    c.shape([('ellipse', 28, 42, 7, 7)], paint.WHITE)
    c.shape([('ellipse', 27, 43, 3, 3)], paint.OUTLINE)
    c.shape([('poly', [(10, 58), (40, 56), (18, 66)])], paint.WHITE)


@picture(200, 80)
def cloud(c):
    c.shape([('ellipse', 60, 48, 50, 28), ('ellipse', 110, 36, 56, 32), ('ellipse', 150, 50, 42, 26)],
            paint.hex_rgba('7d6b8a'), 3)
    c.shape([('ellipse', 86, 38, 10, 10), ('ellipse', 126, 38, 10, 10)], paint.WHITE)
    c.shape([('ellipse', 88, 40, 4, 4), ('ellipse', 128, 40, 4, 4)], paint.OUTLINE)


# Hazards.
SPIKE_W, SPIKE_H = 60, 30


@picture(SPIKE_W, SPIKE_H)
def spike(c):
    c.shape([('poly', [(2, SPIKE_H - 1), (15, 2), (28, SPIKE_H - 1)]),
             ('poly', [(32, SPIKE_H - 1), (45, 2), (58, SPIKE_H - 1)])], paint.hex_rgba('c8ccd4'), 2)


@picture(40, 24)
def nozzle(c):
    c.shape([('rrect', 2, 4, 38, 22, 4)], paint.hex_rgba('5a5a66'), 2)


@picture(40, 160)
def flame(c):
    c.shape([('poly', [(20, 2), (36, 60), (38, 120), (20, 158), (2, 120), (4, 60)])],
            paint.hex_rgba('ff7a1a', 230), 0)
    c.shape([('poly', [(20, 40), (30, 90), (28, 130), (20, 150), (12, 130), (10, 90)])],
            paint.hex_rgba('ffd23f', 240))


# Pick-ups: 32 x 32 each.
@picture(32, 32)
def airtank(c):
    c.shape([('rrect', 9, 6, 23, 30, 6)], paint.hex_rgba('f2c14e'), 2)
    c.shape([('rrect', 13, 1, 19, 7, 2)], paint.hex_rgba('5a5a66'), 1)


@picture(32, 32)
def alcohol(c):
    c.shape([('rrect', 8, 12, 24, 31, 5), ('rrect', 13, 1, 19, 14, 2)], paint.hex_rgba('3f8f4a'), 2)
    c.shape([('rrect', 10, 18, 22, 26, 2)], paint.hex_rgba('f4e7c5'))


@picture(32, 32)
def burger(c):
    c.shape([('ellipse', 16, 11, 14, 8)], paint.hex_rgba('d99a4e'), 2)
    c.shape([('rrect', 2, 14, 30, 20, 3)], paint.hex_rgba('6b3b1f'), 2)
    c.shape([('rrect', 3, 20, 29, 28, 4)], paint.hex_rgba('d99a4e'), 2)


@picture(32, 32)
def clubmate(c):
    c.shape([('rrect', 9, 11, 23, 31, 5), ('rrect', 13, 1, 19, 13, 2)], paint.hex_rgba('f0b429'), 2)
    c.shape([('rrect', 10, 17, 22, 25, 2)], paint.hex_rgba('1f4e8c'))


@picture(32, 32)
def pogostick(c):
    c.shape([('rrect', 14, 1, 18, 31, 2), ('rrect', 6, 8, 26, 12, 2)], paint.hex_rgba('3a6fd8'), 2)
    c.shape([('line', [(12, 18), (20, 21), (12, 24), (20, 27)], 2)], paint.hex_rgba('c8ccd4'))


@picture(32, 32)
def salad(c):
    c.shape([('ellipse', 16, 22, 14, 8)], paint.hex_rgba('e8e2d4'), 2)
    c.shape([('ellipse', 10, 15, 7, 6), ('ellipse', 20, 13, 8, 7), ('ellipse', 16, 18, 8, 5)],
            paint.hex_rgba('5cb85c'), 1)


@picture(32, 32)
def sexup(c):
    c.shape([('ellipse', 11, 12, 8, 8), ('ellipse', 21, 12, 8, 8), ('poly', [(4, 15), (28, 15), (16, 30)])],
            paint.hex_rgba('e84a8a'), 2)


PICKUPS = ['airtank', 'alcohol', 'burger', 'clubmate', 'pogostick', 'salad', 'sexup']


def region(name, colour=None):
    """A picture as an attachment; the attachment's own name may differ from the picture's."""
    w, h = PICTURES[name][:2]
    return dict(path=name, **skeleton_writer.region(w, h, colour))


def portal_json():
    """Both a portal end (skin "000_off") and a converter (one skin per converter type)."""
    bones = [{'name': 'end', 'parent': 'root', 'y': END_H / 2},
             {'name': 'arch', 'parent': 'root', 'y': ARCH_H / 2},
             {'name': 'swirl', 'parent': 'arch', 'y': -10}]
    # The skin decides what shows: a portal end, or an arch tinted by the converter type.
    slots = [{'name': 'end', 'bone': 'end', 'attachment': 'end'},
             {'name': 'arch', 'bone': 'arch', 'attachment': 'arch'},
             {'name': 'swirl', 'bone': 'swirl', 'attachment': 'swirl'}]
    skins = [skin('default', {}), skin('000_off', {'end': {'end': region('hz_portal_end')}})]
    for goal_type, kind in goals.TYPE_KINDS:
        colour = goals.creatures.KINDS[kind]['fur']
        skins.append(skin(goal_type, {'arch': {'arch': region('hz_arch', colour)},
                                      'swirl': {'swirl': region('hz_swirl')}}))
    spin = [{'time': 0, 'angle': 0}, {'time': 0.5, 'angle': 120}, {'time': 1.0, 'angle': 240},
            {'time': 1.5, 'angle': 360}]
    animations = {'portal_an': {'bones': {'swirl': {'rotate': spin}}}}
    return skeleton('portal002', ARCH_W, ARCH_H, bones, slots, skins, animations)


def enemy_json(name, part, animation, bob):
    w, h = PICTURES[part][:2]
    bones = [{'name': 'body', 'parent': 'root', 'y': h / 2}]
    slots = [{'name': 'body', 'bone': 'body', 'attachment': part}]
    skins = [skin('default', {'body': {part: region(part)}})]
    moves = [{'time': 0, 'y': 0}, {'time': 0.3, 'y': bob}, {'time': 0.6, 'y': 0}]
    squash = [{'time': 0, 'x': 1, 'y': 1}, {'time': 0.3, 'x': 1.05, 'y': 0.95}, {'time': 0.6, 'x': 1, 'y': 1}]
    animations = {animation: {'bones': {'body': {'translate': moves, 'scale': squash}}}}
    return skeleton(name, w, h, bones, slots, skins, animations)


def spikes_json():
    count = 5
    bones = [{'name': 'spike%d' % i, 'parent': 'root', 'x': (i - (count - 1) / 2) * SPIKE_W, 'y': -SPIKE_H / 2}
             for i in range(count)]
    slots = [{'name': 'spike%d' % i, 'bone': 'spike%d' % i, 'attachment': 'hz_spike'} for i in range(count)]
    skins = [skin('default', {'spike%d' % i: {'hz_spike': region('hz_spike')} for i in range(count)})]
    return skeleton('spikes001', SPIKE_W * count, SPIKE_H, bones, slots, skins, {})


def fire_json():
    bones = [{'name': 'nozzle', 'parent': 'root', 'y': 12},
             {'name': 'flame', 'parent': 'root', 'y': 24 + 80}]
    slots = [{'name': 'nozzle', 'bone': 'nozzle', 'attachment': 'hz_nozzle'},
             {'name': 'flame', 'bone': 'flame', 'attachment': 'hz_flame'}]
    skins = [skin('default', {'nozzle': {'hz_nozzle': region('hz_nozzle')},
                              'flame': {'hz_flame': region('hz_flame')}})]
    flicker = [{'time': 0, 'x': 1, 'y': 1}, {'time': 0.1, 'x': 0.85, 'y': 1.05}, {'time': 0.2, 'x': 1, 'y': 1}]
    shrink = [{'time': 0, 'x': 1, 'y': 1}, {'time': 0.2, 'x': 0.01, 'y': 0.01}]
    animations = {'burn': {'bones': {'flame': {'scale': flicker}}},
                  'off': {'bones': {'flame': {'scale': shrink}}}}
    return skeleton('fire001', 40, 184, bones, slots, skins, animations)


def pickups_json():
    bones = [{'name': 'item', 'parent': 'root', 'y': 16}]
    slots = [{'name': 'item', 'bone': 'item', 'attachment': 'item'}]
    skins = [skin('default', {})] + [skin(name, {'item': {'item': region('hz_' + name)}}) for name in PICKUPS]
    return skeleton('powerups001', 32, 32, bones, slots, skins, {})


def make(data_dir, write_text, work_dir):
    """Writes the pictures and skeletons; returns the GFX entries and the skeleton files."""
    gfx = paint.write_pictures(PICTURES, 'hazards', data_dir, work_dir)
    skeletons = {
        'portal002': portal_json(),
        'enemy001': enemy_json('enemy001', 'hz_walker', '002', 4),
        'enemy002': enemy_json('enemy002', 'hz_fish', 'schweben_zwinkern', 8),
        'enemy003': enemy_json('enemy003', 'hz_cloud', '003', 6),
        'spikes001': spikes_json(),
        'fire001': fire_json(),
        'powerups001': pickups_json(),
    }
    return gfx, skeleton_writer.write(data_dir, write_text, skeletons)
