"""The skeletons of levers ("switch001"), buttons ("schalter001") and doors ("door001"), their pictures.

Each skeleton stands at the bottom centre of its object's area (y up in the skeleton). A lever is a
stone block with a stick that leans left when off and right when on; "trigger_on" and "trigger_off"
throw it over. A button is a plate with a cap in one of four colours (the skins "blau", "gelb",
"gruen" and "rot"); "trigger_on" presses the cap down. A door is a wooden gate between two posts
with a lamp above it; "close" holds the gate down with a red lamp, "open" holds it raised into the
lintel with a green lamp. Moving platforms are ground and use the ground's pictures.
"""
import paint
import skeleton_writer
from skeleton_writer import named_region, skeleton, skin

LEVER_BASE_W, LEVER_BASE_H = 150, 56
STICK_W, STICK_H = 24, 96
KNOB = 40
PLATE_W, PLATE_H = 160, 26
CAP_W, CAP_H = 110, 40
POST_W, POST_H = 18, 213
GATE_W, GATE_H = 52, 180
LINTEL_W, LINTEL_H = 79, 22
LAMP = 22

BUTTON_COLOURS = [('blau', '3a7bd5'), ('gelb', 'f2c230'), ('gruen', '4caf50'), ('rot', 'd9443a')]
LEVER_ANGLE = 30
RED, GREEN = 'e53935', '43d35a'

PICTURES = {}
picture = paint.picture_registry(PICTURES, 'switch_')


@picture(LEVER_BASE_W, LEVER_BASE_H)
def lever_base(c):
    c.shape([('rrect', 6, 10, LEVER_BASE_W - 6, LEVER_BASE_H - 4, 12)], paint.hex_rgba('8d8f99'), 3)
    c.shape([('rrect', 16, 18, LEVER_BASE_W - 16, 26, 4)], paint.hex_rgba('a9acb8'))
    c.shape([('ellipse', LEVER_BASE_W / 2, 12, 18, 10)], paint.hex_rgba('55586a'), 2)


@picture(STICK_W, STICK_H)
def stick(c):
    c.shape([('rrect', 6, 4, STICK_W - 6, STICK_H - 2, 5)], paint.hex_rgba('7a5230'), 2)


@picture(KNOB, KNOB)
def knob(c):
    c.shape([('ellipse', KNOB / 2, KNOB / 2, KNOB / 2 - 4, KNOB / 2 - 4)], paint.hex_rgba('d9443a'), 3)
    c.shape([('ellipse', KNOB / 2 - 5, KNOB / 2 - 6, 6, 5)], paint.hex_rgba('f4a49c'))


@picture(PLATE_W, PLATE_H)
def plate(c):
    c.shape([('rrect', 4, 4, PLATE_W - 4, PLATE_H - 2, 8)], paint.hex_rgba('6d7080'), 3)


@picture(CAP_W, CAP_H)
def cap(c):
    # White with a light second tone: the skins tint it.
    c.shape([('rrect', 6, 6, CAP_W - 6, CAP_H - 2, 16)], paint.WHITE, 3)
    c.shape([('rrect', 18, 12, CAP_W - 18, 18, 4)], paint.SHADE)


@picture(POST_W, POST_H)
def post(c):
    c.shape([('rrect', 3, 2, POST_W - 3, POST_H - 2, 4)], paint.hex_rgba('6b6e7a'), 2)


@picture(GATE_W, GATE_H)
def gate(c):
    c.shape([('rrect', 4, 4, GATE_W - 4, GATE_H - 4, 4)], paint.hex_rgba('9a6a3c'), 3)
    for x in (16, 26, 36):
        c.shape([('line', [(x, 12), (x, GATE_H - 12)], 3)], paint.hex_rgba('7a5230'))
    for y in (40, GATE_H - 40):
        c.shape([('rrect', 8, y - 5, GATE_W - 8, y + 5, 2)], paint.hex_rgba('55586a'))


@picture(LINTEL_W, LINTEL_H)
def lintel(c):
    c.shape([('rrect', 2, 2, LINTEL_W - 2, LINTEL_H - 2, 4)], paint.hex_rgba('55586a'), 2)


@picture(LAMP, LAMP)
def lamp(c):
    # White: the animations colour it red or green.
    c.shape([('ellipse', LAMP / 2, LAMP / 2, LAMP / 2 - 3, LAMP / 2 - 3)], paint.WHITE, 2)


def lever_json():
    bones = [{'name': 'base', 'parent': 'root', 'y': LEVER_BASE_H / 2},
             {'name': 'lever', 'parent': 'root', 'y': LEVER_BASE_H - 12, 'rotation': LEVER_ANGLE},
             {'name': 'stick', 'parent': 'lever', 'y': STICK_H / 2},
             {'name': 'knob', 'parent': 'lever', 'y': STICK_H}]
    slots = [{'name': 'stick', 'bone': 'stick', 'attachment': 'switch_stick'},
             {'name': 'knob', 'bone': 'knob', 'attachment': 'switch_knob'},
             {'name': 'base', 'bone': 'base', 'attachment': 'switch_lever_base'}]
    attachments = {'stick': named_region('switch_stick', STICK_W, STICK_H),
                   'knob': named_region('switch_knob', KNOB, KNOB),
                   'base': named_region('switch_lever_base', LEVER_BASE_W, LEVER_BASE_H)}
    # Off leans left (positive angle, y up), on leans right; the throw ends on the new side.
    throw = {'trigger_on': [(0, 0), (0.25, -2 * LEVER_ANGLE)], 'trigger_off': [(0, -2 * LEVER_ANGLE), (0.25, 0)]}
    animations = {name: {'bones': {'lever': {'rotate': [{'time': t, 'angle': a} for t, a in keys]}}}
                  for name, keys in throw.items()}
    return skeleton('switch001', 182, 113, bones, slots, [skin('default', attachments)], animations)


def button_json():
    bones = [{'name': 'plate', 'parent': 'root', 'y': PLATE_H / 2},
             {'name': 'cap', 'parent': 'root', 'y': PLATE_H + CAP_H / 2 - 8}]
    slots = [{'name': 'cap', 'bone': 'cap', 'attachment': 'switch_cap'},
             {'name': 'plate', 'bone': 'plate', 'attachment': 'switch_plate'}]
    attachments = {'cap': named_region('switch_cap', CAP_W, CAP_H),
                   'plate': named_region('switch_plate', PLATE_W, PLATE_H)}
    skins = [skin('default', attachments)]
    skins += [skin(name, {'cap': named_region('switch_cap', CAP_W, CAP_H, colour)}) for name, colour in BUTTON_COLOURS]
    press = [{'time': 0, 'x': 0, 'y': 0}, {'time': 0.15, 'x': 0, 'y': -CAP_H / 2 + 4}]
    animations = {'trigger_on': {'bones': {'cap': {'translate': press}}}}
    return skeleton('schalter001', 169, 69, bones, slots, skins, animations)


def door_json():
    half = LINTEL_W / 2 - POST_W / 2
    bones = [{'name': 'post_left', 'parent': 'root', 'x': -half, 'y': POST_H / 2},
             {'name': 'post_right', 'parent': 'root', 'x': half, 'y': POST_H / 2},
             {'name': 'gate', 'parent': 'root', 'y': 213 - 10 - GATE_H / 2},
             {'name': 'lintel', 'parent': 'root', 'y': 213 - LINTEL_H / 2},
             {'name': 'lamp', 'parent': 'lintel', 'y': LINTEL_H / 2 + LAMP / 2 - 2}]
    slots = [{'name': 'gate', 'bone': 'gate', 'attachment': 'switch_gate'},
             {'name': 'post_left', 'bone': 'post_left', 'attachment': 'switch_post'},
             {'name': 'post_right', 'bone': 'post_right', 'attachment': 'switch_post'},
             {'name': 'lintel', 'bone': 'lintel', 'attachment': 'switch_lintel'},
             {'name': 'lamp', 'bone': 'lamp', 'attachment': 'switch_lamp'}]
    attachments = {'gate': named_region('switch_gate', GATE_W, GATE_H),
                   'post_left': named_region('switch_post', POST_W, POST_H),
                   'post_right': named_region('switch_post', POST_W, POST_H),
                   'lintel': named_region('switch_lintel', LINTEL_W, LINTEL_H),
                   'lamp': named_region('switch_lamp', LAMP, LAMP)}

    def hold(raise_by, lamp_colour):
        # Looped, so the pose is held: the gate stays where the door's state puts it.
        return {'bones': {'gate': {'translate': [{'time': 0, 'x': 0, 'y': raise_by},
                                                 {'time': 0.5, 'x': 0, 'y': raise_by}]}},
                'slots': {'lamp': {'color': [{'time': 0, 'color': lamp_colour + 'ff'},
                                             {'time': 0.5, 'color': lamp_colour + 'ff'}]}}}
    animations = {'close': hold(0, RED), 'open': hold(GATE_H - 24, GREEN)}
    return skeleton('door001', 79, 213 + LAMP, bones, slots, [skin('default', attachments)], animations)


SKELETONS = {'switch001': lever_json, 'schalter001': button_json, 'door001': door_json}


def make(data_dir, write_text, work_dir):
    """Writes the pictures and skeletons of levers, buttons and doors; returns the GFX entries and
    the skeleton files."""
    gfx = paint.write_pictures(PICTURES, 'switches', data_dir, work_dir)
    return gfx, skeleton_writer.write(data_dir, write_text, {name: SKELETONS[name]() for name in SKELETONS})
