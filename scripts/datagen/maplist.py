"""The level packs we ship and the header of every map in them: the one place that names map paths.

progression.py writes the pack list and the pack files from it; the map generator writes each map
file with the root element that map_root_attributes gives, so the menus and the level agree on
names, difficulty and trophies.

A pack takes its maps from the game's built-in map list by folder, not from here: every entry of
that list under a shipped pack's folder must be listed below, in that list's order, and get a map
file, or the pack shows a map without a file ("NoName").
"""
from xml.sax.saxutils import escape

AUTHOR = 'Zandrelo team'
MAP_DATE = '14122026'       # day, month and year run together, as the game's default date reads
MAP_VERSION = 1
DEFAULT_MUSIC = 'sfx/bgm/game1.ogg'

# Every pack in pack-list order. Pack fields are the pack file's attributes; a map's optional
# 'trophy' names the trophy its map file places (the trophy list is made from these names).
PACKS = [
    {
        'path': 'maps/LP1/',
        'name': 'First Steps',
        'difficulty': 1,
        'date': 14122026,
        'version': 1,
        'selection_margin': 2,
        'bgm': DEFAULT_MUSIC,
        'visible': True,
        'unlocked': True,
        'maps': [
            {'file': '0001.xml', 'name': 'Hello, Pack', 'difficulty': 1, 'points_needed': 10,
             'description': 'Lead the pack across the meadow.'},
            {'file': '008_Level20.xml', 'name': 'Down the Hill', 'difficulty': 1, 'points_needed': 10,
             'description': 'What goes down must find its way home.',
             'trophy': {'name': 'Golden Bone', 'description': 'Found beside the hill path.'}},
            {'file': '010_blast.xml', 'name': 'Gap Jumpers', 'difficulty': 2, 'points_needed': 15,
             'description': 'Mind the gaps between the blocks.'},
            {'file': '010_fat_speedy.xml', 'name': 'Big and Quick', 'difficulty': 2, 'points_needed': 15,
             'description': 'Some of the pack are rounder than others.'},
            {'file': '035_Level13.xml', 'name': 'Stepping Stones', 'difficulty': 3, 'points_needed': 20,
             'description': 'Up one block at a time.',
             'trophy': {'name': 'Red Collar', 'description': 'Left on the highest stone.'}},
            {'file': '040_WauWall.xml', 'name': 'The Barking Wall', 'difficulty': 3, 'points_needed': 20,
             'description': 'A wall stands between the pack and home.',
             'trophy': {'name': 'Tennis Ball', 'description': 'Lost behind the wall long ago.'}},
        ],
    },
    {
        'path': 'maps/ball/',
        'name': 'Levers and Lifts',
        'difficulty': 2,
        'date': 14122026,
        'version': 1,
        'selection_margin': 2,
        'bgm': DEFAULT_MUSIC,
        'visible': True,
        'unlocked': False,
        'maps': [
            {'file': '038_no mans sky.xml', 'name': 'Bark at the Lever', 'difficulty': 2, 'points_needed': 20,
             'description': 'A gate stays shut until the leader barks at its lever.'},
            {'file': '040_movingball.xml', 'name': 'The Lift', 'difficulty': 2, 'points_needed': 20,
             'description': 'Press the button, then ride up together.'},
            {'file': '044_Level05.xml', 'name': 'Bridge and Gate', 'difficulty': 3, 'points_needed': 20,
             'description': 'Wait for the bridge before you cross.'},
        ],
    },
    {
        'path': 'maps/LP2/',
        'name': 'Over the Hills',
        'difficulty': 2,
        'date': 14122026,
        'version': 1,
        'selection_margin': 2,
        'bgm': DEFAULT_MUSIC,
        'visible': True,
        'unlocked': False,
        'maps': [
            {'file': '013_bombcar.xml', 'name': 'Hop Along', 'difficulty': 2, 'points_needed': 10,
             'description': 'One step up, and the jumper leads the way.'},
            {'file': '020_MapRunner.xml', 'name': 'The Long Run', 'difficulty': 2, 'points_needed': 10,
             'description': 'Keep running and the gaps stay small.'},
            {'file': '039_Level23.xml', 'name': 'High Ledge', 'difficulty': 3, 'points_needed': 15,
             'description': 'Up onto the ledge and down the far side.'},
            {'file': '060_opendoor.xml', 'name': 'Wide Gap', 'difficulty': 3, 'points_needed': 15,
             'description': 'Too wide to run across: jump it.'},
            {'file': '070_Level5.xml', 'name': 'Down and Up', 'difficulty': 3, 'points_needed': 20,
             'description': 'Into the valley and out again.'},
        ],
    },
    {
        'path': 'maps/wheelie/',
        'name': 'Strange Roads',
        'difficulty': 2,
        'date': 14122026,
        'version': 1,
        'selection_margin': 1,
        'bgm': DEFAULT_MUSIC,
        'visible': True,
        'unlocked': False,
        'maps': [
            {'file': '020_Level07.xml', 'name': 'The Other Side', 'difficulty': 2, 'points_needed': 10,
             'description': 'A wall too high to jump. Is there another way?'},
            {'file': '030_speedy.xml', 'name': 'Need for Speed', 'difficulty': 2, 'points_needed': 10,
             'description': 'Only the fastest pass the monsters unharmed.'},
            {'file': 'Y040_tolvaran.xml', 'name': 'Sharp and Hot', 'difficulty': 3, 'points_needed': 10,
             'description': 'Jump the spikes and mind the flames.'},
            {'file': 'Z070_Level10.xml', 'name': 'Snack Bar', 'difficulty': 3, 'points_needed': 10,
             'description': 'You are what you eat.'},
        ],
    },
]
# Carried items and mechanisms.
PACKS.append(
    {
        'path': 'maps/bombrun/',
        'name': 'Bomb Run',
        'difficulty': 2,
        'date': 14122026,
        'version': 1,
        'selection_margin': 1,
        'bgm': 'sfx/bgm/game1.ogg',
        'visible': True,
        'unlocked': False,
        'maps': [
            {'file': '0001P.xml', 'name': 'Keeper of Keys', 'difficulty': 2, 'points_needed': 10,
             'description': 'The gate opens for whoever carries the key.'},
            {'file': '0004P.xml', 'name': 'Short Fuse', 'difficulty': 2, 'points_needed': 10,
             'description': 'A wall, a bomb and a brave volunteer.'},
            {'file': '050_movingwall.xml', 'name': 'Bounce and Slide', 'difficulty': 3, 'points_needed': 10,
             'description': 'Springs, slime and a fast lane.'},
        ],
    }
)

# Trophies and decorations.
PACKS.append(
    {
        'path': 'maps/bone/',
        'name': 'Bone Yard',
        'difficulty': 2,
        'date': 14122026,
        'version': 1,
        'selection_margin': 1,
        'bgm': DEFAULT_MUSIC,
        'visible': True,
        'unlocked': False,
        'maps': [
            {'file': '010_secondv2.xml', 'name': 'Bone Hunt', 'difficulty': 1, 'points_needed': 10,
             'description': 'Something shiny lies in the grass.',
             'trophy': {'name': 'Silver Bone', 'description': 'Lying in the grass, right on the way.'}},
            {'file': '040_power dog.xml', 'name': 'Read the Sign', 'difficulty': 2, 'points_needed': 10,
             'description': 'The sign says: jump.',
             'trophy': {'name': 'Squeaky Toy', 'description': 'Dropped on top of the step.'}},
            {'file': '070_quenvik2.xml', 'name': 'Lost and Found', 'difficulty': 3, 'points_needed': 10,
             'description': 'Everything the pack ever lost lies on one ledge. Leave it there.',
             'trophy': {'name': 'Lost Leash', 'description': 'The one thing not put on the ledge.'}},
        ],
    }
)


def map_paths():
    """Every shipped map path relative to the data folder's "xml/", in pack and list order."""
    return [pack['path'] + entry['file'] for pack in PACKS for entry in pack['maps']]


def map_entry(path):
    for pack in PACKS:
        for index, entry in enumerate(pack['maps']):
            if pack['path'] + entry['file'] == path:
                return index, entry
    raise KeyError('not a shipped map: ' + path)


def map_root_attributes(path):
    """The header attributes of the root element "Map" of a map file, in order, as (name, text)."""
    index, entry = map_entry(path)
    return [
        ('name', entry['name']),
        ('difficulty', str(entry['difficulty'])),
        ('date', MAP_DATE),
        ('version', str(MAP_VERSION)),
        ('points_needed', str(entry['points_needed'])),
        ('author', AUTHOR),
        ('description', entry['description']),
        ('seed', str(index + 1)),
    ]


def map_trophy(path):
    """The name of the trophy the map places, or None."""
    trophy = map_entry(path)[1].get('trophy')
    return trophy['name'] if trophy else None


def trophies():
    """Every trophy placed in a shipped map, in map order, as {'name', 'description'}."""
    return [entry['trophy'] for pack in PACKS for entry in pack['maps'] if 'trophy' in entry]


def attribute_text(pairs):
    """' a="1" b="x"' with the values escaped for XML."""
    return ''.join(' %s="%s"' % (name, escape(value, {'"': '&quot;'})) for name, value in pairs)
