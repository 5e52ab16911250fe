#!/usr/bin/env python3
"""Draws Orbenta's toolbar strips and icons and writes them as PNG files under res/.

    tools/make_icons.py [OUT_DIR]                     (default: res/ beside tools/)
    tools/make_icons.py --about-picture [OUT_FILE]    (default: Data/Images/MainIcon.gif)

Every picture is drawn here from simple shapes (our own originals), at four times its size and
averaged down, so edges are smooth. Toolbar strips use the classic key colour RGB(192, 192, 192) as
their background: the program turns that colour into the button face.

Files written:
  toolbar.png       the main toolbar's 15 images, 16 x 16 each, in button order
  menu_images.png   the menu images, 16 x 16 each, in the order of the menu-image command list
  orbenta.png       the program icon, 64 x 64
  graph_tools.png   the graph page's 5 mouse-tool icons, 32 x 32 each
  graph_cursors.png the graph window's 5 mouse-tool cursors, 32 x 32 each: the tool icons on a white
                    rim, so they show on the plane and on the graphs alike
  graph_constructor.png the graph constructor's toolbar, 32 x 32 each: add a graph (a blank page),
                    delete it (a red cross), check its formula (a green check mark)

and, with --about-picture, the About box's picture Data/Images/MainIcon.gif (the program icon at
128 x 128; its soft edges are blended into the dialog's grey and the rest is transparent).
"""

import math
import os
import struct
import sys
import zlib

KEY = (192, 192, 192)
SCALE = 4


class Canvas:
    """An RGBA picture drawn at SCALE times its size; coordinates are in final pixels."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.W, self.H = w * SCALE, h * SCALE
        self.px = [[0, 0, 0, 0] for _ in range(self.W * self.H)]

    def _plot(self, X, Y, c):
        if 0 <= X < self.W and 0 <= Y < self.H:
            p = self.px[Y * self.W + X]
            a = c[3] / 255.0 if len(c) > 3 else 1.0
            for i in range(3):
                p[i] = p[i] * (1 - a) + c[i] * a
            p[3] = p[3] * (1 - a) + 255 * a

    def polygon(self, pts, c):
        P = [(x * SCALE, y * SCALE) for x, y in pts]
        ys = [p[1] for p in P]
        for Y in range(max(0, int(min(ys))), min(self.H, int(math.ceil(max(ys))) + 1)):
            yc = Y + 0.5
            xs = []
            for i in range(len(P)):
                (x1, y1), (x2, y2) = P[i], P[(i + 1) % len(P)]
                if (y1 <= yc < y2) or (y2 <= yc < y1):
                    xs.append(x1 + (yc - y1) * (x2 - x1) / (y2 - y1))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                for X in range(max(0, int(math.ceil(xs[k] - 0.5))), min(self.W, int(math.floor(xs[k + 1] - 0.5)) + 1)):
                    self._plot(X, Y, c)

    def rect(self, x, y, w, h, c):
        self.polygon([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], c)

    def frame(self, x, y, w, h, t, c):
        self.rect(x, y, w, t, c)
        self.rect(x, y + h - t, w, t, c)
        self.rect(x, y + t, t, h - 2 * t, c)
        self.rect(x + w - t, y + t, t, h - 2 * t, c)

    def ellipse(self, cx, cy, rx, ry, c, start=0.0, end=360.0):
        n = 48
        pts = [(cx, cy)] if end - start < 360 else []
        for i in range(n + 1):
            a = math.radians(start + (end - start) * i / n)
            pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
        self.polygon(pts, c)

    def circle(self, cx, cy, r, c):
        self.ellipse(cx, cy, r, r, c)

    def line(self, x1, y1, x2, y2, width, c):
        dx, dy = x2 - x1, y2 - y1
        length = math.hypot(dx, dy) or 1
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x1 + nx, y1 + ny), (x2 + nx, y2 + ny), (x2 - nx, y2 - ny), (x1 - nx, y1 - ny)], c)
        self.circle(x1, y1, width / 2, c)
        self.circle(x2, y2, width / 2, c)

    def arc(self, cx, cy, r, start, end, width, c):
        n = 24
        pts = [(cx + r * math.cos(math.radians(start + (end - start) * i / n)),
                cy + r * math.sin(math.radians(start + (end - start) * i / n))) for i in range(n + 1)]
        for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
            self.line(x1, y1, x2, y2, width, c)

    def ring(self, cx, cy, r, width, c):
        self.arc(cx, cy, r, 0, 360, width, c)

    def pixels(self):
        """The final-size RGBA pixels, averaged from the drawing."""
        out = []
        for y in range(self.h):
            for x in range(self.w):
                acc = [0.0, 0.0, 0.0, 0.0]
                for j in range(SCALE):
                    for i in range(SCALE):
                        p = self.px[(y * SCALE + j) * self.W + x * SCALE + i]
                        a = p[3] / 255.0
                        acc[0] += p[0] * a
                        acc[1] += p[1] * a
                        acc[2] += p[2] * a
                        acc[3] += p[3]
                n = SCALE * SCALE
                alpha = acc[3] / n
                if alpha <= 0:
                    out.append((0, 0, 0, 0))
                else:
                    k = 255.0 / (alpha * n)
                    out.append(tuple(min(255, int(round(v * k))) for v in acc[:3]) + (int(round(alpha)),))
        return out


# Colours.
INK = (40, 48, 64)
PAPER = (250, 250, 246)
BLUE = (46, 110, 200)
LIGHT_BLUE = (120, 170, 235)
GREEN = (40, 150, 70)
RED = (205, 55, 50)
AMBER = (230, 170, 40)
FOLDER = (232, 190, 80)
FOLDER_DARK = (180, 130, 30)
GREY = (110, 116, 126)
STEEL = (150, 160, 175)


def page(c, x=3, y=1, w=10, h=14, fold=4):
    c.polygon([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)], INK)
    c.polygon([(x + 1, y + 1), (x + w - fold, y + 1), (x + w - 1, y + fold + 0.2), (x + w - 1, y + h - 1),
               (x + 1, y + h - 1)], PAPER)
    c.polygon([(x + w - fold, y + 1), (x + w - fold, y + fold), (x + w - 1, y + fold)], STEEL)


def icon_new(c):
    page(c)
    c.rect(5, 7, 6, 1, LIGHT_BLUE)
    c.rect(5, 9.5, 6, 1, LIGHT_BLUE)
    c.rect(5, 12, 4, 1, LIGHT_BLUE)
    c.circle(12.5, 3.5, 2.6, AMBER)
    c.line(12.5, 1.6, 12.5, 5.4, 0.9, (255, 255, 255))
    c.line(10.6, 3.5, 14.4, 3.5, 0.9, (255, 255, 255))


def icon_open(c):
    c.polygon([(1, 4), (6, 4), (7.5, 5.5), (14, 5.5), (14, 14), (1, 14)], FOLDER_DARK)
    c.polygon([(2, 5), (5.6, 5), (7.1, 6.5), (13, 6.5), (13, 13), (2, 13)], FOLDER)
    c.polygon([(3.5, 8), (15.5, 8), (13.5, 14), (1, 14)], FOLDER_DARK)
    c.polygon([(4.1, 9), (14.2, 9), (12.8, 13), (2.4, 13)], (248, 214, 120))


def icon_save(c):
    c.rect(1.5, 1.5, 13, 13, BLUE)
    c.rect(4, 1.5, 8, 5, PAPER)
    c.rect(9.5, 2.5, 1.5, 3, BLUE)
    c.rect(3.5, 9, 9, 5.5, (225, 232, 245))
    c.rect(4.5, 10.5, 7, 0.8, STEEL)
    c.rect(4.5, 12.3, 7, 0.8, STEEL)


def curved_arrow(c, mirror):
    """A half circle over the top from right to left, its head pointing down at the left end."""
    def m(x):
        return 16 - x if mirror else x
    cx, cy, r = 8.5, 10.0, 5.0
    pts = [(m(cx + r * math.cos(math.radians(a))), cy - r * math.sin(math.radians(a))) for a in range(0, 181, 10)]
    for (x1, y1), (x2, y2) in zip(pts[:-1], pts[1:]):
        c.line(x1, y1, x2, y2, 2.2, BLUE)
    c.polygon([(m(cx - r - 3.2), cy - 0.5), (m(cx - r + 3.2), cy - 0.5), (m(cx - r), cy + 4.2)], BLUE)


def icon_undo(c):
    curved_arrow(c, False)


def icon_redo(c):
    curved_arrow(c, True)


def icon_cut(c):
    c.line(5, 1.5, 10.5, 10, 1.5, GREY)
    c.line(11, 1.5, 5.5, 10, 1.5, GREY)
    c.ring(4.5, 12, 2.3, 1.4, RED)
    c.ring(11.5, 12, 2.3, 1.4, RED)


def icon_copy(c):
    page(c, 1, 1, 9, 11, 3)
    page(c, 6, 4, 9, 11, 3)
    c.rect(8, 9, 5, 0.9, LIGHT_BLUE)
    c.rect(8, 11, 5, 0.9, LIGHT_BLUE)


def icon_paste(c):
    c.rect(2, 2.5, 11, 12.5, (150, 100, 50))
    c.rect(3, 3.5, 9, 10.5, (200, 150, 90))
    c.rect(5, 1, 5, 3, GREY)
    page(c, 7, 6, 8, 9.5, 3)
    c.rect(8.5, 10, 4.5, 0.9, LIGHT_BLUE)
    c.rect(8.5, 12, 4.5, 0.9, LIGHT_BLUE)


def icon_delete(c):
    c.line(3.5, 3.5, 12.5, 12.5, 2.6, RED)
    c.line(12.5, 3.5, 3.5, 12.5, 2.6, RED)


def icon_run(c):
    c.polygon([(3.5, 1.5), (14, 8), (3.5, 14.5)], (20, 110, 45))
    c.polygon([(4.6, 3.4), (12.1, 8), (4.6, 12.6)], GREEN)


def icon_pause(c):
    c.rect(3, 2, 4, 12, (160, 110, 20))
    c.rect(9, 2, 4, 12, (160, 110, 20))
    c.rect(3.8, 2.8, 2.4, 10.4, AMBER)
    c.rect(9.8, 2.8, 2.4, 10.4, AMBER)


def icon_stop(c):
    c.rect(2.5, 2.5, 11, 11, (150, 30, 30))
    c.rect(3.5, 3.5, 9, 9, RED)


def magnifier(c, cx=6.5, cy=6.5, r=4.2):
    c.circle(cx, cy, r, (220, 235, 250))
    c.ring(cx, cy, r, 1.6, INK)
    c.line(cx + r * 0.75, cy + r * 0.75, 14.5, 14.5, 2.4, INK)


def icon_find(c):
    magnifier(c)


def icon_replace(c):
    c.rect(1, 1.5, 6, 5, LIGHT_BLUE)
    c.rect(9, 9.5, 6, 5, GREEN)
    c.line(7.5, 4, 11.5, 4, 1.3, INK)
    c.line(11.5, 4, 11.5, 7.5, 1.3, INK)
    c.polygon([(9.6, 7), (13.4, 7), (11.5, 9.4)], INK)
    c.line(8.5, 12, 4.5, 12, 1.3, INK)
    c.line(4.5, 12, 4.5, 8.5, 1.3, INK)
    c.polygon([(2.6, 9), (6.4, 9), (4.5, 6.6)], INK)


def icon_settings(c):
    teeth = 8
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = 7.2 if (i % 4) in (0, 1) else 5.2
        pts.append((8 + r * math.cos(a + 0.2), 8 + r * math.sin(a + 0.2)))
    c.polygon(pts, GREY)
    c.circle(8, 8, 4.4, STEEL)
    c.ring(8, 8, 2.2, 1.0, INK)


TOOLBAR = [icon_new, icon_open, icon_save, icon_undo, icon_redo, icon_cut, icon_copy, icon_paste, icon_delete,
           icon_run, icon_pause, icon_stop, icon_find, icon_replace, icon_settings]
# New, Open, Save, Undo, Redo, Cut, Copy, Paste, Delete, Run, Pause, Stop, Settings (toolbar id),
# Replace, Settings (menu id).
MENU_IMAGES = [icon_new, icon_open, icon_save, icon_undo, icon_redo, icon_cut, icon_copy, icon_paste, icon_delete,
               icon_run, icon_pause, icon_stop, icon_settings, icon_replace, icon_settings]


class Scaled:
    """A canvas seen through a scale: coordinates and widths are multiplied by k."""

    def __init__(self, canvas, k):
        self.c, self.k = canvas, k

    def circle(self, cx, cy, r, colour):
        self.c.circle(cx * self.k, cy * self.k, r * self.k, colour)

    def line(self, x1, y1, x2, y2, width, colour):
        self.c.line(x1 * self.k, y1 * self.k, x2 * self.k, y2 * self.k, width * self.k, colour)

    def polygon(self, pts, colour):
        self.c.polygon([(x * self.k, y * self.k) for x, y in pts], colour)


def program_icon(c):
    c.circle(32, 32, 30, (30, 60, 120))
    c.circle(32, 32, 27.5, (52, 100, 190))
    # An orbit around a bright centre, and the curve of a function across it.
    for i in range(60):
        a1 = 2 * math.pi * i / 60
        a2 = 2 * math.pi * (i + 1) / 60
        p1 = (32 + 24 * math.cos(a1) * 0.94 - 9 * math.sin(a1) * 0.34, 32 + 24 * math.cos(a1) * 0.34 + 9 * math.sin(a1) * 0.94)
        p2 = (32 + 24 * math.cos(a2) * 0.94 - 9 * math.sin(a2) * 0.34, 32 + 24 * math.cos(a2) * 0.34 + 9 * math.sin(a2) * 0.94)
        c.line(p1[0], p1[1], p2[0], p2[1], 2.6, (240, 245, 255))
    c.circle(32, 32, 8, (255, 205, 70))
    c.circle(30, 30, 3, (255, 240, 180))
    c.circle(53, 41, 4.2, (250, 120, 80))


def tool_select(c):
    c.polygon([(9, 4), (9, 26), (14, 21), (18, 29), (21.5, 27.5), (17.5, 19.5), (24.5, 19.5)], INK)
    c.polygon([(10.5, 7.5), (10.5, 22.5), (14.3, 18.6), (18.6, 27.2), (19.6, 26.7), (15.3, 18.1), (21, 18.1)],
              (255, 255, 255))


def tool_zoom(c, plus):
    c.circle(13, 13, 8.5, (220, 235, 250))
    c.ring(13, 13, 8.5, 2.6, INK)
    c.line(19.5, 19.5, 28, 28, 4.2, INK)
    c.line(8.5, 13, 17.5, 13, 2.4, BLUE)
    if plus:
        c.line(13, 8.5, 13, 17.5, 2.4, BLUE)


def tool_pan(c):
    c.line(16, 5, 16, 27, 2.6, INK)
    c.line(5, 16, 27, 16, 2.6, INK)
    for (x, y, a) in ((16, 2.5, 90), (16, 29.5, 270), (2.5, 16, 0), (29.5, 16, 180)):
        r = math.radians(a)
        ux, uy = math.cos(r), math.sin(r)
        c.polygon([(x, y), (x + 6 * ux - 4 * uy, y + 6 * uy + 4 * ux), (x + 6 * ux + 4 * uy, y + 6 * uy - 4 * ux)], BLUE)


def tool_centre(c):
    c.ring(16, 16, 10, 2.2, INK)
    c.line(16, 2.5, 16, 11, 2.2, INK)
    c.line(16, 21, 16, 29.5, 2.2, INK)
    c.line(2.5, 16, 11, 16, 2.2, INK)
    c.line(21, 16, 29.5, 16, 2.2, INK)
    c.circle(16, 16, 3, RED)


def constructor_add(c):
    page(Scaled(c, 2))


def constructor_delete(c):
    c.line(8, 8, 24, 24, 5, RED)
    c.line(24, 8, 8, 24, 5, RED)


def constructor_check(c):
    c.line(6, 17, 13, 24.5, 4.6, GREEN)
    c.line(13, 24.5, 26.5, 7.5, 4.6, GREEN)


GRAPH_CONSTRUCTOR = [constructor_add, constructor_delete, constructor_check]

GRAPH_TOOLS = [tool_select, lambda c: tool_zoom(c, False), lambda c: tool_zoom(c, True), tool_pan, tool_centre]


def strip(drawings, size, key):
    """One picture of the drawings side by side; with a key colour, an opaque strip on that colour."""
    rows = [[None] * (size * len(drawings)) for _ in range(size)]
    for n, draw in enumerate(drawings):
        c = Canvas(size, size)
        draw(c)
        for i, p in enumerate(c.pixels()):
            if key is not None:
                a = p[3] / 255.0
                rgb = tuple(int(round(p[k] * a + key[k] * (1 - a))) for k in range(3))
                if p[3] > 0 and rgb == key:
                    rgb = (key[0] - 1, key[1], key[2])  # a drawn pixel never takes the key colour
                p = rgb + (255,)
            rows[i // size][n * size + i % size] = p
    return rows


def with_rim(pixels, size):
    """The picture over a white rim one pixel wide around everything drawn."""
    out = []
    for y in range(size):
        for x in range(size):
            rim = 0
            for j in (-1, 0, 1):
                for i in (-1, 0, 1):
                    if 0 <= x + i < size and 0 <= y + j < size:
                        rim = max(rim, pixels[(y + j) * size + x + i][3])
            p = pixels[y * size + x]
            a = p[3] / 255.0
            alpha = a + (rim / 255.0) * (1 - a)
            if alpha <= 0:
                out.append((0, 0, 0, 0))
                continue
            rgb = tuple(int(round((p[k] * a + 255 * (rim / 255.0) * (1 - a)) / alpha)) for k in range(3))
            out.append(rgb + (int(round(alpha * 255)),))
    return out


def cursor_strip(drawings, size):
    rows = [[None] * (size * len(drawings)) for _ in range(size)]
    for n, draw in enumerate(drawings):
        c = Canvas(size, size)
        draw(c)
        for i, p in enumerate(with_rim(c.pixels(), size)):
            rows[i // size][n * size + i % size] = p
    return rows


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def gif_palette(pixels, background):
    """Index 0 is transparent; the other colours are the picture's, with fewer bits until they fit."""
    def blend(p):
        a = p[3] / 255.0
        return tuple(int(round(p[k] * a + background[k] * (1 - a))) for k in range(3))
    for drop in range(0, 8):
        mask = 0xFF & ~((1 << drop) - 1)
        colours = sorted({tuple(v & mask for v in blend(p)) for p in pixels if p[3] >= 128})
        if len(colours) <= 255:
            index = {c: i + 1 for i, c in enumerate(colours)}
            indices = [index[tuple(v & mask for v in blend(p))] if p[3] >= 128 else 0 for p in pixels]
            return [(0, 0, 0)] + colours, indices
    raise ValueError("too many colours")


def lzw(indices, min_code_size):
    """The GIF variant of LZW: variable code width up to 12 bits, clear code when the table is full."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bits, nbits = bytearray(), 0, 0

    def emit(code, width):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    width = min_code_size + 1
    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    emit(clear, width)
    run = ()
    for i in indices:
        grown = run + (i,)
        if grown in table:
            run = grown
            continue
        emit(table[run], width)
        if next_code < 4096:
            table[grown] = next_code
            if next_code == (1 << width) and width < 12:
                width += 1
            next_code += 1
        else:
            emit(clear, width)
            table = {(k,): k for k in range(clear)}
            next_code, width = end + 1, min_code_size + 1
        run = (i,)
    if run:
        emit(table[run], width)
    emit(end, width)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def write_gif(path, size, pixels, background):
    palette, indices = gif_palette(pixels, background)
    depth = max(1, (len(palette) - 1).bit_length())
    palette += [(0, 0, 0)] * ((1 << depth) - len(palette))
    min_code_size = max(2, depth)
    data = lzw(indices, min_code_size)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", size, size, 0x80 | ((depth - 1) << 4) | (depth - 1), 0, 0))
        f.write(bytes(v for c in palette for v in c))
        f.write(b"\x21\xf9\x04\x01\x00\x00\x00\x00")  # graphic control: index 0 is transparent
        f.write(b"\x2c" + struct.pack("<HHHHB", 0, 0, size, size, 0))
        f.write(bytes([min_code_size]) + blocks + b"\x00\x3b")


# The dialog face the About picture's soft edges are blended into.
DIALOG_FACE = (239, 239, 239)


def write_about_picture(path):
    c = Canvas(128, 128)
    program_icon(Scaled(c, 2))
    write_gif(path, 128, c.pixels(), DIALOG_FACE)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if len(sys.argv) > 1 and sys.argv[1] == "--about-picture":
        out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "Data", "Images", "MainIcon.gif")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        write_about_picture(out)
        return
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "res")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "toolbar.png"), strip(TOOLBAR, 16, KEY))
    write_png(os.path.join(out, "menu_images.png"), strip(MENU_IMAGES, 16, KEY))
    write_png(os.path.join(out, "orbenta.png"), strip([program_icon], 64, None))
    write_png(os.path.join(out, "graph_tools.png"), strip(GRAPH_TOOLS, 32, None))
    write_png(os.path.join(out, "graph_cursors.png"), cursor_strip(GRAPH_TOOLS, 32))
    write_png(os.path.join(out, "graph_constructor.png"), strip(GRAPH_CONSTRUCTOR, 32, KEY))


if __name__ == "__main__":
    main()
