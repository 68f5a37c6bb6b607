"""The goals' skeletons "portal001" (ordinary goal) and "portal003" (leader portal), their pictures.

A goal is a doghouse in the colour of the creature kind it takes (white for "all"); each goal type
is a skin that tints the house, and a goal without a type shows the plain grey house. The skeleton
stands at the bottom centre of the goal's 348 x 381 area (y up in the skeleton). "on" makes the
doorway glow in a loop; "off" lets the glow shrink away after the rescue. The leader portal wears
a crown on its roof.
"""
import creatures
import paint
import skeleton_writer
from skeleton_writer import named_region, skeleton, skin

# Goal type and the creature kind whose fur colours its house.
TYPE_KINDS = [('normal', 'quenvik'), ('big', 'fat'), ('evil', 'evil'), ('ghost', 'ghost'), ('bone', 'diver'),
              ('sprinter', 'wheelie'), ('jumper', 'pogo'), ('ball', 'dandrik'), ('small', 'small'),
              ('inverse', 'inverted')]
ALL_COLOUR = 'ffffff'
PLAIN_COLOUR = 'b8b0c0'

HOUSE_W, HOUSE_H = 280, 230
ROOF_W, ROOF_H = 330, 130
DOOR_W, DOOR_H = 110, 150
GLOW_W, GLOW_H = 130, 170
CROWN_W, CROWN_H = 96, 64

PICTURES = {}
picture = paint.picture_registry(PICTURES, 'goal_')


@picture(HOUSE_W, HOUSE_H)
def house(c):
    # White and a light second tone, so that the skins' tints colour it.
    c.shape([('rrect', 8, 8, HOUSE_W - 8, HOUSE_H - 4, 10)], paint.WHITE, 3)
    for y in range(40, HOUSE_H - 20, 44):
        c.shape([('rrect', 16, y, HOUSE_W - 16, y + 5, 2)], paint.SHADE)


@picture(ROOF_W, ROOF_H)
def roof(c):
    c.shape([('poly', [(8, ROOF_H - 10), (ROOF_W / 2, 10), (ROOF_W - 8, ROOF_H - 10)])], paint.hex_rgba('d9443a'), 3)
    c.shape([('poly', [(40, ROOF_H - 22), (ROOF_W / 2, 34), (ROOF_W / 2, ROOF_H - 22)])], paint.hex_rgba('e2452f'))


@picture(DOOR_W, DOOR_H)
def door(c):
    c.shape([('rrect', 6, 6, DOOR_W - 6, DOOR_H - 2, 48)], paint.hex_rgba('3b2a1a'), 3)


@picture(GLOW_W, GLOW_H)
def glow(c):
    c.shape([('ellipse', GLOW_W / 2, GLOW_H / 2, GLOW_W / 2 - 6, GLOW_H / 2 - 6)], paint.hex_rgba('ffd23f', 110))
    c.shape([('ellipse', GLOW_W / 2, GLOW_H / 2 + 10, GLOW_W / 3, GLOW_H / 3)], paint.hex_rgba('ffe08a', 170))


@picture(CROWN_W, CROWN_H)
def crown(c):
    c.shape([('poly', [(8, CROWN_H - 8), (8, 16), (30, 36), (CROWN_W / 2, 6), (CROWN_W - 30, 36),
                       (CROWN_W - 8, 16), (CROWN_W - 8, CROWN_H - 8)])], paint.hex_rgba('ffd23f'), 3)


def skeleton_json(name, leader):
    bones = [{'name': 'house', 'parent': 'root', 'y': HOUSE_H / 2},
             {'name': 'roof', 'parent': 'root', 'y': HOUSE_H + ROOF_H / 2 - 20},
             {'name': 'door', 'parent': 'root', 'y': DOOR_H / 2 + 4},
             {'name': 'glow', 'parent': 'door'}]
    slots = [{'name': 'house', 'bone': 'house', 'attachment': 'goal_house'},
             {'name': 'roof', 'bone': 'roof', 'attachment': 'goal_roof'},
             {'name': 'door', 'bone': 'door', 'attachment': 'goal_door'},
             {'name': 'glow', 'bone': 'glow', 'attachment': 'goal_glow'}]
    default = {'house': named_region('goal_house', HOUSE_W, HOUSE_H, PLAIN_COLOUR),
               'roof': named_region('goal_roof', ROOF_W, ROOF_H),
               'door': named_region('goal_door', DOOR_W, DOOR_H),
               'glow': named_region('goal_glow', GLOW_W, GLOW_H)}
    if leader:
        bones.append({'name': 'crown', 'parent': 'roof', 'y': ROOF_H / 2 + 10})
        slots.append({'name': 'crown', 'bone': 'crown', 'attachment': 'goal_crown'})
        default['crown'] = named_region('goal_crown', CROWN_W, CROWN_H)
    skins = [skin('default', default), skin('all', {'house': named_region('goal_house', HOUSE_W, HOUSE_H, ALL_COLOUR)})]
    for goal_type, kind in TYPE_KINDS:
        colour = creatures.KINDS[kind]['fur']
        skins.append(skin(goal_type, {'house': named_region('goal_house', HOUSE_W, HOUSE_H, colour)}))
    pulse = [{'time': 0, 'x': 1, 'y': 1}, {'time': 0.6, 'x': 1.12, 'y': 1.08}, {'time': 1.2, 'x': 1, 'y': 1}]
    fade = [{'time': 0, 'x': 1, 'y': 1}, {'time': 0.4, 'x': 0.01, 'y': 0.01}]
    animations = {'on': {'bones': {'glow': {'scale': pulse}}},
                  'off': {'bones': {'glow': {'scale': fade}}}}
    top = HOUSE_H + ROOF_H + (CROWN_H if leader else 0)
    return skeleton(name, ROOF_W, top, bones, slots, skins, animations)


def make(data_dir, write_text, work_dir):
    """Writes the goals' pictures and skeletons; returns the GFX entries and the skeleton files."""
    gfx = paint.write_pictures(PICTURES, 'goals', data_dir, work_dir)
    skeletons = {name: skeleton_json(name, leader) for name, leader in (('portal001', False), ('portal003', True))}
    return gfx, skeleton_writer.write(data_dir, write_text, skeletons)
