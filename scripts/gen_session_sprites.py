#!/usr/bin/env python3
"""Writes the sprite files the game session loads at its start: the drops,
frost and dust patches on the screen, the frost and dust edges of its
corners, and the two broken windows, in data/sprites/raindrops/.

    python3 scripts/gen_session_sprites.py          # rewrites the files
    python3 scripts/gen_session_sprites.py --check  # fails when one is stale

Each file is a sprite definition as the engine's sprite loader reads it: a
comment, the size ("size w [h]"), the direction ("direction x y z") and one
frame line naming its material. The materials, one a family, are those of
data/materials/raindrops.h. The files are checked in; never edit them by
hand.
"""
import os
import sys

from genfiles import write_outputs

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
FOLDER = 'data/sprites/raindrops'
MATERIALS = 'materials/raindrops/'

# The corners of the screen and the three pieces of an edge at a corner,
# with the size of each piece: a strip along the top, the corner itself and
# a strip along the side.
CORNERS = ['LB', 'RB', 'RU', 'LU']
PIECES = [('up', (128, 32)), ('center', (64, 64)), ('right', (32, 128))]


def sprites():
    """(file name, comment, size, material) of every sprite, in load order."""
    out = []
    for n in range(1, 6):
        out.append(('drop%d' % n, 'Rain drop %d on the screen' % n, (8 + 4 * n,), 'drop'))
    for family, what in (('frost', 'Frost'), ('dust', 'Dust')):
        for n in range(1, 6):
            out.append(('%s%d' % (family, n), '%s patch %d on the screen' % (what, n), (96,), family))
    for family, what in (('frostedge', 'Frost'), ('dustedge', 'Dust')):
        for corner in CORNERS:
            for piece, size in PIECES:
                out.append(('%s%s_%s' % (family, corner, piece),
                            '%s at the screen\'s corner %s, its %s piece' % (what, corner, piece), size, family))
    out.append(('broken_window_ca', 'A broken window, cracks across', (256,), 'broken_window'))
    out.append(('broken_window_rf', 'A broken window, cracks from the rim', (256,), 'broken_window'))
    return out


def text_of(comment, size, material):
    return ('// %s.\n' % comment + 'size %s\n' % ' '.join(str(v) for v in size) + 'direction 0 0 1\n' +
            '"%s%s"\n' % (MATERIALS, material))


def main():
    return write_outputs(ROOT, [('%s/%s.spr' % (FOLDER, name), text_of(comment, size, material))
                                for name, comment, size, material in sprites()])


if __name__ == '__main__':
    sys.exit(main())
