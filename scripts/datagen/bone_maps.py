"""The maps of the pack "maps/bone/": trophies to pick up on the way and decorations around it.

"010_secondv2.xml" is a meadow walk past a trophy; "040_power dog.xml" a sign before a step with
its trophy on top; "070_quenvik2.xml" holds every element a map may have: the herd walks the
meadow under a ledge where the pack's lost things lie out of reach (every level object once,
most of them hazards), past a spawner, the trophy and the three kinds of area, while decorations
of every kind that has pictures stand about. Layouts as maps.LAYOUTS has them; 'objects' are the
further "Entities" lines and 'sections' the "Images" and "CameraConstraints" sections, both
placed on the final ground (the rightmost block grows by the goals).
"""
from map_elements import element
from switch_maps import button, door_stack, ground_top, lever, platform

BONE = 'maps/bone/'
GROUND = 400        # y of the floor blocks
PICKUP = 64         # a pick-up hovers this far above the ground, at a creature's middle

# Frame height of each decoration kind that has pictures (the loader's table).
DECORATION_HEIGHT = {
    'tree': 150, 'bone': 42, 'dino': 47, 'dirt': 62, 'flower': 35, 'mushroom': 43, 'nuclear': 77, 'rock': 77,
    'rock_medium': 65, 'rock_small': 28, 'root': 60, 'skull2': 62, 'owl': 82, 'big_objects_001': 384,
    'hint': 125,
}


def decorations(places):
    """An "Images" section: each (floor, kind, x, further attributes) stands on its floor at x. The loader
    moves an image down by its frame height and its skeleton stands at the bottom of its box, so
    the picture's foot is two frame heights below the element's y; it sinks a little into the grass."""
    lines = ['<Images>']
    for floor, kind, x, pairs in places:
        y = round(ground_top(floor, x)) - 2 * DECORATION_HEIGHT[kind] + 6
        lines.append('    ' + element(kind, [('x', x), ('y', y)] + pairs))
    return lines + ['</Images>']


def lost_and_found(shelf):
    """Every level object once, on the ledge above the meadow, where no creature reaches."""
    top = shelf[1]
    lines = [
        element('Key', [('x', 680), ('y', top - 160), ('color', 1)]),
        element('Lock', [('x', 800), ('y', top - 80), ('color', 1)]),
        element('Bomb', [('x', 960), ('y', top - 80), ('radius', 120), ('timer', 4)]),
        element('BombDoor', [('x', 1060), ('y', top - 200), ('width', 64), ('height', 200), ('seed', 52)]),
    ]
    pickups = ['AirTank', 'Alcohol', 'Burger', 'ClubMate', 'Pogostick', 'Salad', 'SexUp']
    lines += [element(name, [('x', 1200 + 80 * i), ('y', top - PICKUP)]) for i, name in enumerate(pickups)]
    lines += [
        element('HerpDerp', [('x', 1300), ('y', top - 330), ('range', 400)]),
        element('Spikes', [('x', 1800), ('y', top - 130), ('width', 120)]),
        element('Firetrap', [('x', 2000), ('y', top - 229), ('on', 120), ('off', 180)]),
        element('BanBan', [('x', 2130), ('y', top - 132), ('range', 120)]),
        element('Shark', [('x', 2450), ('y', top - 100), ('range', -120)]),
    ]
    # A lever with its door and a button with its door; neither is ever used.
    lines += lever(shelf, 2560, [('value', 1), ('value2', 0), ('onetime', 1)], door_stack(shelf, 2740, 1))
    lines += button(shelf, 2860, [('value', 1), ('color', 'gruen')], door_stack(shelf, 3060, 1))
    lines += [
        element('SmallPortal', [('x', 3100), ('y', top - 197), ('type', 'sprinter')]),
        element('ToNormal', [('x', 3250), ('y', top - 197), ('type', 'normal')]),
        element('Portal', [('x1', 3420), ('y1', top - 64), ('x2', 3560), ('y2', top - 64)]),
        element('Trampoline', [('x', 3700), ('y', top - 70), ('speed', 1.5)]),
        # A drawable with neither a picture file nor a side draws nothing: its other forms name
        # pictures no skeleton holds.
        element('DrawableImage', [('x', 3800), ('y', top - 64), ('width', 64), ('height', 64), ('background', 0)]),
    ]
    lines += platform(3860, top - 200, 128, 32, [('speed', 1.0)], [(3860, top - 200), (3860, top - 320)])
    return lines


def every_element_objects(boxes):
    shelf, floor = boxes[0], boxes[1]
    lines = lost_and_found(shelf)
    lines += [
        element('Accelerator', [('x', 900), ('y', GROUND - 64), ('width', 256), ('height', 64), ('speed', 0.8)]),
        element('Spawner', [('x', 1500), ('y', GROUND - 100)]),
        element('NoJump', [('x', 2500), ('y', GROUND - 64), ('width', 256), ('height', 64)]),
        element('GreenSlime', [('x', 3000), ('y', GROUND - 64), ('width', 256), ('height', 64)]),
    ]
    return lines


def every_element_sections(boxes):
    floor = boxes[1]
    places = [('big_objects_001', 40, []), ('tree', 330, []), ('hint', 560, []), ('rock', 820, []),
              ('flower', 1080, []), ('mushroom', 1300, [('skin', 'pilz002')]), ('bone', 1700, []),
              ('rock_small', 1900, [('background', 0)]), ('dirt', 2300, []), ('root', 2720, [('mirrored_h', 1)]),
              ('skull2', 3350, []), ('dino', 3600, []), ('rock_medium', 3800, []), ('nuclear', 3950, [('z', 45.5)]),
              ('owl', 4010, [])]
    lines = decorations([(floor,) + place for place in places])
    # Walking under the middle of the ledge brings it into view.
    lines += ['<CameraConstraints>',
              '    ' + element('AreaConstraint', [('x', 2000), ('y', -300), ('ax', 1600), ('ay', 150), ('aw', 900),
                                                   ('ah', 250)]),
              '</CameraConstraints>']
    return lines


LAYOUTS = {
    # A walk over the meadow; the trophy lies on the way.
    BONE + '010_secondv2.xml': {
        'boxes': [(0, GROUND, 2600, 256, 51)],
        'creatures': [('quenvik', 200, 200, 1), ('quenvik', 320, 200, 0), ('small', 440, 200, 0)],
        'trophy': (1500, GROUND - 100),
        'sections': lambda boxes: decorations([(boxes[0],) + place for place in [
            ('tree', 60, []), ('flower', 700, []), ('mushroom', 980, []), ('rock_small', 1250, []),
            ('bone', 1800, [('background', 0)]), ('rock', 2200, [('mirrored_h', 1)])]]),
    },
    # The sign stands before a step too high to walk; the trophy waits on top.
    BONE + '040_power dog.xml': {
        'boxes': [(0, GROUND, 1200, 256, 53), (1200, GROUND - 90, 1400, 346, 54)],
        'creatures': [('quenvik', 200, 200, 1), ('quenvik', 320, 200, 0), ('pogo', 440, 200, 0)],
        'trophy': (1500, GROUND - 190),
        'sections': lambda boxes: decorations([
            (boxes[0], 'rock_medium', 100, []), (boxes[0], 'hint', 850, []), (boxes[1], 'tree', 1900, []),
            (boxes[1], 'flower', 2300, [('background', 0)])]),
    },
    # Every element a map may have (see lost_and_found).
    BONE + '070_quenvik2.xml': {
        'boxes': [(600, 0, 3400, 128, 55), (0, GROUND, 4200, 256, 56)],
        'creatures': [('quenvik', 200, 200, 1), ('quenvik', 320, 200, 0), ('quenvik', 440, 200, 0)],
        'trophy': (2100, GROUND - 100),
        'objects': every_element_objects,
        'sections': every_element_sections,
    },
}
