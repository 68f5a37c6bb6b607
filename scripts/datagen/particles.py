"""The particle effects library particles/data.xml and the particle sprites.

Sprites are white (the effects colour them) and 64 units square. Effects sit directly
under the root, so each is found by its own name. The scale the game gives an effect
zooms it whole (area, sizes and speeds): "bark" is always played at scale 500 and
"portal" at scale 5, so they are designed that much smaller.
"""
import math

from PIL import Image

from paint import SHADE, WHITE, hex_rgba

SPRITE = 64  # units (1024 set pixels)


def soft_dot(size):
    """White disc whose alpha falls from the centre to the rim (a two-stop radial ramp)."""
    img = Image.new('RGBA', (size, size), (255, 255, 255, 0))
    px = img.load()
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c) / (size / 2)
            a = 0 if d >= 1 else round(255 * (1 - d) ** 1.5)
            px[x, y] = (255, 255, 255, a)
    return img


def star(c):
    pts = []
    for i in range(10):
        r = 28 if i % 2 == 0 else 12
        a = math.pi * i / 5
        pts.append((32 + r * math.sin(a), 34 - r * math.cos(a)))
    c.shape([('poly', pts)], WHITE, 2.5)


def puff(c):
    c.shape([('ellipse', 22, 38, 16, 15), ('ellipse', 40, 36, 18, 17), ('ellipse', 32, 24, 16, 15)], SHADE)
    c.shape([('ellipse', 30, 30, 12, 11), ('ellipse', 40, 32, 10, 9)], WHITE)


def spark(c):
    c.shape([('poly', [(32, 2), (40, 32), (32, 62), (24, 32)])], WHITE)


def heart(c):
    c.shape([('ellipse', 22, 24, 14, 14), ('ellipse', 42, 24, 14, 14), ('poly', [(10, 30), (54, 30), (32, 56)])],
            WHITE, 2.5)


def zed(c):
    c.shape([('poly', [(14, 12), (50, 12), (50, 20), (26, 46), (50, 46), (50, 54), (14, 54), (14, 46),
                       (38, 20), (14, 20)])], WHITE, 3)


def arrow(c):
    c.shape([('poly', [(32, 4), (56, 32), (42, 32), (42, 60), (22, 60), (22, 32), (8, 32)])], WHITE, 3)


def ring(c):
    c.shape([('ellipse', 32, 32, 28, 28)], WHITE)
    c.shape([('ellipse', 32, 32, 21, 21)], (255, 255, 255, 0))


SPRITES = {'fx_star': star, 'fx_puff': puff, 'fx_spark': spark, 'fx_heart': heart, 'fx_z': zed,
           'fx_arrow': arrow, 'fx_ring': ring}
SOFT = ['fx_dot']
INDEX = {name: i for i, name in enumerate(['fx_dot', 'fx_star', 'fx_puff', 'fx_spark', 'fx_heart', 'fx_z',
                                           'fx_arrow', 'fx_ring'])}


def colours(*stops):
    """Colour curves over a life from (fraction, 'rrggbb') stops."""
    out = {}
    for channel, key in enumerate(('RED_OVERTIME', 'GREEN_OVERTIME', 'BLUE_OVERTIME')):
        out[key] = [(f, hex_rgba(c)[channel]) for f, c in stops]
    return out


# Emitter settings given among the curves of emitter(); they become PARTICLE attributes.
SETTINGS = ('ANGLE_TYPE', 'ANGLE_OFFSET', 'LOCK_ANGLE', 'USE_EFFECT_EMISSION', 'RANDOM_COLOR', 'SINGLE_PARTICLE')


def emitter(name, shape, one_shot=False, **curves):
    attrs = {'NAME': name, 'HANDLE_CENTERED': 1, 'UNIFORM': 1, 'ONE_SHOT': int(one_shot)}
    for key in SETTINGS:
        if key in curves:
            attrs[key] = curves.pop(key)
    base = {'LIFE': 1000, 'AMOUNT': 1, 'BASE_SPEED': 0, 'BASE_WEIGHT': 0, 'BASE_SIZE_X': SPRITE,
            'BASE_SIZE_Y': SPRITE, 'BASE_SPIN': 0, 'ALPHA_OVERTIME': [(0, 1), (1, 0)],
            'VELOCITY_OVERTIME': 1, 'WEIGHT_OVERTIME': 1, 'SCALE_X_OVERTIME': 1, 'SCALE_Y_OVERTIME': 1,
            'SPIN_OVERTIME': 1, 'GLOBAL_VELOCITY': 1, 'EMISSION_ANGLE': 0, 'EMISSION_RANGE': 0}
    base.update(colours((0, 'ffffff')))
    base.update(curves)
    if 'BASE_SIZE_X' in curves and 'BASE_SIZE_Y' not in curves:
        base['BASE_SIZE_Y'] = curves['BASE_SIZE_X']
    return {'attrs': attrs, 'shape': INDEX[shape], 'curves': base}


def effect(name, emitters, kind=0, length=0, end=0, **curves):
    base = {'AMOUNT': 1, 'LIFE': 1, 'SIZEX': 1, 'SIZEY': 1, 'VELOCITY': 1, 'WEIGHT': 1, 'SPIN': 1,
            'ALPHA': 1, 'EMISSIONANGLE': 0, 'EMISSIONRANGE': 0, 'AREA_WIDTH': 0, 'AREA_HEIGHT': 0,
            'ANGLE': 0, 'STRETCH': 1, 'GLOBAL_ZOOM': 1}
    base.update(curves)
    attrs = {'TYPE': kind, 'NAME': name, 'HANDLE_CENTER': 1, 'EMISSION_TYPE': 2, 'EFFECT_LENGTH': length,
             'END_BEHAVIOUR': end, 'UNIFORM': 1}
    return {'attrs': attrs, 'curves': base, 'emitters': emitters}


GOLD = colours((0, 'ffd23f'), (1, 'ff8a2a'))
PARTY = colours((0, 'ffd23f'), (0.33, 'e2452f'), (0.66, '3a7bd5'), (1, '3fae5a'))

# Every effect the engine and the game ask for by name.
EFFECTS = [
    # sound rings thrown the way the barking leader faces (the game sets the angle), scale 500
    effect('bark', [
        emitter('rings', 'fx_ring', True, LIFE=450, AMOUNT=4, BASE_SPEED=0.9, VELOCITY_VARIATION=0.3,
                BASE_SIZE_X=0.06, SCALE_X_OVERTIME=[(0, 0.6), (1, 1.6)], USE_EFFECT_EMISSION=1),
        emitter('dots', 'fx_dot', True, LIFE=350, AMOUNT=6, BASE_SPEED=0.6, VELOCITY_VARIATION=0.4,
                BASE_SIZE_X=0.03, USE_EFFECT_EMISSION=1),
    ], length=500, end=1, EMISSIONRANGE=50),
    # a creature's death: a puff of smoke and a few stars
    effect('die', [
        emitter('smoke', 'fx_puff', True, LIFE=700, LIFE_VARIATION=200, AMOUNT=10, BASE_SPEED=120,
                VELOCITY_VARIATION=80, EMISSION_RANGE=360, BASE_WEIGHT=-60, BASE_SIZE_X=40, SIZE_X_VARIATION=20,
                SCALE_X_OVERTIME=[(0, 0.6), (1, 1.4)], ALPHA_OVERTIME=[(0, 0.9), (1, 0)],
                **colours((0, 'ffffff'), (1, 'dfeef5'))),
        emitter('stars', 'fx_star', True, LIFE=600, AMOUNT=6, BASE_SPEED=220, EMISSION_RANGE=360,
                BASE_SIZE_X=22, BASE_SPIN=180, ANGLE_TYPE=1, ANGLE_OFFSET=360, **GOLD),
    ], length=1000, end=1),
    # letters of sleep rising from a creature that has not joined the herd (loops)
    effect('sleep', [
        emitter('z', 'fx_z', LIFE=1600, AMOUNT=1.5, BASE_SPEED=35, EMISSION_ANGLE=30, EMISSION_RANGE=20,
                BASE_SIZE_X=26, SCALE_X_OVERTIME=[(0, 0.6), (1, 1.3)], ALPHA_OVERTIME=[(0, 0), (0.2, 1), (1, 0)],
                ANGLE_TYPE=2, ANGLE_OFFSET=0, **colours((0, 'dfeef5'))),
    ]),
    # an arrow pointing from a straying follower towards its leader (angle and alpha set by the game)
    effect('out_of_radius', [
        emitter('arrow', 'fx_arrow', LIFE=160, AMOUNT=18, BASE_SPEED=300, BASE_SIZE_X=36,
                ALPHA_OVERTIME=[(0, 1), (1, 0.4)], USE_EFFECT_EMISSION=1, **colours((0, 'ffd23f'))),
    ]),
    # a carried crown delivered to the goal
    effect('crown', [
        emitter('stars', 'fx_star', True, LIFE=800, AMOUNT=12, BASE_SPEED=180, VELOCITY_VARIATION=60,
                EMISSION_RANGE=360, BASE_WEIGHT=200, BASE_SIZE_X=24, BASE_SPIN=240, **GOLD),
    ], length=1000, end=1),
    # a rescued leader; the level-end screen plays it at scale 5
    effect('bigburst', [
        emitter('stars', 'fx_star', True, LIFE=1200, AMOUNT=30, BASE_SPEED=380, VELOCITY_VARIATION=150,
                EMISSION_RANGE=360, BASE_WEIGHT=250, BASE_SIZE_X=30, BASE_SPIN=200, RANDOM_COLOR=1, **PARTY),
        emitter('hearts', 'fx_heart', True, LIFE=1100, AMOUNT=8, BASE_SPEED=220, EMISSION_RANGE=360,
                BASE_WEIGHT=120, BASE_SIZE_X=26, **colours((0, 'f29bb0'))),
        emitter('ring', 'fx_ring', True, LIFE=500, AMOUNT=1, BASE_SIZE_X=60,
                SCALE_X_OVERTIME=[(0, 0.3), (1, 5)], **colours((0, 'ffffff'))),
    ], length=1300, end=1),
    # sparkles over an open goal (loops; the game plays it at scale 5)
    effect('portal', [
        emitter('sparkles', 'fx_dot', LIFE=1100, AMOUNT=14, BASE_SPEED=12, EMISSION_ANGLE=0, BASE_SIZE_X=6,
                ALPHA_OVERTIME=[(0, 0), (0.3, 1), (1, 0)], **colours((0, 'ffffff'), (1, '9fd8f0'))),
        emitter('rings', 'fx_ring', LIFE=900, AMOUNT=2, BASE_SIZE_X=10, SCALE_X_OVERTIME=[(0, 0.4), (1, 1.6)],
                ALPHA_OVERTIME=[(0, 0.8), (1, 0)], **colours((0, '9fd8f0'))),
    ], kind=3, AREA_WIDTH=24, AREA_HEIGHT=10),
    # a bomb going off
    effect('explosion', [
        emitter('smoke', 'fx_puff', True, LIFE=900, AMOUNT=16, BASE_SPEED=260, VELOCITY_VARIATION=120,
                EMISSION_RANGE=360, BASE_WEIGHT=-40, BASE_SIZE_X=60, SCALE_X_OVERTIME=[(0, 0.6), (1, 1.6)],
                **colours((0, 'ffd23f'), (0.3, 'ff8a2a'), (1, '6d757e'))),
        emitter('sparks', 'fx_spark', True, LIFE=450, AMOUNT=14, BASE_SPEED=500, VELOCITY_VARIATION=200,
                EMISSION_RANGE=360, BASE_WEIGHT=400, BASE_SIZE_X=30, LOCK_ANGLE=1, **GOLD),
        emitter('ring', 'fx_ring', True, LIFE=400, AMOUNT=1, BASE_SIZE_X=80, SCALE_X_OVERTIME=[(0, 0.3), (1, 3)],
                **colours((0, 'ffd23f'))),
    ], length=1000, end=1),
    # a fire trap's sparks (loops while the trap burns)
    effect('sparks', [
        emitter('sparks', 'fx_spark', LIFE=500, AMOUNT=30, BASE_SPEED=220, VELOCITY_VARIATION=80,
                EMISSION_ANGLE=0, EMISSION_RANGE=60, BASE_WEIGHT=450, BASE_SIZE_X=18, LOCK_ANGLE=1,
                **colours((0, 'ffd23f'), (0.5, 'ff8a2a'), (1, 'e2452f'))),
    ]),
]

ATTR_ORDER = ['NAME', 'HANDLE_CENTERED', 'UNIFORM', 'ONE_SHOT', 'ANGLE_TYPE', 'ANGLE_OFFSET', 'LOCK_ANGLE',
              'USE_EFFECT_EMISSION', 'RANDOM_COLOR', 'SINGLE_PARTICLE']
EMITTER_CURVES = ['LIFE', 'AMOUNT', 'BASE_SPEED', 'BASE_WEIGHT', 'BASE_SIZE_X', 'BASE_SIZE_Y', 'BASE_SPIN',
                  'SPLATTER', 'LIFE_VARIATION', 'AMOUNT_VARIATION', 'VELOCITY_VARIATION', 'WEIGHT_VARIATION',
                  'SIZE_X_VARIATION', 'SIZE_Y_VARIATION', 'SPIN_VARIATION', 'DIRECTION_VARIATION',
                  'ALPHA_OVERTIME', 'VELOCITY_OVERTIME', 'WEIGHT_OVERTIME', 'SCALE_X_OVERTIME',
                  'SCALE_Y_OVERTIME', 'SPIN_OVERTIME', 'DIRECTION', 'DIRECTION_VARIATIONOT', 'FRAMERATE_OVERTIME',
                  'STRETCH_OVERTIME', 'RED_OVERTIME', 'GREEN_OVERTIME', 'BLUE_OVERTIME', 'GLOBAL_VELOCITY',
                  'EMISSION_ANGLE', 'EMISSION_RANGE']
EFFECT_CURVES = ['AMOUNT', 'LIFE', 'SIZEX', 'SIZEY', 'VELOCITY', 'WEIGHT', 'SPIN', 'ALPHA', 'EMISSIONANGLE',
                 'EMISSIONRANGE', 'AREA_WIDTH', 'AREA_HEIGHT', 'ANGLE', 'STRETCH', 'GLOBAL_ZOOM']


def _num(v):
    return ('%.4f' % v).rstrip('0').rstrip('.') if isinstance(v, float) else str(v)


def _curve_lines(name, value, indent):
    nodes = value if isinstance(value, list) else [(0, value)]
    return ['%s<%s FRAME="%s" VALUE="%s"/>' % (indent, name, _num(f), _num(v)) for f, v in nodes]


def library_xml():
    """particles/data.xml; the images are named by file name, the resource list declares them."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<EFFECTS>', '  <SHAPES>']
    for name, index in sorted(INDEX.items(), key=lambda kv: kv[1]):
        lines.append('    <IMAGE URL="particles/%s.png" WIDTH="%d" HEIGHT="%d" FRAMES="1" INDEX="%d"/>'
                     % (name, SPRITE, SPRITE, index))
    lines.append('  </SHAPES>')
    for e in EFFECTS:
        attrs = ' '.join('%s="%s"' % (k, _num(v)) for k, v in e['attrs'].items())
        lines.append('  <EFFECT %s>' % attrs)
        for name in EFFECT_CURVES:
            if name in e['curves']:
                lines += _curve_lines(name, e['curves'][name], '    ')
        for em in e['emitters']:
            a = em['attrs']
            attrs = ' '.join('%s="%s"' % (k, _num(a[k])) for k in ATTR_ORDER if k in a)
            lines.append('    <PARTICLE %s>' % attrs)
            lines.append('      <SHAPE_INDEX>%d</SHAPE_INDEX>' % em['shape'])
            for name in EMITTER_CURVES:
                if name in em['curves']:
                    lines += _curve_lines(name, em['curves'][name], '      ')
            lines.append('    </PARTICLE>')
        lines.append('  </EFFECT>')
    lines += ['</EFFECTS>', '']
    return '\n'.join(lines)
