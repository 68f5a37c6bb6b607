"""Layouts of the "maps/wheelie/" pack: portals and converters, enemies, hazards and pick-ups.

Each layout lists its ground blocks and creatures as maps.py reads them, its goals given outright
(x, y, type, leader portal), since a converter or a pick-up changes what the leader is on its way,
and its further level objects as element lines in file order.
"""
from map_elements import element


GROUND = 400            # top of the floor blocks
GOAL_Y = GROUND - 381   # a goal standing on the floor
PICKUP_Y = GROUND - 64  # a pick-up hovering at a creature's middle, whatever the ground's roughness


def floor(x, width, seed):
    return (x, GROUND, width, 256, seed)


LAYOUTS = {
    # A wall too high to jump: the portal on this side leads past it.
    'maps/wheelie/020_Level07.xml': {
        'boxes': [floor(0, 1300, 21), (1200, -600, 100, 1000, 22), floor(1300, 1900, 23)],
        'creatures': [('quenvik', 440, 200, 1), ('quenvik', 200, 200, 0), ('small', 320, 200, 0)],
        'goals': [(2000, GOAL_Y, 'normal', 0), (2380, GOAL_Y, 'small', 0), (2760, GOAL_Y, 'normal', 1)],
        'objects': [
            # At the foot of the wall: whoever waits there is carried once the portal has rested.
            element('Portal', [('x1', 1160), ('y1', GROUND - 64), ('x2', 1500), ('y2', GROUND - 64)]),
            # A cloud drifting high over the far side.
            element('HerpDerp', [('x', 1700), ('y', -150), ('range', 400)]),
        ],
    },
    # A converter makes the leader a sprinter, whom the walking and floating monsters spare.
    'maps/wheelie/030_speedy.xml': {
        'boxes': [floor(0, 2800, 31)],
        'creatures': [('quenvik', 320, 200, 1), ('wheelie', 200, 200, 0)],
        'goals': [(2000, GOAL_Y, 'sprinter', 0), (2380, GOAL_Y, 'sprinter', 1)],
        'objects': [
            element('SmallPortal', [('x', 500), ('y', GROUND - 197), ('type', 'sprinter')]),
            element('BanBan', [('x', 1100), ('y', GROUND - 132), ('range', 300)]),
            element('Shark', [('x', 1500), ('y', GROUND - 100), ('range', -200)]),
        ],
    },
    # A row of spikes to jump, then a fire trap to pass while it rests.
    'maps/wheelie/Y040_tolvaran.xml': {
        'boxes': [floor(0, 2800, 41)],
        'creatures': [('quenvik', 440, 200, 1), ('ghost', 200, 200, 0), ('evil', 320, 200, 0)],
        'goals': [(1800, GOAL_Y, 'ghost', 0), (2180, GOAL_Y, 'evil', 0), (2560, GOAL_Y, 'normal', 1)],
        'objects': [
            element('Spikes', [('x', 700), ('y', GROUND - 130), ('width', 120)]),
            element('Firetrap', [('x', 1200), ('y', GROUND - 229), ('on', 150), ('off', 150)]),
        ],
    },
    # Every snack on the way changes the leader or waits for a kind it suits; the pogo stick last.
    # The sex-up bottle lies behind the start, for a follower that strays.
    'maps/wheelie/Z070_Level10.xml': {
        'boxes': [floor(0, 3200, 5)],
        'creatures': [('quenvik', 440, 200, 1), ('quenvik', 200, 200, 0)],
        'goals': [(2400, GOAL_Y, 'bone', 0), (2780, GOAL_Y, 'jumper', 1)],
        'objects': [element(name, [('x', x), ('y', PICKUP_Y)]) for name, x in [
            ('SexUp', 60), ('AirTank', 800), ('Alcohol', 1000), ('Burger', 1200), ('Salad', 1400),
            ('ClubMate', 1650), ('Pogostick', 1900)]],
    },
}
