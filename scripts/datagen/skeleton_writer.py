"""Skeleton files in the JSON form the game loads (3.8 format): the header, the root bone,
skins and region attachments, and the files under spine/.

Key order is kept as written, so that every run writes the same bytes.
"""
import json
import os

VERSION = '3.8.99'


def dump(data):
    return json.dumps(data, indent=1) + '\n'


def header(name, width, height, x=None, y=0):
    """The skeleton's name, format version and bounds, standing on their bottom centre unless x and
    y are given."""
    return {'hash': name, 'spine': VERSION, 'x': -width / 2 if x is None else x, 'y': y, 'width': width,
            'height': height}


def skeleton(name, width, height, bones, slots, skins, animations, events=None, x=None, y=0):
    """The skeleton's JSON text. `bones` hang below the root bone, which this adds; bounds as `header`."""
    data = {
        'skeleton': header(name, width, height, x, y),
        'bones': [{'name': 'root'}] + bones,
        'slots': slots,
        'skins': skins,
        'animations': animations,
    }
    if events:
        data['events'] = events
    return dump(data)


def skin(name, attachments):
    return {'name': name, 'attachments': attachments}


def region(width, height, colour=None, path=None, x=0, y=0):
    """A region attachment; `path` names its picture where the attachment's own name differs,
    `colour` ('rrggbb') tints it."""
    r = {'x': x, 'y': y, 'width': width, 'height': height}
    if path:
        r['path'] = path
    if colour:
        r['color'] = colour + 'ff'
    return r


def named_region(name, width, height, colour=None, path=None):
    """A slot's attachments: the one region `name`."""
    return {name: region(width, height, colour, path)}


def write(data_dir, write_text, texts):
    """Writes {skeleton name: JSON text} to spine/; returns the files for the resource list."""
    for name, text in texts.items():
        write_text(os.path.join(data_dir, 'spine', name + '.json'), text)
    return ['spine/' + name for name in sorted(texts)]
