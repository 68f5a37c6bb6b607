"""Pictures of the creatures' body parts, in skeleton units (y down inside a picture).

Tintable parts are white with a light second tone; the skeleton tints them with the
kind's fur colour, so every kind shares one set of shapes.
"""
from paint import OUTLINE, SHADE, WHITE, hex_rgba

LINE = 6  # outline width in skeleton units (3 pixels of the 1024 set)


def body(c):
    c.shape([('ellipse', 102, 64, 94, 56)], SHADE, LINE)
    c.shape([('ellipse', 98, 56, 82, 42)], WHITE)


def body_fat(c):
    c.shape([('ellipse', 118, 78, 110, 70)], SHADE, LINE)
    c.shape([('ellipse', 112, 66, 94, 52)], WHITE)
    c.shape([('ellipse', 104, 112, 52, 24)], SHADE)


def head(c):
    c.shape([('ellipse', 90, 62, 54, 54), ('ellipse', 44, 84, 36, 26)], SHADE, LINE)
    c.shape([('ellipse', 92, 56, 46, 44), ('ellipse', 46, 80, 30, 19)], WHITE)
    c.shape([('ellipse', 18, 76, 11, 9)], OUTLINE)
    c.shape([('line', [(24, 98), (44, 104), (62, 97)], 4)], OUTLINE)


def ear(c):
    c.shape([('ellipse', 24, 38, 17, 32)], SHADE, LINE)


def ear_long(c):
    c.shape([('ellipse', 28, 68, 19, 60)], SHADE, LINE)
    c.shape([('ellipse', 28, 72, 9, 46)], WHITE)


def leg(c):
    c.shape([('rrect', 7, 6, 31, 74, 11)], WHITE, LINE)
    c.shape([('ellipse', 19, 68, 14, 8)], SHADE)


def eye(iris):
    def paint(c):
        c.shape([('ellipse', 16, 18, 10, 12)], WHITE, 3)
        c.shape([('ellipse', 11, 19, 6, 8)], iris)
        c.shape([('ellipse', 9, 15, 2, 2)], WHITE)
    return paint


def eye_closed(c):
    c.shape([('line', [(5, 18), (16, 23), (27, 18)], 4)], OUTLINE)


HAIR = {
    'hair_a': lambda c: c.shape([('poly', [(8, 46), (14, 12), (24, 34), (32, 6), (40, 34), (50, 16), (54, 46)])],
                                WHITE, LINE),
    'hair_b': lambda c: c.shape([('ellipse', 18, 36, 11, 11), ('ellipse', 32, 24, 13, 13), ('ellipse', 44, 36, 11, 11)],
                                WHITE, LINE),
    'hair_c': lambda c: c.shape([('poly', [(10, 46), (18, 22), (36, 8), (54, 10), (40, 22), (36, 46)])], WHITE, LINE),
    'hair_d': lambda c: c.shape([('rrect', 22, 10, 40, 46, 8), ('poly', [(22, 18), (12, 8), (26, 12)]),
                                 ('poly', [(40, 18), (50, 8), (36, 12)])], WHITE, LINE),
}

TAILS = {
    'tail_a': lambda c: c.shape([('line', [(6, 30), (30, 28), (54, 22), (76, 12)], 12)], WHITE, LINE),
    'tail_b': lambda c: c.shape([('ellipse', 22, 30, 16, 14), ('ellipse', 46, 26, 20, 18), ('ellipse', 70, 22, 16, 15)],
                                WHITE, LINE),
    'tail_c': lambda c: c.shape([('poly', [(6, 22), (46, 18), (70, 28), (46, 40), (6, 38)])], WHITE, LINE),
    'tail_d': lambda c: c.shape([('line', [(6, 32), (34, 32), (60, 28), (74, 16), (70, 6), (58, 10), (60, 20)], 11)],
                                WHITE, LINE),
}


def crown(points, gem):
    def paint(c):
        gold = hex_rgba('ffd23f')
        top = [(8, 48)]
        step = 56 / (points * 2)
        for i in range(points * 2 + 1):
            top.append((8 + i * step, 10 if i % 2 == 1 else 26))
        top.append((64, 48))
        c.shape([('poly', top)], gold, LINE)
        c.shape([('rrect', 10, 38, 62, 46, 2)], hex_rgba('e0a92c'))
        if gem:
            c.shape([('ellipse', 36, 31, 6, 6)], hex_rgba('e2452f'), 3)
    return paint


def horns(c):
    bone = hex_rgba('f3e9d2')
    c.shape([('poly', [(10, 38), (18, 6), (28, 36)])], bone, LINE)
    c.shape([('poly', [(52, 38), (62, 6), (70, 36)])], bone, LINE)


def wisp(c):
    c.shape([('poly', [(6, 8), (60, 8), (66, 26), (54, 34), (60, 48), (44, 44), (38, 56), (28, 44), (14, 52),
                       (14, 36), (6, 30)])], WHITE, LINE)


def goggles(c):
    frame = hex_rgba('3a7bd5')
    glass = hex_rgba('9fd8f0')
    c.shape([('line', [(4, 20), (76, 18)], 6)], frame, 3)
    c.shape([('ellipse', 24, 22, 16, 16), ('ellipse', 58, 22, 16, 16)], frame, LINE)
    c.shape([('ellipse', 24, 22, 10, 10), ('ellipse', 58, 22, 10, 10)], glass)
    c.shape([('ellipse', 20, 18, 3, 3), ('ellipse', 54, 18, 3, 3)], WHITE)


def wheel(c):
    c.shape([('ellipse', 36, 36, 30, 30)], OUTLINE, 2)
    c.shape([('ellipse', 36, 36, 19, 19)], hex_rgba('9aa3ad'), 3)
    c.shape([('line', [(36, 20), (36, 52)], 4), ('line', [(20, 36), (52, 36)], 4)], hex_rgba('6d757e'))
    c.shape([('ellipse', 36, 36, 6, 6)], hex_rgba('dfeef5'), 3)


def spring(c):
    metal = hex_rgba('9aa3ad')
    coil = [(26, 10)]
    for i in range(6):
        coil.append((8 if i % 2 == 0 else 44, 16 + i * 9))
    coil.append((26, 66))
    c.shape([('line', coil, 6)], metal, 3)
    c.shape([('rrect', 6, 4, 46, 12, 3), ('rrect', 6, 64, 46, 72, 3)], hex_rgba('6d757e'), 3)


def stripes(c):
    dark = hex_rgba('2f4a94', 200)
    for x in (40, 76, 112):
        c.shape([('poly', [(x, 10), (x + 14, 10), (x + 8, 78), (x - 6, 78)])], dark)


def glasses(colour):
    def paint(c):
        lens = hex_rgba(colour)
        c.shape([('line', [(28, 14), (36, 14)], 4)], OUTLINE)
        c.shape([('rrect', 4, 6, 30, 26, 8), ('rrect', 34, 6, 60, 26, 8)], lens, 4)
        c.shape([('ellipse', 12, 12, 3, 2), ('ellipse', 42, 12, 3, 2)], (255, 255, 255, 160))
    return paint


# name: (width, height in skeleton units, painter); sizes are even so that the 1024 set
# (half a pixel per skeleton unit) gets whole pixels.
PARTS = {
    'dog_body': (204, 128, body),
    'dog_body_fat': (236, 156, body_fat),
    'dog_head': (150, 124, head),
    'dog_ear': (48, 76, ear),
    'dog_ear_long': (56, 136, ear_long),
    'dog_leg': (38, 80, leg),
    'dog_eye': (32, 36, eye(OUTLINE)),
    'dog_eye_red': (32, 36, eye(hex_rgba('e2452f'))),
    'dog_eye_closed': (32, 36, eye_closed),
    'krone_01_a': (72, 56, crown(2, False)),
    'krone_02_a': (72, 56, crown(3, True)),
    'feat_horns': (80, 44, horns),
    'feat_wisp': (72, 62, wisp),
    'feat_goggles': (82, 44, goggles),
    'feat_wheel': (72, 72, wheel),
    'feat_spring': (52, 76, spring),
    'feat_stripes': (140, 88, stripes),
    'feat_brille_1': (64, 32, glasses('2b2233')),
    'feat_brille_2': (64, 32, glasses('d9443a')),
    'feat_brille_3': (64, 32, glasses('3a7bd5')),
    'feat_brille_4': (64, 32, glasses('3fae5a')),
}
for _name, _paint in HAIR.items():
    PARTS[_name] = (62, 52, _paint)
for _name, _paint in TAILS.items():
    PARTS[_name] = (84, 60, _paint)
