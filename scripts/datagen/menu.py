"""The main menu's data: the background skeleton "menu_background" with its pictures,
and the UI documents "main.rml", "options.rml" and "credits.rml" with their style
sheet and button pictures under ui/; the in-level documents (the HUDs
"ingame_overlay_button.rml" and "ingame_overlay_gamepad.rml", the pause menu
"ingame_pause.rml") and the level-start picture "intro/load_level"; the engine's loading
scene "ui/loading_scene.xml", an entity-tree file of one UI document entity whose document
"loading.rml" draws that picture over the whole screen while resources load.

The menu shows the skeleton at the scene origin with the camera at (0, 0) and zoom 2;
its scale is window size / (1280, 720) x 1.5, so the view spans about +-854 x +-480
skeleton units in a 1280 x 720 window and less in larger ones. The scene is drawn
for +-1000 x +-560 so that no window shows its edge.
"""
import os

import paint
import skeleton_writer

SKY_TOP = '9fd8f0'
SKY_BOTTOM = 'e8f6fb'
LOOP = 40.0  # seconds of the background's looping animation

# name: (width, height) in 1024-set pixels, painter
PICTURES = {}
picture = paint.picture_registry(PICTURES, 'menu_')


@picture(32, 32)
def sky(c):
    top, bottom = paint.hex_rgba(SKY_TOP), paint.hex_rgba(SKY_BOTTOM)
    rows = 16
    for i in range(rows):
        t = i / (rows - 1)
        colour = paint.mix(top, bottom, t)
        c.shape([('rrect', -2, i * 2 - 0.2, 34, i * 2 + 2.2, 0)], colour)


@picture(96, 96)
def sun(c):
    c.shape(paint.rays(48, 48, 30, 42, 12, 4), paint.hex_rgba('ffd23f'), 1.5)
    c.shape([('ellipse', 48, 48, 26, 26)], paint.hex_rgba('ffd23f'), 3)
    c.shape([('ellipse', 54, 42, 14, 14)], paint.hex_rgba('ffe08a'))


@picture(160, 80)
def cloud(c):
    parts = [('ellipse', 50, 50, 34, 22), ('ellipse', 86, 38, 36, 30), ('ellipse', 118, 52, 30, 20),
             ('rrect', 30, 46, 140, 70, 12)]
    c.shape(parts, paint.hex_rgba('dfeef5'), 3)
    c.shape([('ellipse', 82, 34, 28, 22), ('ellipse', 50, 46, 24, 16)], paint.hex_rgba('ffffff'))


# Transparent rows at the foot of the hills, which lies out of view. An edge pixel of a picture
# can be sampled together with the opposite edge: the hills' transparent top edge then meets
# transparent rows, not their filled foot, which drew a line across the sky.
HILLS_FOOT = 4


def hills(c, width, height, tops, colour, shade):
    """Rounded hills whose tops stand at (x, y) over a filled band."""
    body = [('rrect', -8, height * 0.55, width + 8, height + 8, 0)]
    body += [('ellipse', x, y + height, w, height - y) for x, y, w in tops]
    c.shape(body, paint.hex_rgba(colour), 3)
    c.shape([('rrect', -8, height * 0.8, width + 8, height + 8, 0)], paint.hex_rgba(shade))
    c.shape([('rrect', -8, height - HILLS_FOOT, width + 8, height + 8, 0)], (0, 0, 0, 0))


@picture(512, 128)
def hills_far(c):
    hills(c, 512, 128, [(60, 30, 110), (210, 10, 120), (360, 40, 100), (480, 20, 110)], '7fb3a5', '6fa395')


@picture(512, 96)
def hills_near(c):
    hills(c, 512, 96, [(0, 36, 150), (256, 20, 170), (512, 36, 150)], '6cbf4a', '4e9a35')


def region(name, x, y, width, height, rotation=0):
    return {name: {'x': x, 'y': y, 'rotation': rotation, 'width': width, 'height': height}}


CLOUDS = [  # bone name, height, start x, scale
    ('cloud_1', 330, -620, 1.4),
    ('cloud_2', 420, 150, 1.0),
    ('cloud_3', 250, 760, 1.2),
]
CLOUD_LEFT, CLOUD_RIGHT = -1150, 1150


def cloud_keys(start):
    """Linear drift to the right across the whole loop, wrapping off screen."""
    span = CLOUD_RIGHT - CLOUD_LEFT
    t_wrap = (CLOUD_RIGHT - start) / span * LOOP
    keys = [{'time': 0, 'x': start, 'y': 0}]
    if 0 < t_wrap < LOOP:
        keys += [{'time': round(t_wrap, 3), 'x': CLOUD_RIGHT, 'y': 0},
                 {'time': round(t_wrap + 0.034, 3), 'x': CLOUD_LEFT, 'y': 0}]
    keys.append({'time': LOOP, 'x': start, 'y': 0})
    return keys


def skeleton_json():
    bones = [{'name': 'sky', 'parent': 'root'}, {'name': 'sun', 'parent': 'root', 'x': 620, 'y': 330}]
    bones += [{'name': name, 'parent': 'root', 'y': y, 'scaleX': s, 'scaleY': s} for name, y, _, s in CLOUDS]
    bones += [{'name': 'hills_far', 'parent': 'root', 'y': -300}, {'name': 'hills_near', 'parent': 'root', 'y': -420}]
    slots = [{'name': 'sky', 'bone': 'sky', 'attachment': 'menu_sky'},
             {'name': 'sun', 'bone': 'sun', 'attachment': 'menu_sun'}]
    slots += [{'name': name, 'bone': name, 'attachment': 'menu_cloud'} for name, _, _, _ in CLOUDS]
    slots += [{'name': 'hills_far', 'bone': 'hills_far', 'attachment': 'menu_hills_far'},
              {'name': 'hills_near', 'bone': 'hills_near', 'attachment': 'menu_hills_near'}]
    attachments = {
        'sky': region('menu_sky', 0, 0, 2100, 1200),
        'sun': region('menu_sun', 0, 0, 190, 190),
        'hills_far': region('menu_hills_far', 0, 0, 2100, 520),
        'hills_near': region('menu_hills_near', 0, 0, 2100, 390),
    }
    for name, _, _, _ in CLOUDS:
        attachments[name] = region('menu_cloud', 0, 0, 240, 120)
    animation = {'bones': {
        'sun': {'rotate': [{'time': 0, 'angle': 0}, {'time': LOOP / 2, 'angle': -180}, {'time': LOOP, 'angle': -360}]},
        'hills_far': {'translate': [{'time': 0, 'x': 0, 'y': 0}, {'time': LOOP / 2, 'x': 0, 'y': 6},
                                    {'time': LOOP, 'x': 0, 'y': 0}]},
    }}
    for name, _, start, _ in CLOUDS:
        animation['bones'][name] = {'translate': cloud_keys(start)}
    # "ohne" is the level-end screen's name for the same drift.
    return skeleton_writer.skeleton('menu_background', 2100, 1200, bones, slots,
                                    [skeleton_writer.skin('default', attachments)],
                                    {'default': animation, 'ohne': animation}, x=-1050, y=-600)


# The UI kit draws text in white only, so buttons and panels are dark enough to read it on.
BUTTON_STATES = {'button': 'c0702a', 'button_hover': 'd98a3a', 'button_pressed': '9a5520',
                 'button_disabled': '5a5058'}
BUTTON_RIM = 'ffcf4a'


def button_painter(fill):
    def draw(c):
        c.shape([('rrect', 4, 4, 316, 60, 18)], paint.hex_rgba(BUTTON_RIM), 3)
        c.shape([('rrect', 10, 10, 310, 54, 14)], paint.hex_rgba(fill))
    return draw


# Panels are stretched over their element, so the frame is thin against the
# picture: at the size of the options page (800 x 560) it ends about 25 units in,
# inside the 48 units of padding that keep the text off it.
def panel(c):
    c.shape([('rrect', 4, 4, 316, 220, 20)], paint.hex_rgba('c9a66b'), 3)
    c.shape([('rrect', 10, 10, 310, 214, 15)], paint.hex_rgba('2b2233', 225))


# The HUD's hint: white text needs a dark ground over a sky or a cloud.
def hint_panel(c):
    c.shape([('rrect', 3, 3, 477, 45, 14)], paint.hex_rgba('2b2233', 200), 2)


STYLE = """body {
    width: 100%;
    height: 100%;
    font-family: Catamaran;
    font-size: 28px;
}
#menu {
    position: absolute;
    left: 480px;
    top: 170px;
    width: 320px;
}
button {
    display: block;
    width: 320px;
    height: 64px;
    margin-bottom: 16px;
    line-height: 64px;
    text-align: center;
    tab-index: auto;
    background-image: images/button.png;
}
button:hover, button:focus {
    background-image: images/button_hover.png;
}
button:active {
    background-image: images/button_pressed.png;
}
.panel {
    position: absolute;
    background-image: images/panel.png;
}
/* The options and credits pages: clear of the back button below. */
.page {
    left: 240px;
    top: 40px;
    width: 704px;
    height: 464px;
    padding: 48px;
}
/* The pause menu: its buttons stand where the main menu's do. */
#pause {
    left: 432px;
    top: 130px;
    width: 320px;
    padding: 40px 48px 24px 48px;
}
/* The pack and map lists: title and entries on one centred panel as wide as
   an entry, a button with the percentage or the three ratings beside it. */
.list {
    top: 12px;
    padding: 36px 48px 28px 48px;
}
.packs {
    left: 262px;
    width: 660px;
}
.maps {
    left: 242px;
    width: 700px;
}
h1 {
    font-size: 44px;
    text-align: center;
    margin-bottom: 20px;
}
.list h1 {
    margin-bottom: 12px;
}
p {
    margin-bottom: 12px;
}
#back {
    position: absolute;
    left: 480px;
    top: 616px;
}
#container {
    height: 456px;
    overflow-y: auto;
}
.entry {
    position: relative;
    height: 64px;
    margin-bottom: 12px;
}
.entry button {
    width: 520px;
    margin-bottom: 0px;
}
/* Beside the button whatever wraps it: the UI wraps every button in a block. */
.entry .info {
    position: absolute;
    left: 540px;
    top: 0px;
    line-height: 64px;
}
/* A locked pack or map takes no click and no Return: it takes no focus either,
   so Tab goes from one entry that can be played to the next. */
button.disabled {
    tab-index: none;
    background-image: images/button_disabled.png;
}
.entry .info div {
    display: inline-block;
    width: 40px;
    height: 40px;
    margin-top: 12px;
    margin-right: 8px;
}
#bone { background-image: images/rating_bone.png; }
#crown { background-image: images/rating_crown.png; }
#dogs { background-image: images/rating_dogs.png; }
#perfect { background-image: images/rating_perfect.png; }
#nobone { background-image: images/rating_nobone.png; }
#nocrown { background-image: images/rating_nocrown.png; }
#nodogs { background-image: images/rating_nodogs.png; }
#menu-button {
    position: absolute;
    left: 24px;
    top: 24px;
    width: 64px;
    height: 64px;
    margin-bottom: 0px;
    /* Walking keys move the focus; the HUD's button must never take it, or the
       next jump would press it. */
    tab-index: none;
    background-image: images/pause.png;
}
#menu-button:hover, #menu-button:focus {
    background-image: images/pause_hover.png;
}
#menu-button:active {
    background-image: images/pause_pressed.png;
}
.hint {
    position: absolute;
    left: 104px;
    top: 36px;
    padding: 6px 18px;
    font-size: 20px;
    line-height: 28px;
    background-image: images/hint.png;
}
"""


def document(title, body):
    return ('<rml>\n<head>\n  <title>%s</title>\n  <link type="text/css" href="menu.rcss"/>\n</head>\n'
            '<body>\n%s</body>\n</rml>\n' % (title, body))


MAIN = document('Zandrelo', """  <div id="menu">
    <button id="start">Start</button>
    <button id="maps">Maps</button>
    <button id="options">Options</button>
    <button id="credits">Credits</button>
    <button id="exit">Exit</button>
  </div>
""")

OPTIONS = document('Options', """  <div class="panel page">
    <h1>Options</h1>
    <p>Walk: A and D. Jump: Space. Bark: left Shift. Pause: Escape.</p>
    <p>Controller: A or X jumps, B or Y barks, Start or Back pauses.</p>
    <p>Sound, music and the input method come from the configuration file.</p>
  </div>
  <button id="back">Back</button>
""")

CREDITS = document('Credits', """  <div class="panel page" style="overflow-y: auto;">
    <h1>Zandrelo</h1>
    <p>A game by the Zandrelo developers.</p>
    <p>Pictures, skeletons, particle effects, sounds and music are made by the game's own data scripts.</p>
    <p>UI font: DejaVu Sans (see font/LICENSE-DejaVu.txt).</p>
    <p>Built with SDL2, libepoxy, OpenAL, libvorbis, libogg, libtheora, FreeType, libpng, libjpeg, libwebp,
       Box2D, pugixml, TinyXML and Boost.</p>
    <p>Thank you for playing!</p>
  </div>
  <button id="back">Back</button>
""")


# The level's HUD: a pause button in the top-left corner and a hint beside it.
# The "button" document is shown while a controller is connected, the "gamepad"
# one otherwise; each hint names what walks, jumps, barks and pauses on that
# device, as the player input reads it (the arrow keys move the menus' focus, so
# a new player would not guess the keys).
def hud(hint):
    return document('HUD', """  <button id="menu-button"></button>
  <div class="hint">%s</div>
""" % hint)


PAUSE = document('Pause', """  <div id="pause" class="panel">
    <h1>Pause</h1>
    <button id="start">Continue</button>
    <button id="restart">Restart</button>
    <button id="exit">Exit</button>
  </div>
""")


def list_page(title, kind):
    return document(title, """  <div class="panel list %s">
    <h1>%s</h1>
    <div id="container"></div>
  </div>
  <button id="back">Back</button>
""" % (kind, title))


# One entry of the pack list: the clickable button carries the index; the
# percentage stands beside it.
MAPPACK_FRAGMENT = """<div class="entry">
  <button id="mappack" class="%class%" mappack="%mappack%" tween-time="%tween-time%">%name%</button>
  <div class="info">%percentage_finished%</div>
</div>
"""

# One entry of a pack's map list: a locked map's button has the id "nix", which
# no button component answers, and the class "disabled".
MAPS_FRAGMENT = """<div class="entry">
  <button id="%id%" class="%class%" map="%map%" tween-time="%tween-time%">%name%</button>
  <div class="info">%completed%</div>
</div>
"""


# A rating not earned yet shows its own shape in grey, so the player sees which one is missing.
RATING_MISSING = '6d6470'


def rating_painter(kind, earned=True):
    gold, bone = paint.hex_rgba('ffd23f'), paint.hex_rgba('f4ecd8')
    if not earned:
        gold = bone = paint.hex_rgba(RATING_MISSING)

    def draw(c):
        if kind == 'crown':
            c.shape([('line', [(8, 36), (8, 14), (17, 24), (24, 10), (31, 24), (40, 14), (40, 36), (8, 36)], 3)],
                    gold, 3)
        elif kind == 'bone':
            c.shape([('rrect', 12, 20, 36, 28, 3), ('ellipse', 11, 19, 6, 6), ('ellipse', 11, 29, 6, 6),
                     ('ellipse', 37, 19, 6, 6), ('ellipse', 37, 29, 6, 6)], bone, 3)
        elif kind == 'dogs':
            c.shape([('ellipse', 16, 28, 9, 9), ('ellipse', 32, 28, 9, 9), ('ellipse', 12, 18, 4, 6),
                     ('ellipse', 36, 18, 4, 6)], paint.hex_rgba('c98b4f') if earned else gold, 3)
        else:
            c.shape([('line', [(24, 4), (30, 18), (44, 18), (33, 28), (37, 43), (24, 34), (11, 43), (15, 28), (4, 18),
                               (18, 18), (24, 4)], 3)], gold, 3)
    return draw


def pause_painter(fill):
    def draw(c):
        c.shape([('ellipse', 32, 32, 28, 28)], paint.hex_rgba(BUTTON_RIM), 3)
        c.shape([('ellipse', 32, 32, 23, 23)], paint.hex_rgba(fill))
        c.shape([('rrect', 22, 19, 29, 45, 2), ('rrect', 35, 19, 42, 45, 2)], paint.hex_rgba('fff6e0'))
    return draw


def level_fade(c):
    """The picture shown while a level starts: sky, far and near hills, a paw."""
    top, bottom = paint.hex_rgba(SKY_TOP), paint.hex_rgba(SKY_BOTTOM)
    c.shape([('rrect', 0, 0, 1280, 400, 0)], top)
    c.shape([('rrect', 0, 400, 1280, 720, 0)], bottom)
    c.shape([('ellipse', 200, 560, 360, 150), ('ellipse', 760, 540, 420, 170), ('ellipse', 1220, 570, 300, 140)],
            paint.hex_rgba('7fb3a5'), 3)
    c.shape([('ellipse', 420, 700, 560, 130), ('ellipse', 1100, 720, 520, 140), ('rrect', 0, 640, 1280, 720, 0)],
            paint.hex_rgba('6cbf4a'), 3)
    paw = paint.hex_rgba('e8a25a')
    c.shape([('ellipse', 640, 330, 70, 58)], paw, 4)
    c.shape([('ellipse', 572, 248, 26, 32), ('ellipse', 618, 220, 26, 34), ('ellipse', 664, 220, 26, 34),
             ('ellipse', 710, 248, 26, 32)], paw, 4)


# The engine's loading scene: one UI document entity, so the picture lies over the whole
# screen wherever the camera is. It loads no further entity tree.
LOADING_SCENE = 'ui/loading_scene.xml'
LOADING_DOCUMENT = 'loading.rml'
LOADING_RML = """<rml>
<head>
  <title>Loading</title>
</head>
<body style="width: 100%; height: 100%; background-image: ../intro/load_level.png;">
</body>
</rml>
"""
STRING_TYPE = 5  # the property trait id of a string


def string_hash(name):
    """The engine's key of a property name: FNV-1a over its bytes and the closing NUL."""
    h = 0x811c9dc5
    for byte in name.encode('ascii') + b'\0':
        h = ((h ^ byte) * 16777619) & 0xffffffff
    return h


def loading_scene():
    return '\n'.join([
        '<?xml version="1.0"?>',
        '<zr_Save>',
        '\t<Entity type="zr_rocket">',
        '\t\t<Property id="%d" data="%d:%s" />' % (string_hash('zr_rocket.file'), STRING_TYPE, LOADING_DOCUMENT),
        '\t</Entity>',
        '</zr_Save>',
        ''])


def make_ui(data_dir, write_text, work_dir):
    ui = os.path.join(data_dir, 'ui')
    write_text(os.path.join(data_dir, LOADING_SCENE), loading_scene())
    write_text(os.path.join(ui, LOADING_DOCUMENT), LOADING_RML)
    write_text(os.path.join(ui, 'menu.rcss'), STYLE)
    write_text(os.path.join(ui, 'main.rml'), MAIN)
    write_text(os.path.join(ui, 'options.rml'), OPTIONS)
    write_text(os.path.join(ui, 'credits.rml'), CREDITS)
    write_text(os.path.join(ui, 'mappacks.rml'), list_page('Level packs', 'packs'))
    write_text(os.path.join(ui, 'maps.rml'), list_page('Maps', 'maps'))
    write_text(os.path.join(ui, 'mappack.fragment.rml'), MAPPACK_FRAGMENT)
    write_text(os.path.join(ui, 'maps.fragment.rml'), MAPS_FRAGMENT)
    for kind in ('bone', 'crown', 'dogs', 'perfect'):
        paint.write_webp(paint.render(48, 48, rating_painter(kind), 2),
                         os.path.join(ui, 'images', 'rating_%s.webp' % kind), work_dir)
    for kind in ('bone', 'crown', 'dogs'):
        paint.write_webp(paint.render(48, 48, rating_painter(kind, earned=False), 2),
                         os.path.join(ui, 'images', 'rating_no%s.webp' % kind), work_dir)
    for name, fill in BUTTON_STATES.items():
        image = paint.render(320, 64, button_painter(fill), 2)
        paint.write_webp(image, os.path.join(ui, 'images', name + '.webp'), work_dir)
    paint.write_webp(paint.render(320, 224, panel, 2), os.path.join(ui, 'images', 'panel.webp'), work_dir)
    paint.write_webp(paint.render(480, 48, hint_panel, 2), os.path.join(ui, 'images', 'hint.webp'), work_dir)
    write_text(os.path.join(ui, 'ingame_overlay_button.rml'),
               hud('Stick or D-pad: walk. A or X: jump. B or Y: bark. Start or Back: pause.'))
    write_text(os.path.join(ui, 'ingame_overlay_gamepad.rml'),
               hud('A and D: walk. Space: jump. Left Shift: bark. Escape: pause.'))
    write_text(os.path.join(ui, 'ingame_pause.rml'), PAUSE)
    for name, fill in (('pause', 'c0702a'), ('pause_hover', 'd98a3a'), ('pause_pressed', '9a5520')):
        paint.write_webp(paint.render(64, 64, pause_painter(fill), 2), os.path.join(ui, 'images', name + '.webp'),
                         work_dir)
    paint.write_webp(paint.render(1280, 720, level_fade, 1), os.path.join(data_dir, 'intro', 'load_level.webp'),
                     work_dir)


def make(data_dir, write_text, work_dir):
    """Writes the menu's data; returns the GFX entries and the skeleton files for the resource list."""
    gfx = paint.write_pictures(PICTURES, 'menu', data_dir, work_dir)
    files = skeleton_writer.write(data_dir, write_text, {'menu_background': skeleton_json()})
    make_ui(data_dir, write_text, work_dir)
    return gfx, files
