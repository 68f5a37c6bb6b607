"""The creature kinds: their kind files and their skeletons (JSON, 3.8 format).

One body plan for every kind, told apart by fur colour and one feature. The skeleton
faces left (towards -x); the game mirrors it by its x scale. Its origin is between the
feet, where the physics body's lowest point is; about 240 units tall, drawn at scale 0.5.
"""
import json

from skeleton_writer import dump, header, region, skin

# Hair and tail attachments the creature asks for, by kind.
HAIR_VARIANTS = {
    'quenvik': ['haare_01_01', 'haare_01_02', 'haare_01_03', 'haare_01_04'],
    'diver': ['haare_01_01', 'haare_01_02', 'haare_01_03', 'haare_01_04'],
    'pogo': ['haare_01_01', 'haare_01_02', 'haare_01_03', 'haare_01_04'],
    'dandrik': ['haare_01_01', 'haare_01_02', 'haare_01_03', 'haare_01_04'],
    'fat': ['haare_02_01', 'haare_02_02', 'haare_02_03', 'haare_02_04'],
    'evil': ['haare_03_01', 'haare_03_02', 'haare_03_03', 'haare_03_04'],
    'ghost': [],
    'wheelie': ['haare_01', 'haare_a_06'],
    'small': [],
    'inverted': ['haare_10_01', 'haare_10_02', 'haare_10_03', 'haare_10_04'],
}
TAIL_VARIANTS = {
    'quenvik': ['tail_01_top_01', 'tail_01_top_02', 'tail_01_top_03', 'tail_01_top_04'],
    'ghost': ['tail_01_top_01', 'tail_01_top_02', 'tail_01_top_03', 'tail_01_top_04'],
    'diver': ['tail_01_top_01', 'tail_01_top_02', 'tail_01_top_03', 'tail_01_top_04'],
    'pogo': ['tail_01_top_01', 'tail_01_top_02', 'tail_01_top_03', 'tail_01_top_04'],
    'fat': ['tail_02_top_01', 'tail_02_top_02', 'tail_02_top_03'],
    'evil': ['tail_03_top_01', 'tail_03_top_02', 'tail_03_top_03'],
    'wheelie': [],
    'dandrik': [],
    'small': [],
    'inverted': ['tail_10_top_01', 'tail_10_top_02', 'tail_10_top_03'],
}
CROWNS = ['krone_01_a', 'krone_02_a']
GLASSES_SKINS = ['brille01', 'brille02', 'brille03', 'brille04']


def hair_picture(attachment):
    """Hair shapes are shared by all families: the last two digits pick the shape."""
    if attachment == 'haare_01':
        return 'hair_a'
    if attachment == 'haare_a_06':
        return 'hair_d'
    return 'hair_' + 'abcd'[int(attachment[-2:]) - 1]


def tail_picture(attachment):
    return 'tail_' + 'abcd'[int(attachment[-2:]) - 1]


# kind: skeleton, fur colour, size factor, feature, kind file attributes
KINDS = {
    'quenvik': dict(skeleton='dog_01_normal', fur='e8a25a', feature=None, size=0.3, move_speed=1.0,
                    jump_height=20, points=10, jump1=1),
    # the fat body grips the ground hard (friction 5, mass of a 0.36 circle): below about 1.3 its
    # ground push never beats that grip and a fat follower cannot walk
    'fat': dict(skeleton='dog_02_big', fur='c98a4b', feature='fat', size=0.36, move_speed=1.35,
                jump_height=16, points=20, jump1=14),
    'evil': dict(skeleton='dog_03_evil', fur='6b3f7a', feature='horns', size=0.3, move_speed=1.15,
                 jump_height=20, points=5, jump1=6),
    'ghost': dict(skeleton='dog_04_ghost', fur='e9eef7', feature='wisp', size=0.3, move_speed=0.9,
                  jump_height=20, points=15, jump1=10, walks_trough_wall=1, resistant_to_spikes=1),
    'diver': dict(skeleton='dog_05_bone', fur='3aa6b9', feature='goggles', size=0.3, move_speed=1.0,
                  jump_height=18, points=15, jump1=22, unlimited_breath=1),
    'wheelie': dict(skeleton='dog_06_sprinter', fur='9aa3ad', feature='wheel', size=0.28, move_speed=1.5,
                    jump_height=15, points=15, jump1=1),
    'pogo': dict(skeleton='dog_07_jumper', fur='8bc34a', feature='spring', size=0.3, move_speed=1.0,
                 jump_height=17, points=15, jump1=30, auto_jump=1),
    'dandrik': dict(skeleton='dog_08_ball', fur='b5654a', feature='long_ears', size=0.3, move_speed=1.1,
                    jump_height=20, points=15, jump1=1),
    'small': dict(skeleton='dog_09_small', fur='f0c27a', feature='small', size=0.2, move_speed=1.1,
                  jump_height=13, points=5, jump1=26),
    # steering is reversed: a negative move speed pushes against the input
    'inverted': dict(skeleton='dog_10_inverse', fur='5a7fd6', feature='stripes', size=0.3, move_speed=-1.0,
                     jump_height=20, points=10, jump1=18),
}


def skeleton_kinds():
    """One kind per skeleton: the first kind naming a skeleton builds it."""
    owners = {}
    for kind, k in KINDS.items():
        owners.setdefault(k['skeleton'], kind)
    return list(owners.values())


def hair_attachments(kind):
    """The hair of every kind wearing this kind's skeleton, this kind's first."""
    skeleton = KINDS[kind]['skeleton']
    return [h for other in KINDS if KINDS[other]['skeleton'] == skeleton for h in HAIR_VARIANTS[other]]


ANIMATIONS = ['spawn', 'rescue', 'idle', 'walk', 'run', 'jump', 'fall', 'sleep', 'bark01', 'compress', 'decompress']
CROWN_ANIMATIONS = ['walk_crown', 'run_crown']
RESCUE_EVENT = 'rescued'


def collision_box(kind):
    if kind == 'fat':
        return 80, 132
    if kind == 'small':
        return 44, 76
    return 64, 112


def shade(colour, factor):
    return ''.join('%02x' % round(int(colour[i:i + 2], 16) * factor) for i in (0, 2, 4))


def kind_file(kind):
    k = KINDS[kind]
    w, h = collision_box(kind)
    attrs = [('move_speed', k['move_speed']), ('jump_height', k['jump_height']), ('fall_speed', 2.0),
             ('size', k['size']), ('points', k['points'])]
    for flag in ('auto_jump', 'walks_trough_wall', 'resistant_to_spikes', 'unlimited_breath'):
        attrs.append((flag, k.get(flag, 0)))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<Quenvik name="%s">' % kind,
             '  <Attributes %s/>' % ' '.join('%s="%s"' % (n, v) for n, v in attrs),
             '  <Sounds jump1="%d" jump2="0" jump4="0" die="5" bark="51" goal="4"/>' % k['jump1'],
             '  <CollisionBox width="%d" height="%d" xoffset="%d" yoffset="%d"/>' % (w, h, -w // 2, -h),
             '  <Animations>']
    for state in ('Stand', 'Walk', 'Run', 'Jump', 'Fall'):
        lines.append('    <%s frames="1" x_offset="0" y_offset="0" width="%d" height="%d"/>' % (state, w, h))
    lines += ['  </Animations>', '</Quenvik>', '']
    return '\n'.join(lines)


class Rig:
    """Bones, slots and attachments of one kind, with the kind's proportions."""

    def __init__(self, kind, parts):
        self.kind = kind
        self.k = KINDS[kind]
        self.parts = parts
        self.f = 2.0 / 3.0 if kind == 'small' else 1.0
        self.bones = []
        self.slots = []
        self.skin = {}
        self.bone_names = set()

    def bone(self, name, parent, x=0.0, y=0.0, rotation=0.0):
        b = {'name': name}
        if parent:
            b['parent'] = parent
        if x:
            b['x'] = round(x * self.f, 2)
        if y:
            b['y'] = round(y * self.f, 2)
        if rotation:
            b['rotation'] = rotation
        self.bones.append(b)
        self.bone_names.add(name)

    def slot(self, name, bone, attachments, setup=None):
        """attachments: list of (attachment name, picture, x, y, rotation, tint or None)."""
        s = {'name': name, 'bone': bone}
        if setup:
            s['attachment'] = setup
        if self.kind == 'ghost':
            s['color'] = 'ffffffb3'
        self.slots.append(s)
        entries = {}
        for att, picture, x, y, rotation, tint in attachments:
            w, h = self.parts[picture][:2]
            a = {}
            if picture != att:
                a['path'] = picture
            a.update({'x': round(x * self.f, 2), 'y': round(y * self.f, 2)})
            if rotation:
                a['rotation'] = rotation
            a.update({'width': round(w * self.f, 2), 'height': round(h * self.f, 2)})
            if tint:
                a['color'] = tint + 'ff'
            entries[att] = a
        if entries:
            self.skin[name] = entries


def build_rig(kind, parts):
    r = Rig(kind, parts)
    fur = r.k['fur']
    far = shade(fur, 0.8)
    fat = kind == 'fat'
    feature = r.k['feature']

    r.bone('root', None)
    r.bone('rescue_point', 'root')
    r.bone('rescue_scale', 'rescue_point')
    r.bone('spawn_point', 'rescue_scale')
    r.bone('body', 'spawn_point', 0, 120 if fat else 112)
    hip = -40 if fat else -32
    fx, bx = (-58, 58) if fat else (-48, 54)
    r.bone('leg_front_left', 'body', fx, hip)
    r.bone('leg_front_right', 'body', fx - 14, hip - 2)
    if feature != 'wheel':
        r.bone('leg_back_left', 'body', bx, hip)
        r.bone('leg_back_right', 'body', bx - 12, hip - 2)
    else:
        r.bone('wheel', 'body', 52, -76)
    if feature == 'spring':
        r.bone('spring', 'body', 0, -40)
    r.bone('tail', 'body', 108 if fat else 92, 30 if fat else 26, 30)
    r.bone('head', 'body', -98 if fat else -84, 56 if fat else 48)
    r.bone('ear', 'head', -2, 76)
    r.bone('haare', 'head', -20, 92)

    leg = lambda tint: [('dog_leg', 'dog_leg', 0, -40, 0, tint)]
    if feature != 'wheel':
        r.slot('leg_back_left', 'leg_back_left', leg(far), 'dog_leg')
    r.slot('leg_front_left', 'leg_front_left', leg(far), 'dog_leg')
    tails = TAIL_VARIANTS[kind]
    r.slot('tail', 'tail', [(t, tail_picture(t), 36, 0, 0, fur) for t in tails], tails[0] if tails else None)
    if feature == 'wisp':
        r.slot('wisp', 'body', [('feat_wisp', 'feat_wisp', 96, -34, 0, fur)], 'feat_wisp')
    body = 'dog_body_fat' if fat else 'dog_body'
    r.slot('body', 'body', [(body, body, 0, 0, 0, fur)], body)
    if feature == 'stripes':
        r.slot('stripes', 'body', [('feat_stripes', 'feat_stripes', 8, 14, 0, None)], 'feat_stripes')
    if feature == 'spring':
        r.slot('spring', 'spring', [('feat_spring', 'feat_spring', 0, -34, 0, None)], 'feat_spring')
    if feature != 'wheel':
        r.slot('leg_back_right', 'leg_back_right', leg(fur), 'dog_leg')
    r.slot('leg_front_right', 'leg_front_right', leg(fur), 'dog_leg')
    if feature == 'wheel':
        r.slot('wheel', 'wheel', [('feat_wheel', 'feat_wheel', 0, 0, 0, None)], 'feat_wheel')
    r.slot('head', 'head', [('dog_head', 'dog_head', -35, 38, 0, fur)], 'dog_head')
    ear = 'dog_ear_long' if feature == 'long_ears' else 'dog_ear'
    r.slot('ear', 'ear', [(ear, ear, 4, -50 if ear == 'dog_ear_long' else -28, -10, fur)], ear)
    r.eye_open = 'dog_eye_red' if feature == 'horns' else 'dog_eye'
    r.slot('eye', 'head', [(r.eye_open, r.eye_open, -38, 50, 0, None),
                           ('dog_eye_closed', 'dog_eye_closed', -38, 50, 0, None)], r.eye_open)
    if feature == 'goggles':
        r.slot('goggles', 'head', [('feat_goggles', 'feat_goggles', -40, 50, 0, None)], 'feat_goggles')
    if feature == 'wheel':
        r.slot('brille', 'head', [], 'brille')
    if feature == 'horns':
        r.slot('horns', 'head', [('feat_horns', 'feat_horns', -22, 94, 0, None)], 'feat_horns')
    hair = hair_attachments(kind)
    r.slot('haare', 'haare', [(h, hair_picture(h), 0, 20, 0, fur) for h in hair] +
           [(c, c, 0, 22, 0, None) for c in CROWNS], hair[0] if hair else None)
    return r


def keys(times_values, make):
    return [dict(time=round(t, 4), **make(v)) for t, v in times_values]


def rotate(*tv):
    return keys(tv, lambda v: {'angle': v})


def translate(*tv):
    return keys(tv, lambda v: {'x': v[0], 'y': v[1]})


def scale(*tv):
    return keys(tv, lambda v: {'x': v[0], 'y': v[1]})


def swing(period, amplitude, phase=0.0, steps=4):
    """A seamless back-and-forth: keys at the quarters of the period."""
    values = [0, amplitude, 0, -amplitude]
    shift = int(round(phase * 4)) % 4
    return [(period * i / steps, values[(i + shift) % 4]) for i in range(steps + 1)]


def animations(r):
    has = r.bone_names.__contains__
    legs_front = ['leg_front_left', 'leg_front_right']
    legs_back = [b for b in ('leg_back_left', 'leg_back_right') if has(b)]
    eye_open = {'eye': {'attachment': [{'time': 0, 'name': r.eye_open}]}}

    def anim(bones, slots=None, events=None):
        a = {'slots': dict(eye_open, **(slots or {})), 'bones': {b: t for b, t in bones.items() if has(b)}}
        if events:
            a['events'] = events
        return a

    def gait(period, amp, bob, tail, head, ear):
        bones = {
            'leg_front_left': {'rotate': rotate(*swing(period, amp))},
            'leg_front_right': {'rotate': rotate(*swing(period, amp, 0.5))},
            'leg_back_left': {'rotate': rotate(*swing(period, amp, 0.5))},
            'leg_back_right': {'rotate': rotate(*swing(period, amp))},
            'body': {'translate': translate((0, (0, 0)), (period / 4, (0, bob)), (period / 2, (0, 0)),
                                            (period * 3 / 4, (0, bob)), (period, (0, 0)))},
            'tail': {'rotate': rotate(*swing(period, tail))},
            'head': {'rotate': rotate(*swing(period, head, 0.25))},
            'ear': {'rotate': rotate(*swing(period / 2, ear))},
            'wheel': {'rotate': rotate(*[(period * i / 4, 90 * i) for i in range(5)])},
            'spring': {'scale': scale((0, (1, 1)), (period / 2, (1, 0.9)), (period, (1, 1)))},
        }
        return bones

    out = {}
    out['idle'] = anim({
        'body': {'translate': translate((0, (0, 0)), (1.0, (0, -3)), (2.0, (0, 0)))},
        'tail': {'rotate': rotate(*swing(2.0, 12))},
        'head': {'rotate': rotate((0, 0), (1.0, 3), (2.0, 0))},
        'ear': {'rotate': rotate((0, 0), (1.0, 5), (2.0, 0))},
    })
    out['walk'] = anim(gait(0.6, 22, 4, 10, 2, 4))
    out['run'] = anim(gait(0.4, 38, 9, 6, 3, 10))
    walk_crown = gait(0.6, 22, 4, 10, 2, 4)
    walk_crown['haare'] = {'rotate': rotate(*swing(0.6, 4))}
    run_crown = gait(0.4, 38, 9, 6, 3, 10)
    run_crown['haare'] = {'rotate': rotate(*swing(0.4, 6))}
    tuck = {b: {'rotate': rotate((0, -40), (0.25, -46), (0.5, -40))} for b in legs_front}
    tuck.update({b: {'rotate': rotate((0, 40), (0.25, 46), (0.5, 40))} for b in legs_back})
    tuck.update({'ear': {'rotate': rotate((0, 25), (0.25, 32), (0.5, 25))},
                 'tail': {'rotate': rotate((0, 20), (0.25, 26), (0.5, 20))},
                 'spring': {'scale': scale((0, (1, 1.15)), (0.5, (1, 1.15)))}})
    out['jump'] = anim(tuck)
    spread = {b: {'rotate': rotate((0, -20), (0.25, -28), (0.5, -20))} for b in legs_front}
    spread.update({b: {'rotate': rotate((0, 20), (0.25, 28), (0.5, 20))} for b in legs_back})
    spread.update({'ear': {'rotate': rotate((0, 40), (0.125, 50), (0.25, 40), (0.375, 50), (0.5, 40))},
                   'body': {'rotate': rotate((0, -5), (0.5, -5))},
                   'tail': {'rotate': rotate(*swing(0.5, 14))}})
    out['fall'] = anim(spread)
    lie = {b: {'rotate': rotate((0, -75), (2.4, -75))} for b in legs_front}
    lie.update({b: {'rotate': rotate((0, 75), (2.4, 75))} for b in legs_back})
    lie.update({'body': {'translate': translate((0, (0, -34)), (2.4, (0, -34))),
                         'scale': scale((0, (1, 1)), (1.2, (1, 1.04)), (2.4, (1, 1)))},
                'head': {'rotate': rotate((0, 12), (1.2, 14), (2.4, 12)),
                         'translate': translate((0, (0, -12)), (2.4, (0, -12)))},
                'tail': {'rotate': rotate((0, -25), (2.4, -25))},
                'ear': {'rotate': rotate((0, -6), (2.4, -6))},
                'spring': {'scale': scale((0, (1, 0.55)), (2.4, (1, 0.55)))}})
    out['sleep'] = anim(lie, {'eye': {'attachment': [{'time': 0, 'name': 'dog_eye_closed'}]}})
    out['bark01'] = anim({
        'head': {'rotate': rotate((0, 0), (0.1, -16), (0.2, -10), (0.4, 0))},
        'body': {'translate': translate((0, (0, 0)), (0.1, (-5, 2)), (0.4, (0, 0)))},
        'ear': {'rotate': rotate((0, 0), (0.1, 22), (0.4, 0))},
        'tail': {'rotate': rotate((0, 0), (0.1, 18), (0.2, -10), (0.4, 0))},
    })
    out['compress'] = anim({
        'body': {'scale': scale((0, (1, 1)), (0.15, (1.06, 0.82))),
                 'translate': translate((0, (0, 0)), (0.15, (0, -14)))},
        'spring': {'scale': scale((0, (1, 1)), (0.15, (1, 0.6)))},
        'ear': {'rotate': rotate((0, 0), (0.15, -12))},
    })
    out['decompress'] = anim({
        'body': {'scale': scale((0, (1.06, 0.82)), (0.1, (0.96, 1.08)), (0.2, (1, 1))),
                 'translate': translate((0, (0, -14)), (0.1, (0, 6)), (0.2, (0, 0)))},
        'spring': {'scale': scale((0, (1, 0.6)), (0.1, (1, 1.2)), (0.2, (1, 1)))},
        'ear': {'rotate': rotate((0, -12), (0.1, 18), (0.2, 0))},
    })
    out['spawn'] = anim({
        'spawn_point': {'scale': scale((0, (0, 0)), (0.25, (1.15, 1.15)), (0.4, (1, 1))),
                        'translate': translate((0, (0, 90)), (0.25, (0, 0)), (0.4, (0, 0)))},
    })
    out['rescue'] = anim({
        'rescue_scale': {'scale': scale((0, (1, 1)), (0.15, (1.1, 1.1)), (0.85, (0.02, 0.02)), (1.0, (0, 0)))},
        'body': {'rotate': rotate((0, 0), (0.15, 0), (0.325, 90), (0.5, 180), (0.675, 270), (0.85, 360))},
    }, events=[{'time': 0.85, 'name': RESCUE_EVENT}])
    if r.kind == 'wheelie':
        out['walk_crown'] = anim(walk_crown)
        out['run_crown'] = anim(run_crown)
    for a in out.values():
        a['bones'] = {b: t for b, t in a['bones'].items() if t}
    return out


def skeleton_json(kind, parts):
    r = build_rig(kind, parts)
    skins = [skin('default', r.skin)]
    if kind == 'wheelie':
        for n, name in enumerate(GLASSES_SKINS, 1):
            picture = 'feat_brille_%d' % n
            w, h = parts[picture][:2]
            skins.append(skin(name, {'brille': {'brille': dict(path=picture, **region(w, h, x=-40, y=52))}}))
    data = {
        'skeleton': header(r.k['skeleton'], 320, 260, x=-160),
        'bones': r.bones,
        'slots': r.slots,
        'skins': skins,
        'events': {RESCUE_EVENT: {}},
        'animations': animations(r),
    }
    return dump(data)


def pictures_used(parts):
    """Every part picture some skeleton shows (each must be in the resource list)."""
    used = set()
    for kind in skeleton_kinds():
        data = json.loads(skeleton_json(kind, parts))
        for skin_data in data['skins']:
            for slot in skin_data['attachments'].values():
                for name, att in slot.items():
                    used.add(att.get('path', name))
    return used
