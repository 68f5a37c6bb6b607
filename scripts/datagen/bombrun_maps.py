"""The maps of the pack "Bomb Run" (maps/bombrun/): carried items and mechanisms on the way home.

"0001P.xml" has a spawner, a key and the lock it opens; "0004P.xml" a bomb to carry to the
destructible wall that bars the way; "050_movingwall.xml" a step down onto a trampoline and the
three areas. Layouts as maps.LAYOUTS has them, with the level objects as element lines.
"""
from map_elements import element


GROUND = 400  # y of the ground blocks' top

LAYOUTS = {
    # The lock bridges the gap between the meadow and a wall too high to jump: only whoever carries
    # the key drops through it to the lower meadow and the goals.
    'maps/bombrun/0001P.xml': {
        'boxes': [(1856, GROUND - 800, 64, 800, 36), (0, GROUND, 1696, 256, 31),
                  (1200, GROUND + 500, 2304, 256, 37)],
        'creatures': [('quenvik', 200, 200, 1), ('quenvik', 350, 200, 0), ('quenvik', 500, 200, 0)],
        'objects': [
            element('Spawner', [('x', 700), ('y', GROUND - 100)]),
            element('Key', [('x', 1200), ('y', GROUND - 160), ('color', 2)]),
            element('Lock', [('x', 1696), ('y', GROUND - 40), ('color', 2)]),
        ],
    },
    # A wall of destructible ground too high to jump; the bomb lies at its foot.
    'maps/bombrun/0004P.xml': {
        'boxes': [(0, GROUND, 2304, 256, 32)],
        'creatures': [('quenvik', 100, 200, 1), ('quenvik', 250, 200, 0), ('quenvik', 700, 200, 0)],
        'objects': [
            element('Bomb', [('x', 1250), ('y', GROUND - 80), ('timer', 3)]),
            element('BombDoor', [('x', 1400), ('y', GROUND - 500), ('width', 64), ('height', 500), ('seed', 33)]),
        ],
    },
    'maps/bombrun/050_movingwall.xml': {
        'boxes': [(0, GROUND - 200, 1024, 456, 34), (1024, GROUND, 2048, 256, 35)],
        'creatures': [('quenvik', 200, 0, 1), ('quenvik', 350, 0, 0), ('wheelie', 500, 0, 0)],
        'objects': [
            element('Accelerator', [('x', 600), ('y', GROUND - 264), ('width', 256), ('height', 64), ('speed', 40)]),
            element('Trampoline', [('x', 1120), ('y', GROUND - 70), ('speed', 2)]),
            element('GreenSlime', [('x', 1500), ('y', GROUND - 64), ('width', 256), ('height', 64)]),
            element('NoJump', [('x', 2000), ('y', GROUND - 64), ('width', 256), ('height', 64)]),
        ],
    },
}
