"""Flat shapes with dark outlines, drawn anti-aliased with PIL, and the texture sizes.

Sizes in the resource list and the atlases are pixels of the 1024 set (one pixel is
one scene unit when drawn as a plain image); the 2048 and 4096 sets are the same
pictures at two and four times that resolution.
"""
import math
import os
import subprocess

from PIL import Image, ImageDraw

OUTLINE = (0x2B, 0x22, 0x33, 255)
WHITE = (255, 255, 255, 255)
SHADE = (0xD6, 0xCE, 0xDE, 255)  # second tone of tintable parts

SIZE_SETS = (1024, 2048, 4096)
MAX_SCALE = 4            # 4096 set pixels per 1024 set pixel
SUPERSAMPLE = 2          # drawing resolution over the 4096 set, for smooth edges


def hex_rgba(text, alpha=255):
    text = text.lstrip('#')
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


def mix(a, b, t):
    """The colour a fraction t of the way from colour a to colour b."""
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def rays(cx, cy, inner, outer, count, width):
    """`count` lines (an even number) pointing out from (cx, cy), from radius inner to outer."""
    out = []
    for i in range(count):
        a = math.pi * i / (count // 2)
        out.append(('line', [(cx + inner * math.cos(a), cy + inner * math.sin(a)),
                             (cx + outer * math.cos(a), cy + outer * math.sin(a))], width))
    return out


class Canvas:
    """A picture in its own units; `scale` pixels per unit, y down, origin top-left."""

    def __init__(self, width, height, scale):
        self.scale = scale
        self.image = Image.new('RGBA', (round(width * scale), round(height * scale)), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)

    def _p(self, points):
        return [(x * self.scale, y * self.scale) for x, y in points]

    def _prim(self, prim, colour, grow):
        g = grow
        kind = prim[0]
        s = self.scale
        if kind == 'ellipse':
            _, cx, cy, rx, ry = prim
            self.draw.ellipse([(cx - rx - g) * s, (cy - ry - g) * s, (cx + rx + g) * s, (cy + ry + g) * s], fill=colour)
        elif kind == 'rrect':
            _, x0, y0, x1, y1, r = prim
            self.draw.rounded_rectangle([(x0 - g) * s, (y0 - g) * s, (x1 + g) * s, (y1 + g) * s],
                                        radius=(r + g) * s, fill=colour)
        elif kind == 'poly':
            pts = self._p(prim[1])
            self.draw.polygon(pts, fill=colour)
            if g > 0:
                self.draw.line(pts + [pts[0]], fill=colour, width=round(2 * g * s), joint='curve')
                for x, y in pts:
                    self.draw.ellipse([x - g * s, y - g * s, x + g * s, y + g * s], fill=colour)
        elif kind == 'line':
            _, points, width = prim
            pts = self._p(points)
            w = width + 2 * g
            self.draw.line(pts, fill=colour, width=max(1, round(w * s)), joint='curve')
            for x, y in (pts[0], pts[-1]):
                r = w * s / 2
                self.draw.ellipse([x - r, y - r, x + r, y + r], fill=colour)
        else:
            raise ValueError(kind)

    def shape(self, prims, fill, outline=0.0, outline_colour=OUTLINE):
        """Fills the union of `prims`; with an outline, first the union grown by it."""
        if outline > 0:
            for prim in prims:
                self._prim(prim, outline_colour, outline)
        for prim in prims:
            self._prim(prim, fill, 0.0)


def render(width, height, paint, target_scale):
    """Draws `paint(canvas)` on a width x height unit picture at target_scale pixels per
    unit, anti-aliased by supersampling."""
    canvas = Canvas(width, height, target_scale * SUPERSAMPLE)
    paint(canvas)
    size = (round(width * target_scale), round(height * target_scale))
    return canvas.image.resize(size, Image.LANCZOS)


def pack(sizes, page_width, padding):
    """Shelf packing of {name: (w, h)} in 1024-set pixels; returns ({name: (x, y)}, height)."""
    order = sorted(sizes, key=lambda n: (-sizes[n][1], -sizes[n][0], n))
    x = y = padding
    shelf = 0
    places = {}
    for name in order:
        w, h = sizes[name]
        if x + w + padding > page_width:
            x = padding
            y += shelf + padding
            shelf = 0
        places[name] = (x, y)
        x += w + padding
        shelf = max(shelf, h)
    height = y + shelf + padding
    return places, (height + 3) // 4 * 4


def write_png(image, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, format='PNG', optimize=True)


def picture_registry(pictures, prefix):
    """A decorator `@picture(width, height)` that enters the painter below it in `pictures` as
    prefix + its function name: (width, height, painter)."""
    def picture(width, height):
        def register(painter):
            pictures[prefix + painter.__name__] = (width, height, painter)
            return painter
        return register
    return picture


def write_webp(image, path, work_dir):
    png = os.path.join(work_dir, os.path.basename(path) + '.png')
    image.save(png, format='PNG')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(['cwebp', '-quiet', '-q', '90', '-alpha_q', '100', '-m', '6', '-metadata', 'none', png,
                    '-o', path], check=True)


def write_webp_sets(image4096, data_dir, name, work_dir):
    """Writes <size>/<name>.webp for every size set from the 4096 picture."""
    w, h = image4096.size
    assert w % MAX_SCALE == 0 and h % MAX_SCALE == 0, name
    for size in SIZE_SETS:
        factor = size // 1024
        picture = image4096 if factor == MAX_SCALE else image4096.resize(
            (w * factor // MAX_SCALE, h * factor // MAX_SCALE), Image.LANCZOS)
        write_webp(picture, os.path.join(data_dir, str(size), name + '.webp'), work_dir)


def write_pictures(pictures, folder, data_dir, work_dir, scale=MAX_SCALE):
    """Draws {name: (width, height, painter)} at `scale` 4096-set pixels per unit and writes each
    picture's size sets; returns their resource-list entries (folder/name.png, width, height)."""
    gfx = []
    for name in sorted(pictures):
        w, h, painter = pictures[name]
        write_webp_sets(render(w, h, painter, scale), data_dir, name, work_dir)
        gfx.append(('%s/%s.png' % (folder, name), w, h))
    return gfx
