#!/usr/bin/env python3
"""Draws the small images of the program's Templates/Images folder: the browse buttons
(PNG), the picture shown for a missing image (BMP) and the expandable-paragraph images
(GIF pairs for the hidden and the visible state). Pure Python, no imaging library.

Also the images of the web-site templates (Website/Images): a closed and an open book for
the contents pane's headings and a page for its topics, and the Contents, Index and Search
tabs of the top frame (a tab with its caption in a small pixel font).

Usage: make-template-images.py [output-folder [website-images-folder]]
       (default resources/templates/Images and resources/templates/Website/Images)
"""
import os
import struct
import sys
import zlib

COLOURS = {
    "Black": (0, 0, 0), "Blue": (0x1F, 0x4E, 0xC8), "Green": (0x1E, 0x8C, 0x2E), "Red": (0xC8, 0x1E, 0x1E),
    "Yellow": (0xE8, 0xD2, 0x10), "Orange": (0xF0, 0x8A, 0x10), "Gold": (0xC8, 0x9B, 0x1E), "Grey": (0x80, 0x80, 0x80),
}
WHITE = (255, 255, 255)


def png(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)"""
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bmp(width, height, pixel):
    """24-bit bottom-up BMP; pixel(x, y) -> (r, g, b)"""
    row_size = (width * 3 + 3) & ~3
    rows = b""
    for y in reversed(range(height)):
        row = b"".join(bytes(reversed(pixel(x, y))) for x in range(width))
        rows += row + b"\0" * (row_size - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return header + info + rows


def gif(width, height, palette, index):
    """GIF89a with a transparent colour 0; index(x, y) -> palette entry (0..3).
    LZW codes stay 3 bits wide by sending a clear code before the table would grow."""
    palette = (palette + [(0, 0, 0)] * 4)[:4]
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0) + b"".join(bytes(c) for c in palette)
    out += b"\x21\xF9\x04\x01\x00\x00\x00\x00"  # colour 0 transparent
    out += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    clear, end, bits = 4, 5, 3
    codes = []
    pixels = [index(x, y) for y in range(height) for x in range(width)]
    for i, p in enumerate(pixels):
        if i % 2 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    stream, acc, nbits = bytearray(), 0, 0
    for c in codes:
        acc |= c << nbits
        nbits += bits
        while nbits >= 8:
            stream.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        stream.append(acc & 0xFF)
    out += b"\x02"
    for i in range(0, len(stream), 255):
        block = bytes(stream[i:i + 255])
        out += bytes([len(block)]) + block
    return out + b"\x00\x3B"


def arrow(size, visible, long=False):
    """A filled triangle: pointing right (hidden) or down (visible)."""
    w = 16 if long else size

    def inside(x, y):
        if visible:
            top, half = 3, (w - 1) / 2
            return top <= y <= top + 5 and abs(x - half) <= (5 - (y - top)) * (half / 5 if long else 1)
        mid = (size - 1) / 2
        left = 3
        if long:
            return left <= x <= w - 3 and abs(y - mid) <= max(0, (w - 3 - x)) * 5 / (w - 6)
        return left <= x <= left + 5 and abs(y - mid) <= 5 - (x - left)
    return w, inside


def expand_image(style, colour, visible):
    size = 11
    ink = COLOURS.get(colour, COLOURS["Black"])
    palette = [WHITE, ink, WHITE, (0x40, 0x40, 0x40)]
    if style in ("Arrow", ""):
        w, inside = arrow(size, visible)
        return gif(w, size, palette, lambda x, y: 1 if inside(x, y) else 0)
    if style == "LongArrow":
        w, inside = arrow(size, visible, long=True)
        return gif(w, size, palette, lambda x, y: 1 if inside(x, y) else 0)
    if style in ("Square", "PlusMinus"):
        def idx(x, y):
            if x in (1, 9) and 1 <= y <= 9 or y in (1, 9) and 1 <= x <= 9:
                return 1 if style == "Square" else 3
            if 2 <= x <= 8 and 2 <= y <= 8:
                sign = (y == 5 and 3 <= x <= 7) or (not visible and x == 5 and 3 <= y <= 7)
                if style == "Square":
                    return 2 if sign else 1
                return 1 if sign else 2
            return 0
        return gif(size, size, palette, idx)
    if style == "Ball":
        def idx(x, y):
            d = (x - 5) ** 2 + (y - 5) ** 2
            if d > 20:
                return 0
            sign = (y == 5 and 3 <= x <= 7) or (not visible and x == 5 and 3 <= y <= 7)
            return 2 if sign else 1
        return gif(size, size, palette, idx)
    if style == "TickCross":
        tick = [COLOURS["Green"], COLOURS["Red"]]
        pal = [WHITE, tick[0] if visible else tick[1], WHITE, WHITE]

        def idx(x, y):
            if visible:  # a tick
                return 1 if (x <= 4 and y == x + 3) or (x >= 4 and y == 11 - x) or (x <= 4 and y == x + 4) or (x >= 4 and y == 12 - x and y < 11) else 0
            return 1 if abs(x - y) <= 0 or abs(x + y - 10) <= 0 or abs(x - y) == 1 and 1 <= x <= 9 else 0
        return gif(size, size, pal, idx)
    if style == "Folders":
        pal = [WHITE, (0xD8, 0xB0, 0x40), (0x90, 0x70, 0x20), WHITE]

        def idx(x, y):
            if y == 2 and 1 <= x <= 4:
                return 2
            if visible and y >= 4 and 1 + (y - 4) // 2 <= x <= 10 and y <= 9:
                return 1 if y not in (4, 9) else 2
            if 3 <= y <= 9 and 1 <= x <= 9:
                return 2 if y in (3, 9) or x in (1, 9) else 1
            return 0
        return gif(size, size, pal, idx)
    raise ValueError(style)


PAIRS = [("", "Black", "")] + [("Arrow", c, "Arrow" + c) for c in ("Blue", "Green", "Red", "Yellow", "Orange", "Gold")] + \
    [("LongArrow", "Green", "LongArrowGreen")] + \
    [("Square", c, "Square" + c) for c in ("Grey", "Blue", "Green", "Red", "Yellow", "Orange", "Black")] + \
    [("PlusMinus", "Green", "PlusMinusGreen")] + [("Ball", c, "Ball" + c) for c in ("Blue", "Green", "Red", "Yellow")] + \
    [("TickCross", "", "TickCross"), ("Folders", "", "Folders")]


def browse(pointing_left):
    w, h = 24, 22
    blue, edge = (0x2A, 0x5C, 0xC8), (0x12, 0x30, 0x80)

    def pixel(x, y):
        cx, cy = w / 2 - 0.5, h / 2 - 0.5
        inside = ((x - cx) / 11.5) ** 2 + ((y - cy) / 10.5) ** 2 <= 1
        if not inside:
            return (0, 0, 0, 0)
        ax = (w - 1 - x) if pointing_left else x
        if 8 <= ax <= 15 and abs(y - cy) <= (15 - ax) * 0.75:
            return (255, 255, 255, 255)
        rim = ((x - cx) / 11.5) ** 2 + ((y - cy) / 10.5) ** 2 > 0.8
        return (*(edge if rim else blue), 255)
    return png(w, h, pixel)


def not_found():
    w, h = 32, 32

    def pixel(x, y):
        if x in (0, w - 1) or y in (0, h - 1):
            return (0x80, 0x80, 0x80)
        if abs(x - y) <= 1 or abs(x + y - (w - 1)) <= 1:
            return (0xC8, 0x1E, 0x1E)
        return (255, 255, 255)
    return bmp(w, h, pixel)


def toc_image(kind):
    """16 x 16 contents-pane images: "closed" book, "open" book, "topic" page."""
    w = h = 16
    cover, edge, paper = (0x2A, 0x5C, 0xC8), (0x12, 0x30, 0x80), (0xFF, 0xFF, 0xF0)
    palette = [WHITE, cover, edge, paper]

    def idx(x, y):
        if kind == "closed":
            if 3 <= x <= 12 and 2 <= y <= 13:
                return 2 if x in (3, 12) or y in (2, 13) or x == 5 else 1
            return 0
        if kind == "open":
            if 4 <= y <= 12 and 1 <= x <= 14:
                if y == 12 or x in (1, 14) or x in (7, 8):
                    return 2
                return 3 if y < 11 else 1
            return 0
        # a page with a folded corner and lines of text
        if 3 <= x <= 12 and 1 <= y <= 14:
            if x in (3, 12) or y in (1, 14) or (x >= 9 and y <= 4 and x - 9 >= y - 1):
                return 2
            return 1 if y in (5, 7, 9, 11) and 5 <= x <= 10 else 3
        return 0
    return gif(w, h, palette, idx)


# A 5 x 7 pixel font, only the letters the tab captions need ("#" is ink).
GLYPHS = {
    "C": [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "a": ["     ", "     ", " ### ", "    #", " ####", "#   #", " ####"],
    "c": ["     ", "     ", " ### ", "#    ", "#    ", "#   #", " ### "],
    "d": ["    #", "    #", " ## #", "#  ##", "#   #", "#   #", " ####"],
    "e": ["     ", "     ", " ### ", "#   #", "#####", "#    ", " ### "],
    "h": ["#    ", "#    ", "# ## ", "##  #", "#   #", "#   #", "#   #"],
    "n": ["     ", "     ", "# ## ", "##  #", "#   #", "#   #", "#   #"],
    "o": ["     ", "     ", " ### ", "#   #", "#   #", "#   #", " ### "],
    "r": ["     ", "     ", "# ## ", "##  #", "#    ", "#    ", "#    "],
    "s": ["     ", "     ", " ####", "#    ", " ### ", "    #", "#### "],
    "t": [" #   ", " #   ", "#### ", " #   ", " #   ", " #  #", "  ## "],
    "x": ["     ", "     ", "#   #", " # # ", "  #  ", " # # ", "#   #"],
}


def tab_image(caption):
    """A top-frame tab: a rounded tab of the contents pane's blue with its caption in white."""
    h, pad = 20, 8
    w = len(caption) * 6 - 1 + 2 * pad
    fill, edge, ink = (0x2A, 0x5C, 0xC8), (0x12, 0x30, 0x80), WHITE
    palette = [WHITE, fill, edge, ink]

    def idx(x, y):
        # The tab's corners are cut at the top, it stands open at the bottom.
        if (y == 0 and (x < 3 or x > w - 4)) or (y == 1 and (x < 1 or x > w - 2)) or (y == 2 and (x < 1 or x > w - 2)):
            return 0
        if y == 0 or x == 0 or x == w - 1 or (y == 1 and (x < 3 or x > w - 4)):
            return 2
        gx, gy = x - pad, y - 7
        if 0 <= gy < 7 and 0 <= gx < len(caption) * 6:
            glyph = GLYPHS[caption[gx // 6]]
            if gx % 6 < 5 and glyph[gy][gx % 6] == "#":
                return 3
        return 1
    return gif(w, h, palette, idx)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "templates", "Images")
    os.makedirs(folder, exist_ok=True)
    files = {"BrowseBlueLeft.png": browse(True), "BrowseBlueRight.png": browse(False), "ImageNotFound.bmp": not_found()}
    for style, colour, suffix in PAIRS:
        files["ParagraphHidden%s.gif" % suffix] = expand_image(style, colour, False)
        files["ParagraphVisible%s.gif" % suffix] = expand_image(style, colour, True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    website = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "resources", "templates", "Website", "Images")
    os.makedirs(website, exist_ok=True)
    for name, kind in (("TocClosed.gif", "closed"), ("TocOpen.gif", "open"), ("TocTopic.gif", "topic")):
        with open(os.path.join(website, name), "wb") as f:
            f.write(toc_image(kind))
    for name, caption in (("TabContents.gif", "Contents"), ("TabIndex.gif", "Index"), ("TabSearch.gif", "Search")):
        with open(os.path.join(website, name), "wb") as f:
            f.write(tab_image(caption))


if __name__ == "__main__":
    main()
