"""The maps of the pack "maps/ball/": levers, buttons, doors and moving platforms.

Each layout has the fields of maps.LAYOUTS (ground blocks, creatures, goals placed by maps.py at
the end of the rightmost block) and 'objects': the further elements of the "Entities" section as
lines of XML, written after the goals. Map paths and headers come from maplist.
"""
from map_elements import element_lines

BALL = 'maps/ball/'


class Twister:
    """The standard 32-bit Mersenne Twister with its standard seeding, as the game's ground uses it."""

    def __init__(self, seed):
        self.state = [seed & 0xffffffff]
        for i in range(1, 624):
            previous = self.state[-1]
            self.state.append((1812433253 * (previous ^ (previous >> 30)) + i) & 0xffffffff)
        self.index = 624

    def next(self):
        if self.index >= 624:
            for i in range(624):
                y = (self.state[i] & 0x80000000) | (self.state[(i + 1) % 624] & 0x7fffffff)
                self.state[i] = self.state[(i + 397) % 624] ^ (y >> 1) ^ (0x9908b0df if y & 1 else 0)
            self.index = 0
        y = self.state[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9d2c5680
        y ^= (y << 15) & 0xefc60000
        y ^= y >> 18
        return y

    def value(self):
        """The game's draw: |the output as a signed 32-bit number| modulo 2047."""
        y = self.next()
        signed = y - (1 << 32) if y & 0x80000000 else y
        return abs(signed) % 2047


def tile(length):
    return length if length % 32 == 0 else int((length / 32 + 1) * 32)


def top_edge(width, height, seed):
    """The top edge points (x, y) of a ground block's outline, relative to its polygon's corner."""
    twister = Twister(seed)
    rough = lambda: twister.value() % 50
    rough()
    c = width
    while True:
        c -= min(c, 256)
        rough()
        if c <= 0:
            break
    t = 50 - 2 * rough()
    points = [(0, t)]
    e = 0
    while True:
        t = max(t - 20, min(t + 20, 50 - 2 * rough()))
        e = e + 256 if width - e > 255 else width
        points.append((e, t))
        if e >= width:
            break
    return points


def ground_top(box, x):
    """The y of a ground block's top edge at level x."""
    bx, by, width, height, seed = box
    points = top_edge(tile(width), tile(height) - 2, seed)
    u = x - bx
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if x0 <= u <= x1:
            return by + 2 + y0 + (y1 - y0) * (u - x0) / (x1 - x0)
    raise ValueError('x outside the block')


def door_stack(floor, x, count):
    """Doors on top of each other at level x; the lowest body reaches 40 below the floor's top."""
    top = ground_top(floor, x + 35)
    return [element_lines('Door', [('x', x), ('y', round(top) - 150 - 180 * i)]) for i in range(count)]


def lever(floor, x, pairs, targets):
    """A lever standing on the floor at level x."""
    y = round(ground_top(floor, x + 91)) - 113
    return element_lines('Switch', [('x', x), ('y', y)] + pairs, targets)


def button(floor, x, pairs, targets):
    """A button sunk into the floor at level x so that walking creatures touch its box."""
    y = round(ground_top(floor, x + 84)) - 59
    return element_lines('Schalter', [('x', x), ('y', y)] + pairs, targets)


def platform(x, y, width, height, pairs, waypoints):
    return element_lines('MovingBox', [('x', x), ('y', y), ('width', width), ('height', height)] + pairs,
                         [element_lines('Waypoint', [('x', wx), ('y', wy)]) for wx, wy in waypoints])


LAYOUTS = {
    # A lever opens a gate of two doors: the leader barks beside it, then the herd walks through.
    BALL + '038_no mans sky.xml': {
        'boxes': [(0, 400, 2304, 256, 21)],
        'creatures': [('quenvik', 150, 250, 1), ('quenvik', 250, 250, 0), ('dandrik', 350, 250, 0)],
        'objects': lambda boxes: lever(boxes[0], 600, [('value', 1), ('value2', 0)], door_stack(boxes[0], 1100, 2)),
    },
    # A button starts the lift in the well; it carries the herd up to the high ground on the right.
    BALL + '040_movingball.xml': {
        'boxes': [(0, 600, 1024, 256, 22), (1536, 300, 1280, 556, 23)],
        'creatures': [('quenvik', 150, 450, 1), ('dandrik', 250, 450, 0), ('dandrik', 350, 450, 0)],
        'objects': lambda boxes: button(boxes[0], 600, [('value', 2), ('color', 'gelb')],
                                        [platform(1024, 700, 512, 128, [('speed', 0)], [(1024, 240)])]),
    },
    # A lever raises a bridge into the gap; a button on the far side opens the gate before the goals.
    BALL + '044_Level05.xml': {
        'boxes': [(0, 400, 1024, 256, 24), (1536, 400, 1536, 256, 25)],
        'creatures': [('quenvik', 150, 250, 1), ('quenvik', 250, 250, 0), ('dandrik', 350, 250, 0)],
        'objects': lambda boxes: (
            lever(boxes[0], 460, [('value', 2), ('value2', 0)],
                  [platform(1024, 900, 512, 256, [('oneway', 1), ('speed', 0)], [(1024, 398)])])
            + button(boxes[1], 1700, [('value', 1), ('color', 'rot')], door_stack(boxes[1], 2100, 2))),
    },
}
