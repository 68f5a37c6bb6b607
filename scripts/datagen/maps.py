"""The map files of our packs: ground blocks, creatures and goals, one layout per map.

Map paths and the header attributes of the root element come from maplist, so the menus and
the level agree. Units are scene units (y downward); a creature stands about 64 units tall and
starts well above the ground, whose top line wanders up to 48 units above a box's y.
"""
import os
import sys

import bombrun_maps
import bone_maps
import maplist
import hazard_maps
from map_elements import element
from text_files import write_text
import switch_maps

# A ground block: (x, y, width, height, seed); every edge dressed.
# A creature: (kind, x, y, leader).
LAYOUTS = {
    'maps/LP1/0001.xml': {
        'boxes': [(0, 400, 1536, 256, 1)],
        'creatures': [('quenvik', 200, 200, 1), ('quenvik', 300, 200, 0), ('quenvik', 400, 200, 0)],
    },
    'maps/LP1/008_Level20.xml': {
        'boxes': [(0, 300, 512, 384, 2), (512, 400, 512, 288, 3), (1024, 500, 512, 192, 4)],
        'creatures': [('quenvik', 120, 100, 1), ('quenvik', 220, 100, 0), ('fat', 320, 100, 0)],
        'trophy': (1300, 400),
    },
    'maps/LP1/010_blast.xml': {
        'boxes': [(0, 400, 512, 256, 5), (576, 400, 384, 256, 6), (1024, 400, 512, 256, 7)],
        'creatures': [('quenvik', 150, 200, 1), ('quenvik', 250, 200, 0), ('small', 350, 200, 0)],
    },
    'maps/LP1/010_fat_speedy.xml': {
        'boxes': [(0, 400, 1792, 256, 8)],
        'creatures': [('quenvik', 200, 200, 1), ('fat', 320, 200, 0), ('wheelie', 440, 200, 0),
                      ('fat', 560, 200, 0)],
    },
    'maps/LP1/035_Level13.xml': {
        'boxes': [(0, 500, 512, 256, 9), (512, 420, 256, 336, 10), (768, 340, 256, 416, 11),
                  (1024, 260, 512, 496, 12)],
        'creatures': [('quenvik', 150, 300, 1), ('quenvik', 250, 300, 0), ('dandrik', 350, 300, 0)],
        'trophy': (1400, 160),
    },
    'maps/LP1/040_WauWall.xml': {
        # The wall first: ground of equal depth is drawn in file order, so the floor covers its foot.
        'boxes': [(800, 208, 64, 224, 14), (0, 400, 1536, 256, 13)],
        'creatures': [('quenvik', 200, 200, 1), ('quenvik', 300, 200, 0), ('pogo', 400, 200, 0)],
        'trophy': (1000, 300),
    },
    # Pack "Over the Hills": ground and goals only, one obstacle each.
    'maps/LP2/013_bombcar.xml': {
        'boxes': [(0, 400, 1024, 256, 21), (1024, 320, 768, 336, 22)],
        'creatures': [('quenvik', 200, 200, 1), ('pogo', 300, 200, 0), ('small', 400, 200, 0)],
    },
    'maps/LP2/020_MapRunner.xml': {
        'boxes': [(0, 400, 1024, 256, 23), (1088, 400, 1024, 256, 24), (2176, 400, 1024, 256, 25)],
        'creatures': [('quenvik', 200, 200, 1), ('wheelie', 300, 200, 0), ('quenvik', 400, 200, 0)],
    },
    'maps/LP2/039_Level23.xml': {
        'boxes': [(0, 500, 768, 256, 26), (768, 420, 512, 336, 27), (1280, 500, 1024, 256, 28)],
        'creatures': [('quenvik', 200, 300, 1), ('quenvik', 300, 300, 0), ('small', 400, 300, 0)],
    },
    'maps/LP2/060_opendoor.xml': {
        'boxes': [(0, 400, 1024, 256, 29), (1216, 400, 1024, 256, 30)],
        'creatures': [('quenvik', 200, 200, 1), ('small', 300, 200, 0), ('quenvik', 400, 200, 0)],
    },
    'maps/LP2/070_Level5.xml': {
        'boxes': [(0, 300, 512, 384, 31), (512, 460, 768, 224, 32), (1280, 380, 1024, 304, 33)],
        'creatures': [('quenvik', 120, 100, 1), ('quenvik', 220, 100, 0), ('dandrik', 320, 100, 0)],
    },
}

LAYOUTS.update(switch_maps.LAYOUTS)
LAYOUTS.update(hazard_maps.LAYOUTS)


LAYOUTS.update(bombrun_maps.LAYOUTS)
LAYOUTS.update(bone_maps.LAYOUTS)


# Goal type that takes each creature kind.
GOAL_TYPES = {'quenvik': 'normal', 'fat': 'big', 'evil': 'evil', 'ghost': 'ghost', 'diver': 'bone',
              'wheelie': 'sprinter', 'pogo': 'jumper', 'dandrik': 'ball', 'small': 'small', 'inverted': 'inverse'}
GOAL_WIDTH, GOAL_HEIGHT = 348, 381
GOAL_SPACING = 380


def with_goals(layout):
    """The boxes and goals of the map: the rightmost block grows to the right by one place per goal; on
    that stretch stand one goal for each follower (of its kind; a goal takes one creature) and, last,
    the leader portal of the leader's kind. Goals are (x, y, type, leader portal)."""
    boxes = list(layout['boxes'])
    end = max(range(len(boxes)), key=lambda i: boxes[i][0] + boxes[i][2])
    x, y, width, height, seed = boxes[end]
    followers = [kind for kind, _, _, leader in layout['creatures'] if not leader]
    leaders = [kind for kind, _, _, leader in layout['creatures'] if leader]
    kinds = [(kind, 0) for kind in followers] + [(kind, 1) for kind in leaders]
    boxes[end] = (x, y, width + GOAL_SPACING * len(kinds) + 64, height, seed)
    goals = []
    for i, (kind, portal) in enumerate(kinds):
        goals.append((x + width + 32 + GOAL_SPACING * i, y - GOAL_HEIGHT, GOAL_TYPES[kind], portal))
    return boxes, goals


def owned():
    """Every file this module writes, relative to the data folder."""
    return ['xml/' + path for path in maplist.map_paths()]


def map_text(path):
    """The map file: the header from maplist, then the creatures and the level objects."""
    layout = LAYOUTS[path]
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<Map%s>' % maplist.attribute_text(maplist.map_root_attributes(path)),
             '    <Quenviks>']
    for kind, x, y, leader in layout['creatures']:
        lines.append('        ' + element('Quenvik', [('type', kind), ('x', x), ('y', y), ('leader', leader)]))
    lines += ['    </Quenviks>', '    <Entities>']
    if 'goals' in layout:  # given outright where the creatures change kind on the way
        boxes, goals = layout['boxes'], layout['goals']
    else:
        boxes, goals = with_goals(layout)
    for x, y, width, height, seed in boxes:
        lines.append('        ' + element('Box', [('x', x), ('y', y), ('width', width), ('height', height),
                                                ('seed', seed)]))
    for x, y, goal_type, portal in goals:
        lines.append('        ' + element('Goal', [('x', x), ('y', y), ('type', goal_type),
                                                 ('leader_portal', portal)]))
    trophy = maplist.map_trophy(path)
    if trophy:
        x, y = layout['trophy']
        lines.append('        ' + element('Trophy', [('x', x), ('y', y), ('name', trophy)]))
    # Further objects may be placed on the final ground (see switch_maps).
    objects = layout.get('objects', [])
    lines += ['        ' + line for line in (objects(boxes) if callable(objects) else objects)]
    lines.append('    </Entities>')
    # Further sections (decorations, camera constraints) as lines, also on the final ground (see bone_maps).
    sections = layout.get('sections', [])
    lines += ['    ' + line for line in (sections(boxes) if callable(sections) else sections)]
    lines += ['</Map>', '']
    return '\n'.join(lines)


def write(data_dir, write_text):
    missing = set(maplist.map_paths()) - set(LAYOUTS)
    assert not missing, 'maps without a layout: %s' % sorted(missing)
    for path in maplist.map_paths():
        write_text(os.path.join(data_dir, 'xml', path), map_text(path))


if __name__ == '__main__':
    write(sys.argv[1], write_text)
