"""Writes the generated part of the data folder. Run through scripts/make-data.sh."""
import os
import shutil
import sys
import tempfile

from PIL import Image, ImageChops

import background
import creature_art
import creatures
import decorations
import goals
import ground_art
import hazards
import items_art
import level_end
import maps
import menu
import particles
import paint
import progression
import settings
import skeleton_writer
import sounds
import switch_art
from text_files import write_text

# Folders and files this script owns; everything else in data/ is left alone.
OWNED = ['1024', '2048', '4096', 'atlas', 'spine', 'particles', 'sfx', 'xml/quenviks', 'icon_a_512.png',
         'resources.xml', 'ui', 'intro/load_level.webp'] + progression.owned() + maps.owned() + settings.owned()

# Each writes its pictures and skeletons (and documents); their pictures are listed in this order.
ART_MODULES = [menu, background, goals, switch_art, hazards, level_end, items_art, decorations]

ATLAS_WIDTH = 512       # creature atlas page width, 1024 set pixels
ATLAS_PADDING = 4
PART_SCALE = 0.5        # 1024 set pixels per skeleton unit


def tinted(image, colour):
    solid = Image.new('RGBA', image.size, paint.hex_rgba(colour))
    out = ImageChops.multiply(image, solid)
    out.putalpha(image.getchannel('A'))
    return out


def make_icon(data_dir):
    """The window icon: the plain creature's head with a crown on a sky tile."""
    size = 512
    tile = paint.render(size, size, lambda c: (
        c.shape([('rrect', 16, 16, size - 16, size - 16, 96)], paint.hex_rgba('9fd8f0'), 10),
        c.shape([('ellipse', size / 2, size * 0.9, size * 0.42, size * 0.22)], paint.hex_rgba('6cbf4a'))), 1)

    def part(name, scale):
        w, h, painter = creature_art.PARTS[name]
        return paint.render(w, h, painter, scale)

    fur = creatures.KINDS['quenvik']['fur']
    head = tinted(part('dog_head', 2.4), fur)
    ear = tinted(part('dog_ear', 2.4), fur)
    eye = part('dog_eye', 2.4)
    crown = part('krone_02_a', 2.4)
    tile.alpha_composite(head, (60, 170))
    tile.alpha_composite(ear, (290, 130))
    tile.alpha_composite(eye, (210, 220))
    tile.alpha_composite(crown, (190, 40))
    paint.write_png(tile, os.path.join(data_dir, 'icon_a_512.png'))


def make_creature_atlas(data_dir, work_dir):
    """One atlas page of every creature part; returns the image names it declares."""
    names = sorted(creatures.pictures_used(creature_art.PARTS))
    sizes = {}
    for name in names:
        w, h = creature_art.PARTS[name][:2]
        sizes[name] = (round(w * PART_SCALE), round(h * PART_SCALE))
    places, height = paint.pack(sizes, ATLAS_WIDTH, ATLAS_PADDING)
    k = paint.MAX_SCALE
    page = Image.new('RGBA', (ATLAS_WIDTH * k, height * k), (0, 0, 0, 0))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<TextureAtlas imagePath="creatures.png" width="%d" height="%d">' % (ATLAS_WIDTH, height)]
    for name in names:
        w, h, painter = creature_art.PARTS[name]
        x, y = places[name]
        picture = paint.render(w, h, painter, PART_SCALE * k)
        assert picture.size == (sizes[name][0] * k, sizes[name][1] * k), name
        page.alpha_composite(picture, (x * k, y * k))
        lines.append('  <sprite n="%s.png" x="%d" y="%d" w="%d" h="%d"/>' % (name, x, y, sizes[name][0],
                                                                          sizes[name][1]))
    lines += ['</TextureAtlas>', '']
    write_text(os.path.join(data_dir, 'atlas', 'creatures.xml'), '\n'.join(lines))
    paint.write_webp_sets(page, data_dir, 'creatures', work_dir)
    return 'atlas/creatures.xml'


def make_particle_sprites(data_dir, work_dir):
    size = particles.SPRITE
    k = paint.MAX_SCALE
    gfx = []
    for name in sorted(particles.INDEX):
        if name in particles.SOFT:
            picture = particles.soft_dot(size * k)
        else:
            picture = paint.render(size, size, particles.SPRITES[name], k)
        paint.write_webp_sets(picture, data_dir, name, work_dir)
        gfx.append(('particles/%s.png' % name, size, size))
    return gfx


def main(data_dir):
    for entry in OWNED:
        path = os.path.join(data_dir, entry)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)
    with tempfile.TemporaryDirectory() as work_dir:
        make_icon(data_dir)
        atlas = make_creature_atlas(data_dir, work_dir)
        gfx = make_particle_sprites(data_dir, work_dir)
        gfx += ground_art.make_pictures(data_dir, work_dir)
        sfx = sounds.make_sounds(data_dir, work_dir)
        skeletons = []
        for module in ART_MODULES:
            module_gfx, module_skeletons = module.make(data_dir, write_text, work_dir)
            gfx += module_gfx
            skeletons += module_skeletons

    for kind in creatures.KINDS:
        write_text(os.path.join(data_dir, 'xml', 'quenviks', kind + '.xml'), creatures.kind_file(kind))
    skeletons += skeleton_writer.write(data_dir, write_text, {
        creatures.KINDS[kind]['skeleton']: creatures.skeleton_json(kind, creature_art.PARTS)
        for kind in creatures.skeleton_kinds()})
    write_text(os.path.join(data_dir, 'particles', 'data.xml'), particles.library_xml())
    progression.write(data_dir)
    settings.write(data_dir, write_text)
    maps.write(data_dir, write_text)

    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<Resources>',
             '  <TEXTUREPACKER fileName="%s"/>' % atlas]
    lines += ['  <GFX fileName="%s" width="%d" height="%d"/>' % g for g in gfx]
    lines += ['  <SPINE fileName="%s"/>' % s for s in sorted(skeletons)]
    for name in sorted(sfx):
        path, loop = sfx[name]
        lines.append('  <SFX fileName="%s"%s/>' % (path, ' loop="1"' if loop else ''))
    lines += ['</Resources>', '']
    write_text(os.path.join(data_dir, 'resources.xml'), '\n'.join(lines))


if __name__ == '__main__':
    main(sys.argv[1])
