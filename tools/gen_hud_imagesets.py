#!/usr/bin/env python3
"""Writes the heads-up display's image sets into data/gui/imagesets: the
game's own set "vhgui_quellar" (target frames, the lock and selection
frames, the radar icons, the slot badges, the damage arrow, the command
menu's and the panels' icons and the objectives' marks) and the radar's
"telradar" strip. Every image is drawn here from plain shapes in
white on a clear ground, so that a widget's colour tints it; the textures
are uncompressed 32-bit TGA files with their origin at the top left.

Run from the repository's root: python3 tools/gen_hud_imagesets.py
"""

import math
import os
import struct

OUT = os.path.join("data", "gui", "imagesets")

# Three by five digit glyphs, rows from the top.
DIGITS = {
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
    "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"],
    "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"],
    "9": ["111", "101", "111", "001", "111"],
}


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.alpha = bytearray(width * height)

    def put(self, x, y, a=255):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = y * self.width + x
            self.alpha[i] = max(self.alpha[i], a)

    def rect(self, x0, y0, x1, y1):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y)

    def write_tga(self, path):
        header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, self.width, self.height, 32, 0x28)
        pixels = bytearray()
        for a in self.alpha:
            pixels += bytes((255, 255, 255, a))
        with open(path, "wb") as f:
            f.write(header + pixels)


def brackets(c, x, y, size, arm, thick):
    """Corner brackets of a square target frame."""
    s = size - 1
    for cx, cy, dx, dy in ((x, y, 1, 1), (x + s, y, -1, 1), (x, y + s, 1, -1), (x + s, y + s, -1, -1)):
        for i in range(arm):
            for t in range(thick):
                c.put(cx + dx * i, cy + dy * t)
                c.put(cx + dx * t, cy + dy * i)


def diamond(c, x, y, size, thick):
    """The outline of a diamond: an aircraft's frame."""
    r = size / 2.0
    mx, my = x + r - 0.5, y + r - 0.5
    for py in range(y, y + size):
        for px in range(x, x + size):
            d = abs(px - mx) + abs(py - my)
            if r - 1 - thick < d <= r - 1:
                c.put(px, py)


def ring(c, x, y, size, thick):
    r = size / 2.0
    mx, my = x + r - 0.5, y + r - 0.5
    for py in range(y, y + size):
        for px in range(x, x + size):
            d = math.hypot(px - mx, py - my)
            if r - 1 - thick < d <= r - 1:
                c.put(px, py)


def dot(c, x, y, size, radius):
    m = size / 2.0 - 0.5
    for py in range(size):
        for px in range(size):
            if math.hypot(px - m, py - m) <= radius:
                c.put(x + px, y + py)


def digit(c, x, y, text, scale):
    for row, line in enumerate(DIGITS[text]):
        for col, bit in enumerate(line):
            if bit == "1":
                c.rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale)


def arrow(c, x, y, size):
    """An arrow pointing up: a triangle over a short shaft."""
    m = size // 2
    for row in range(size // 2):
        for px in range(m - row, m + row):
            c.put(x + px, y + 2 + row)
    c.rect(x + m - 3, y + 2 + size // 2, x + m + 3, y + size - 2)


def write_set(name, image_file, canvas, images):
    canvas.write_tga(os.path.join(OUT, image_file))
    lines = ['<Imageset Imagefile="%s" Name="%s">' % (image_file, name)]
    for image, (x, y, w, h) in images:
        lines.append('  <Image Name="%s" XPos="%d" YPos="%d" Width="%d" Height="%d"/>' % (image, x, y, w, h))
    lines.append("</Imageset>")
    with open(os.path.join(OUT, name + ".xml"), "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


# The 40 x 40 icons (the radial command menu's orders, each also in its
# "Focus" form, the empty slot and the upgrades), then the 28 x 28 icons of
# the panels and the 16 x 16 marks.
ICONS40 = ["Icon40Move", "Icon40Attack", "Icon40Defensive", "Icon40Offensive", "Icon40Hold",
           "Icon40Emergency", "Icon40Assist", "Icon40DockAll", "Icon40UndockAll"]
ICONS40_PLAIN = ["Icon40EmptySlot", "Icon40RizirUpgradeIcelands", "Icon40RizirUpgradeMarshes",
                 "Icon40RizirUpgradeVolcanic", "Icon40RoriduUpgradeIcelands", "Icon40RoriduUpgradeMarshes",
                 "Icon40RoriduUpgradeVolcanic"]
ICONS28 = ["Icon28Energy", "Icon28Health", "Icon28Drone", "Icon28UAV", "IconCarrier", "IconRizir", "IconRoridu"]


def cross(c, x, y, size, thick):
    for i in range(2, size - 2):
        for t in range(thick):
            c.put(x + i, y + i + t)
            c.put(x + size - 1 - i, y + i + t)


def tick(c, x, y, size, thick):
    for i in range(size // 3):
        for t in range(thick):
            c.put(x + 2 + i, y + size // 2 + i + t)
    for i in range(size - size // 3 - 2):
        for t in range(thick):
            c.put(x + 2 + size // 3 + i, y + size // 2 + size // 3 - i + t - 1)


def icons(c, images):
    """The menu's and panels' icons below the badges: a ring with the
    icon's number in it (a thicker ring for the focused form)."""
    names = []
    for name in ICONS40:
        names += [(name, 2), (name + "Focus", 4)]
    names += [(name, 2) for name in ICONS40_PLAIN]
    for i, (name, thick) in enumerate(names):
        x, y = (i % 12) * 40, 64 + (i // 12) * 40
        ring(c, x, y, 40, thick)
        number = str(i % 9 + 1)
        digit(c, x + 14, y + 12, number, 4 if thick == 2 else 3)
        images.append((name, (x, y, 40, 40)))
    for i, name in enumerate(ICONS28):
        x, y = i * 28, 184
        ring(c, x, y, 28, 2)
        digit(c, x + 11, y + 9, str(i + 1), 2)
        images.append((name, (x, y, 28, 28)))
    cross(c, 0, 212, 16, 2)
    images.append(("MarkFailed", (0, 212, 16, 16)))
    tick(c, 16, 212, 16, 2)
    images.append(("MarkDone", (16, 212, 16, 16)))


def hud_set():
    c = Canvas(512, 256)
    images = []
    # Row 0: the 32 x 32 frames and the damage arrow.
    frames = [
        ("HudGroundTarget", lambda x: brackets(c, x, 0, 32, 8, 2)),
        ("HudAirTarget", lambda x: diamond(c, x, 0, 32, 2)),
        ("HudLock", lambda x: (ring(c, x, 0, 32, 2), brackets(c, x, 0, 32, 5, 2))),
        ("HudAirTargetSelected", lambda x: diamond(c, x, 0, 32, 4)),
        ("HudGroundTargetSelected", lambda x: brackets(c, x, 0, 32, 12, 4)),
        ("HudDamageArrow", lambda x: arrow(c, x, 0, 32)),
    ]
    for i, (image, draw) in enumerate(frames):
        draw(i * 32)
        images.append((image, (i * 32, 0, 32, 32)))
    # Row 1: the radar's 16 x 16 icons; a carrier unit's icon carries its
    # number beside the dot.
    dot(c, 0, 32, 16, 4)
    images.append(("HudRadarUnit", (0, 32, 16, 16)))
    for n in range(1, 10):
        x = n * 16
        dot(c, x, 32, 16, 3)
        digit(c, x + 12, 32 + 1, str(n), 1)
        images.append(("HudRadar%d" % n, (x, 32, 16, 16)))
    # Row 2: the slot badges, digits 2 to 9 in 8 x 8 cells.
    for n in range(2, 10):
        x = (n - 2) * 8
        digit(c, x + 2, 48 + 1, str(n), 1)
        images.append((str(n), (x, 48, 8, 8)))
    icons(c, images)
    write_set("vhgui_quellar", "vhgui_quellar.tga", c, images)


def radar_set():
    # One strip: bright at its inner edge (v 0), fading outwards (v 1).
    c = Canvas(64, 16)
    for y in range(16):
        a = int(round(255 * (1.0 - y / 15.0)))
        for x in range(64):
            c.put(x, y, a)
    write_set("telradar", "telradar.tga", c, [("Strip", (0, 0, 64, 16))])


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    hud_set()
    radar_set()
