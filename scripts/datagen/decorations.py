"""The skeletons of the level's decorations, the trophy pick-up and the crown, and their pictures.

Each skeleton stands at the bottom centre of its object's box (y up in the skeleton): one bone
with one picture. Variants that only differ in colour are skins tinting the same picture (as the
goals do); texture_deco's seven kinds are seven pictures, one per skin. The trophy's bone bobs
and the crown sways in their start animation ("animation", which the skeleton plays once loaded).
Sizes are the decoration frame sizes the map loader gives each kind.
"""
import paint
import skeleton_writer

OUTLINE = paint.OUTLINE
PICTURES = {}
picture = paint.picture_registry(PICTURES, 'deco_')


def c(text):
    return paint.hex_rgba(text)


# --- pictures (white or light parts are tinted by the skins) -----------------------------------

@picture(261, 150)
def tree(p):
    p.shape([('rrect', 118, 70, 144, 148, 6)], c('8a5a34'), 3)
    p.shape([('ellipse', 80, 70, 70, 52), ('ellipse', 180, 66, 74, 56), ('ellipse', 130, 46, 80, 42)],
            paint.WHITE, 3)
    p.shape([('ellipse', 110, 40, 30, 14), ('ellipse', 190, 52, 26, 12)], paint.SHADE)


def rock(p, w, h):
    p.shape([('poly', [(6, h - 4), (w * 0.12, h * 0.35), (w * 0.4, 6), (w * 0.75, h * 0.18), (w - 6, h * 0.6),
                       (w - 8, h - 4)])], paint.WHITE, 3)
    p.shape([('poly', [(w * 0.42, h * 0.2), (w * 0.7, h * 0.3), (w * 0.5, h * 0.45)])], paint.SHADE)


@picture(230, 77)
def rock_big(p):
    rock(p, 230, 77)


@picture(176, 65)
def rock_medium(p):
    rock(p, 176, 65)


@picture(96, 28)
def rock_small(p):
    rock(p, 96, 28)


@picture(105, 42)
def bone(p):
    p.shape([('rrect', 18, 15, 87, 27, 5), ('ellipse', 14, 13, 10, 9), ('ellipse', 14, 29, 10, 9),
             ('ellipse', 91, 13, 10, 9), ('ellipse', 91, 29, 10, 9)], c('f2ead8'), 3)


@picture(137, 60)
def root(p):
    p.shape([('line', [(10, 8), (50, 24), (90, 30), (128, 52)], 10), ('line', [(50, 24), (60, 52)], 6),
             ('line', [(90, 30), (100, 10)], 5)], c('7a4e2c'), 3)


@picture(101, 47)
def dino(p):
    p.shape([('line', [(8, 38), (30, 30), (60, 28), (92, 12)], 6), ('line', [(30, 30), (26, 44)], 4),
             ('line', [(60, 28), (64, 44)], 4), ('ellipse', 92, 12, 8, 6)], c('efe6d2'), 3)


@picture(88, 77)
def nuclear(p):
    p.shape([('rrect', 14, 6, 74, 74, 10)], c('e8c53a'), 3)
    p.shape([('poly', [(44, 40), (30, 18), (58, 18)]), ('poly', [(44, 40), (22, 50), (34, 62)]),
             ('poly', [(44, 40), (66, 50), (54, 62)]), ('ellipse', 44, 40, 5, 5)], c('2b2233'))


@picture(190, 82)
def owl(p):
    p.shape([('line', [(6, 76), (184, 76)], 6)], c('7a4e2c'), 3)
    p.shape([('ellipse', 95, 44, 28, 32)], c('a07850'), 3)
    p.shape([('ellipse', 84, 34, 9, 9), ('ellipse', 106, 34, 9, 9)], paint.WHITE, 2)
    p.shape([('ellipse', 84, 34, 4, 4), ('ellipse', 106, 34, 4, 4)], c('2b2233'))
    p.shape([('poly', [(90, 44), (100, 44), (95, 52)])], c('e8a23a'))


@picture(158, 62)
def skull2(p):
    p.shape([('ellipse', 60, 30, 40, 26), ('rrect', 40, 36, 80, 58, 6)], c('efe6d2'), 3)
    p.shape([('ellipse', 46, 28, 9, 8), ('ellipse', 74, 28, 9, 8)], c('2b2233'))
    p.shape([('line', [(104, 50), (150, 40)], 7)], c('efe6d2'), 3)


@picture(102, 62)
def dirt(p):
    p.shape([('ellipse', 51, 46, 48, 16), ('ellipse', 40, 36, 26, 14), ('ellipse', 66, 38, 22, 12)],
            c('7b5a3a'), 3)
    p.shape([('ellipse', 30, 44, 4, 3), ('ellipse', 70, 48, 5, 3)], c('5c412a'))


@picture(271, 384)
def big_object(p):
    p.shape([('rrect', 40, 150, 231, 380, 18)], paint.WHITE, 4)
    p.shape([('poly', [(20, 160), (135, 20), (251, 160)])], paint.SHADE, 4)
    p.shape([('rrect', 105, 250, 166, 380, 10)], c('3b2a1a'), 3)


@picture(111, 43)
def mushroom(p):
    p.shape([('rrect', 44, 18, 66, 42, 6)], c('f2ead8'), 3)
    p.shape([('ellipse', 55, 15, 50, 13)], paint.WHITE, 3)
    p.shape([('ellipse', 36, 11, 6, 3), ('ellipse', 70, 9, 7, 3)], paint.SHADE)


@picture(109, 35)
def plant(p):
    for x, lean in ((20, -10), (38, -4), (55, 0), (72, 6), (90, 12)):
        p.shape([('line', [(x, 34), (x + lean, 14)], 4)], c('4e9a3a'), 2)
    for x, y in ((12, 12), (55, 8), (100, 14)):
        p.shape([('ellipse', x, y, 8, 7)], paint.WHITE, 2)


@picture(230, 125)
def hint(p):
    p.shape([('rrect', 108, 70, 122, 124, 3)], c('8a5a34'), 3)
    p.shape([('rrect', 10, 8, 220, 80, 10)], c('f2d89a'), 3)
    p.shape([('rrect', 109, 20, 121, 56, 5), ('ellipse', 115, 67, 6, 6)], c('2b2233'))


@picture(96, 60)
def stump(p):
    p.shape([('rrect', 14, 16, 82, 58, 6)], paint.WHITE, 3)
    p.shape([('ellipse', 48, 16, 34, 9)], paint.SHADE, 3)


@picture(150, 64)
def trophy_bone(p):
    p.shape([('rrect', 28, 24, 122, 40, 7), ('ellipse', 22, 20, 15, 13), ('ellipse', 22, 44, 15, 13),
             ('ellipse', 128, 20, 15, 13), ('ellipse', 128, 44, 15, 13)], c('ffd23f'), 4)
    p.shape([('rrect', 40, 27, 110, 31, 2)], c('fff2b0'))


@picture(153, 146)
def crown(p):
    p.shape([('poly', [(10, 136), (10, 40), (44, 84), (76, 14), (109, 84), (143, 40), (143, 136)])],
            c('ffd23f'), 4)
    p.shape([('ellipse', 44, 112, 9, 9), ('ellipse', 109, 112, 9, 9)], c('d9443a'))
    p.shape([('ellipse', 76, 108, 11, 11)], c('3a7bd9'))


# --- skeletons --------------------------------------------------------------------------------

TINTS = ['ffffff', 'e8d8c0', 'c8d8e8', 'f0c8c0', 'd0e8c0', 'e8e0a0', 'f0d0f0', 'c0e8e8', 'f8e0c0', 'd8d0f0',
         'e0f0c8', 'f8c8d8', 'd0d8e0']
ROCK_TINTS = ['b8b0a8', '9c968e', 'c8bca8']
TREE_TINTS = ['6cbf4a', '4e9a3a', '9acb5a']
MUSHROOM_TINTS = ['d9443a', 'e8a23a', 'c04080', 'f2ead8', '8a5a34', 'e2452f', 'b060d0', 'f08080', 'd0b040',
                  '60a0d0', 'e07030', 'a0a0a0', 'f0c040']
PLANT_TINTS = ['f05050', 'f0c040', 'ffffff', 'c080f0', '60a0f0', 'f08040', 'f080c0', 'a0e060', 'f0f080', 'e0a0ff']
BIG_TINTS = ['d8c8b0', 'b8c8d8', 'd8b8b8', 'c8d8b8']
STUMP_TINTS = ['b08050', '9a6c40', 'c89868']
DECO_SKINS = [('001', 'bone'), ('002', 'root'), ('003', 'dino'), ('004', 'nuclear'), ('005', 'owl'),
              ('006', 'skull2'), ('007', 'dirt')]


def region(picture_name, colour=None, placeholder=None):
    """A region attachment showing the picture; under a placeholder name it names its picture by path."""
    w, h = PICTURES[picture_name][:2]
    path = picture_name if placeholder and placeholder != picture_name else None
    return skeleton_writer.region(w, h, colour, path)


def skeleton(name, default, skins, animation=None):
    """One bone, one slot 'picture' on it; default and skins as {skin name: (picture, colour)}."""
    w, h = PICTURES[default[0]][:2]
    all_skins = [skeleton_writer.skin('default', {'picture': {default[0]: region(*default)}})]
    all_skins += [skeleton_writer.skin(skin, {'picture': {default[0]: region(pic, colour, default[0])}})
                  for skin, (pic, colour) in skins]
    return skeleton_writer.skeleton(name, w, h, [{'name': 'picture', 'parent': 'root', 'y': h / 2}],
                                    [{'name': 'picture', 'bone': 'picture', 'attachment': default[0]}], all_skins,
                                    {'animation': {'bones': {'picture': animation}}} if animation else {})


def numbered(prefix, count):
    return [prefix + '%03d' % (i + 1) for i in range(count)]


def tinted(name, picture_name, skins, tints):
    """A skeleton whose skins are one picture in the tints, the first tint its default."""
    return skeleton(name, (picture_name, tints[0]), [(n, (picture_name, t)) for n, t in zip(skins, tints)])


def skeletons():
    """{skeleton name: json text}."""
    bob = {'translate': [{'time': 0, 'y': 0}, {'time': 0.8, 'y': 10}, {'time': 1.6, 'y': 0}]}
    sway = {'rotate': [{'time': 0, 'angle': 0}, {'time': 0.5, 'angle': 6}, {'time': 1.0, 'angle': 0}]}
    return {
        'trees001': tinted('trees001', 'deco_tree', ['b001', 'b002', 'b003'], TREE_TINTS),
        'rock_big': tinted('rock_big', 'deco_rock_big', numbered('', 3), ROCK_TINTS),
        'rock_medium': tinted('rock_medium', 'deco_rock_medium', numbered('', 3), ROCK_TINTS),
        'rock_small': tinted('rock_small', 'deco_rock_small', numbered('', 3), ROCK_TINTS),
        'texture_deco': skeleton('texture_deco', ('deco_bone',),
                                 [(name, ('deco_' + kind, None)) for name, kind in DECO_SKINS]),
        'big_objects': tinted('big_objects', 'deco_big_object', numbered('', 4), BIG_TINTS),
        'mushroom001': tinted('mushroom001', 'deco_mushroom', numbered('pilz', 13), MUSHROOM_TINTS),
        'plants001': tinted('plants001', 'deco_plant', numbered('p', 10), PLANT_TINTS),
        'stump001': tinted('stump001', 'deco_stump', numbered('', 3), STUMP_TINTS),
        'hint': skeleton('hint', ('deco_hint',), []),
        'bone001': skeleton('bone001', ('deco_trophy_bone',), [], bob),
        'crown001': skeleton('crown001', ('deco_crown',), [], sway),
    }


def make(data_dir, write_text, work_dir):
    """Writes the pictures and skeletons; returns the GFX entries and the skeleton files."""
    gfx = paint.write_pictures(PICTURES, 'decorations', data_dir, work_dir)
    return gfx, skeleton_writer.write(data_dir, write_text, skeletons())
