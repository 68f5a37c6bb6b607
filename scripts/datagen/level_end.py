"""The level-end screen's data: the rating skeletons "rating_crown", "rating_bone", "rating_dogs",
"rating_perfect", the failure skeletons "rating_fail" and "intro_hd2", their pictures, and the
UI documents "ingame_end.rml" and "score.fragment.rml" in the main menu's style.

The three rating skeletons stand at one anchor in the lower right of the screen (large scale,
window / (1280, 720) x 1.5), so each draws its badge at its own place beside the others: crown
left, bone middle, dogs right. Their animations:
  "off"      the badge dim and grey (a pose; also looped for a rating never earned),
  "on"       the badge lit (looped for a rating earned in an earlier run),
  "ani"      from dim to lit with a pop; the "audio" event marks the impact,
  "perfect"  a golden turn of the lit badge.
"rating_perfect" plays "001": a star that grows in behind the badges (small scale). On a lost
run "intro_hd2" shows a sad creature at the creature anchor in the upper right ("animation03"
drops it in) and "rating_fail" a rain cloud above it ("ani001" drifts it in, "ani002" rains).
y is up in the skeletons.
"""
import math
import os

import menu
import paint
import skeleton_writer
from skeleton_writer import named_region

GOLD = 'ffd23f'
BADGE = 128           # badge size in skeleton units
BADGE_X = {'crown': -170, 'bone': 0, 'dogs': 170}
DIM = 'ffffff66'      # the "off" tint: the slot colour multiplies the picture
DIM_ICON = '8a8290aa'
LIT = 'ffffffff'

PICTURES = {}
picture = paint.picture_registry(PICTURES, 'end_')


@picture(BADGE, BADGE)
def badge(c):
    c.shape([('ellipse', 64, 64, 56, 56)], paint.hex_rgba(GOLD), 4)
    c.shape([('ellipse', 64, 64, 44, 44)], paint.hex_rgba('ffe08a'))
    c.shape([('ellipse', 64, 68, 40, 36)], paint.hex_rgba('f2b632'))


@picture(96, 96)
def crown(c):
    c.shape([('poly', [(12, 78), (12, 28), (32, 50), (48, 16), (64, 50), (84, 28), (84, 78)])],
            paint.hex_rgba('fff3c4'), 4)
    c.shape([('ellipse', 48, 62, 7, 7)], paint.hex_rgba('e2452f'))


@picture(96, 96)
def bone(c):
    white = paint.hex_rgba('f4ecd8')
    c.shape([('line', [(26, 70), (70, 26)], 16), ('ellipse', 20, 64, 10, 10), ('ellipse', 32, 76, 10, 10),
             ('ellipse', 64, 20, 10, 10), ('ellipse', 76, 32, 10, 10)], white, 4)


@picture(96, 96)
def dogs(c):
    fur = paint.hex_rgba('c98b4f')
    for cx in (30, 66):
        c.shape([('ellipse', cx, 56, 18, 16), ('ellipse', cx - 12, 40, 6, 10), ('ellipse', cx + 12, 40, 6, 10)],
                fur, 4)
        c.shape([('ellipse', cx - 6, 54, 3, 3), ('ellipse', cx + 6, 54, 3, 3)], paint.OUTLINE)


@picture(256, 256)
def star(c):
    c.shape(paint.rays(128, 128, 70, 118, 16, 8), paint.hex_rgba('ffe08a', 200))
    points = []
    for i in range(10):
        a = -math.pi / 2 + math.pi * i / 5
        r = 92 if i % 2 == 0 else 40
        points.append((128 + r * math.cos(a), 128 + r * math.sin(a)))
    c.shape([('poly', points)], paint.hex_rgba(GOLD), 5)


@picture(240, 140)
def cloud(c):
    c.shape([('ellipse', 70, 80, 50, 40), ('ellipse', 128, 62, 60, 52), ('ellipse', 180, 84, 46, 36),
             ('rrect', 30, 80, 216, 118, 18)], paint.hex_rgba('7d7888'), 4)


@picture(24, 40)
def drop(c):
    c.shape([('poly', [(12, 4), (20, 24), (4, 24)]), ('ellipse', 12, 26, 8, 8)], paint.hex_rgba('6fa8dc'), 2)


@picture(220, 170)
def sad_dog(c):
    fur = paint.hex_rgba('e8c07a')
    c.shape([('ellipse', 110, 120, 90, 44)], fur, 4)                          # body lying down
    c.shape([('ellipse', 62, 92, 48, 42), ('ellipse', 30, 100, 14, 30), ('ellipse', 96, 104, 14, 28)], fur, 4)
    c.shape([('line', [(40, 86), (54, 90)], 4), ('line', [(68, 90), (82, 86)], 4)], paint.OUTLINE)  # closed eyes
    c.shape([('ellipse', 60, 112, 8, 6)], paint.OUTLINE)                       # nose
    c.shape([('ellipse', 86, 100, 4, 6)], paint.hex_rgba('6fa8dc'))           # tear


def skeleton(name, bones, slots, attachments, animations, events=None):
    """A skeleton drawn around the screen anchor it stands at, with its default skin."""
    return skeleton_writer.skeleton(name, 600, 600, bones, slots, [skeleton_writer.skin('default', attachments)],
                                    animations, events, x=-300, y=-300)


def colours(*keys):
    return [{'time': t, 'color': colour} for t, colour in keys]


def rating_json(kind):
    """One rating badge with its icon, at its place beside the other two."""
    x = BADGE_X[kind]
    bones = [{'name': 'badge', 'parent': 'root', 'x': x}, {'name': 'icon', 'parent': 'badge'}]
    slots = [{'name': 'badge', 'bone': 'badge', 'attachment': 'end_badge', 'color': DIM},
             {'name': 'icon', 'bone': 'icon', 'attachment': 'end_' + kind, 'color': DIM_ICON}]
    attachments = {'badge': named_region('end_badge', BADGE, BADGE), 'icon': named_region('end_' + kind, 96, 96)}
    lit = {'badge': {'color': colours((0, LIT))}, 'icon': {'color': colours((0, LIT))}}
    dim = {'badge': {'color': colours((0, DIM))}, 'icon': {'color': colours((0, DIM_ICON))}}
    rest = {'badge': {'scale': [{'time': 0, 'x': 1, 'y': 1}], 'rotate': [{'time': 0, 'angle': 0}]}}
    pop = {'badge': {'scale': [{'time': 0, 'x': 1, 'y': 1}, {'time': 0.25, 'x': 1.45, 'y': 1.45},
                               {'time': 0.4, 'x': 0.9, 'y': 0.9}, {'time': 0.6, 'x': 1, 'y': 1}],
                     'rotate': [{'time': 0, 'angle': 0}, {'time': 0.25, 'angle': 12}, {'time': 0.6, 'angle': 0}]}}
    turn = {'badge': {'rotate': [{'time': 0, 'angle': 0}, {'time': 0.4, 'angle': 180}, {'time': 0.8, 'angle': 360}],
                      'scale': [{'time': 0, 'x': 1, 'y': 1}, {'time': 0.4, 'x': 1.25, 'y': 1.25},
                                {'time': 0.8, 'x': 1, 'y': 1}]}}
    animations = {
        'off': {'slots': dim, 'bones': rest},
        'on': {'slots': lit, 'bones': rest},
        'ani': {'slots': {'badge': {'color': colours((0, DIM), (0.25, LIT))},
                          'icon': {'color': colours((0, DIM_ICON), (0.25, LIT))}},
                'bones': pop, 'events': [{'time': 0.25, 'name': 'audio'}]},
        'perfect': {'slots': lit, 'bones': turn},
    }
    return skeleton('rating_' + kind, bones, slots, attachments, animations, {'audio': {}})


def perfect_json():
    bones = [{'name': 'star', 'parent': 'root', 'y': 40}]
    slots = [{'name': 'star', 'bone': 'star', 'attachment': 'end_star'}]
    grow = {'star': {'scale': [{'time': 0, 'x': 0.01, 'y': 0.01}, {'time': 0.5, 'x': 1.3, 'y': 1.3},
                               {'time': 0.8, 'x': 1.1, 'y': 1.1}],
                     'rotate': [{'time': 0, 'angle': -90}, {'time': 0.8, 'angle': 0}]}}
    return skeleton('rating_perfect', bones, slots, {'star': named_region('end_star', 256, 256)},
                    {'001': {'bones': grow}})


def fail_json():
    bones = [{'name': 'cloud', 'parent': 'root', 'y': -20}]
    bones += [{'name': 'drop%d' % i, 'parent': 'cloud', 'x': x, 'y': -70} for i, x in enumerate((-60, 0, 60))]
    slots = [{'name': 'cloud', 'bone': 'cloud', 'attachment': 'end_cloud'}]
    slots += [{'name': 'drop%d' % i, 'bone': 'drop%d' % i} for i in range(3)]
    attachments = {'cloud': named_region('end_cloud', 240, 140)}
    for i in range(3):
        attachments['drop%d' % i] = named_region('end_drop', 24, 40)
    drift = {'cloud': {'translate': [{'time': 0, 'x': 400, 'y': 0}, {'time': 1.0, 'x': 0, 'y': 0}]}}
    rain = {'cloud': {'translate': [{'time': 0, 'x': 0, 'y': 0}, {'time': 0.8, 'x': 0, 'y': 6},
                                    {'time': 1.6, 'x': 0, 'y': 0}]}}
    for i in range(3):
        start = 0.5 * i
        rain['drop%d' % i] = {'translate': [{'time': 0, 'x': 0, 'y': 0}, {'time': start, 'x': 0, 'y': 0},
                                            {'time': start + 0.6, 'x': 0, 'y': -120}, {'time': 1.6, 'x': 0, 'y': -120}]}
    drops_on = {'drop%d' % i: {'attachment': [{'time': 0, 'name': 'end_drop'}]} for i in range(3)}
    animations = {'ani001': {'bones': drift}, 'ani002': {'bones': rain, 'slots': drops_on}}
    return skeleton('rating_fail', bones, slots, attachments, animations)


def sad_dog_json():
    # Below the anchor: the anchor sits near the top of the screen.
    bones = [{'name': 'dog', 'parent': 'root', 'y': -260}]
    slots = [{'name': 'dog', 'bone': 'dog', 'attachment': 'end_sad_dog'}]
    drop_in = {'dog': {'translate': [{'time': 0, 'x': 0, 'y': 300}, {'time': 0.5, 'x': 0, 'y': 0},
                                     {'time': 0.65, 'x': 0, 'y': 16}, {'time': 0.8, 'x': 0, 'y': 0}],
                       'scale': [{'time': 0.5, 'x': 1, 'y': 1}, {'time': 0.6, 'x': 1.1, 'y': 0.85},
                                 {'time': 0.8, 'x': 1, 'y': 1}]}}
    return skeleton('intro_hd2', bones, slots, {'dog': named_region('end_sad_dog', 220, 170)},
                    {'animation03': {'bones': drop_in}})


# The screen's buttons stand in a column on the left, clear of the ratings and the creature;
# "next-button" is empty until a won run writes its button into it.
END = """  <div id="end-menu" style="position: absolute; left: 120px; top: 200px; width: 320px;">
    <div id="next-button"></div>
    <button id="restart">Restart</button>
    <button id="exit">Exit</button>
  </div>
"""

# The screen's container fragment; the screen never fills its container.
SCORE_FRAGMENT = """<div class="entry">
  <div class="info">%name%</div>
</div>
"""


def make(data_dir, write_text, work_dir):
    """Writes the pictures, skeletons and documents; returns the GFX entries and the skeleton files."""
    gfx = paint.write_pictures(PICTURES, 'level_end', data_dir, work_dir)
    skeletons = {'rating_%s' % kind: rating_json(kind) for kind in BADGE_X}
    skeletons['rating_perfect'] = perfect_json()
    skeletons['rating_fail'] = fail_json()
    skeletons['intro_hd2'] = sad_dog_json()
    write_text(os.path.join(data_dir, 'ui', 'ingame_end.rml'), menu.document('Level end', END))
    write_text(os.path.join(data_dir, 'ui', 'score.fragment.rml'), SCORE_FRAGMENT)
    return gfx, skeleton_writer.write(data_dir, write_text, skeletons)
