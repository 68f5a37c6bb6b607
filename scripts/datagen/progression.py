"""The data the progression files read: the pack list, one pack file per shipped pack, the trophy
definitions and the player configuration the game starts from.

Only the standard library is used, so `python3 progression.py <folder>` writes these files alone.
"""
import os
import sys

import maplist
from maplist import attribute_text
from text_files import write_text

PACK_LIST = 'xml/maps/mappacks.xml'
TROPHIES = 'xml/entities/trophies.xml'
CONFIG = 'xml/persistence/config.xml'

# Defaults the game starts with: input method 4, rumble on, full music volume, nothing muted.
CONFIG_GENERAL = [('input_method', '4'), ('vibration_enabled', '1')]
CONFIG_SOUND = [('sfx_muted', '0'), ('bgm_muted', '0'), ('bgm_volume', '100')]


def flag(value):
    return '1' if value else '0'


def pack_file_path(pack):
    return 'xml/' + pack['path'] + 'mappack.xml'


def owned():
    """Every file this module writes, relative to the data folder."""
    return [PACK_LIST, TROPHIES, CONFIG] + [pack_file_path(p) for p in maplist.PACKS]


# The pack files are read with pugixml and laid out as it writes (tab indent); the trophy and
# configuration files with TinyXML and laid out as it writes (four blanks), so a file the game
# saves from these values matches the shipped one.

def pack_list_text():
    lines = ['<?xml version="1.0"?>', '<Mappacks>']
    lines += ['\t<Mappack%s />' % attribute_text([('path', p['path'])]) for p in maplist.PACKS]
    return '\n'.join(lines + ['</Mappacks>', ''])


def pack_text(pack):
    pairs = [('name', pack['name']), ('visible', flag(pack['visible'])), ('unlocked', flag(pack['unlocked'])),
             ('completed', '0'), ('difficulty', str(pack['difficulty'])), ('date', str(pack['date'])),
             ('version', str(pack['version'])), ('selection_margin', str(pack['selection_margin'])),
             ('bgm', pack['bgm'])]
    return '<?xml version="1.0"?>\n<Mappack%s />\n' % attribute_text(pairs)


def trophies_text():
    lines = ['<?xml version="1.0" ?>', '<QuenvikTrophies>']
    lines += ['    <Trophy%s />' % attribute_text([('name', t['name']), ('description', t['description'])])
              for t in maplist.trophies()]
    return '\n'.join(lines + ['</QuenvikTrophies>', ''])


def config_text():
    return ('<?xml version="1.0" ?>\n<QuenvikConfig>\n    <General%s />\n    <Sound%s />\n</QuenvikConfig>\n'
            % (attribute_text(CONFIG_GENERAL), attribute_text(CONFIG_SOUND)))


def write(data_dir):
    files = {PACK_LIST: pack_list_text(), TROPHIES: trophies_text(), CONFIG: config_text()}
    for pack in maplist.PACKS:
        files[pack_file_path(pack)] = pack_text(pack)
    for relative, text in files.items():
        write_text(os.path.join(data_dir, relative), text)


if __name__ == '__main__':
    write(sys.argv[1])
