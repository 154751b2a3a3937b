#!/usr/bin/python3
"""Draws the program's icons and bitmaps into res/.

Run with Debian's python3 and python3-pil (apt-get install python3-pil):

    /usr/bin/python3 tools/art/make_art.py

The output depends only on this script and on the WenQuanYi Micro Hei font
(fonts-wqy-microhei) that renders the Chinese of the button hint; running it
twice writes the same bytes. The icons are written here as classic DIB icons
(not PNG-compressed ones), so their bit depths are exactly those asked for.
"""

import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.normpath(os.path.join(HERE, "..", "..", "res"))
CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

DIALOG_GREY = (212, 208, 200)  # the classic 3D face colour the dialogs are drawn in
DARK_RED = (128, 0, 0)
LIGHT_GREY = (192, 192, 192)
BLUE = (0, 0, 255)

# The standard 16-colour palette, in the order the 4-bit icon indexes it.
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# 5 by 7 letters, '#' for ink.
GLYPHS = {
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
}


def draw_glyph(image, letter, left, top, colour, scale=1, bold=False):
    """Stamps a letter; bold doubles every stroke one pixel to the right."""
    for y, row in enumerate(GLYPHS[letter]):
        for x, cell in enumerate(row):
            if cell != "#":
                continue
            for dy in range(scale):
                for dx in range(scale + (1 if bold else 0)):
                    image.putpixel((left + x * scale + dx, top + y * scale + dy), colour)


# ---- Pictures ---------------------------------------------------------------


def small_icon():
    """16 by 16: the letters P and E in dark red on a light grey square."""
    image = Image.new("RGB", (16, 16), LIGHT_GREY)
    draw = ImageDraw.Draw(image)
    draw.rectangle((0, 0, 15, 15), outline=(128, 128, 128))
    draw_glyph(image, "P", 2, 4, DARK_RED, bold=True)
    draw_glyph(image, "E", 9, 4, DARK_RED, bold=True)
    return image, None


def large_icon():
    """32 by 32: a page with a folded corner and a red "PE" band."""
    image = Image.new("RGB", (32, 32), (0, 0, 0))
    mask = Image.new("1", (32, 32), 1)  # 1: transparent
    draw = ImageDraw.Draw(image)
    mdraw = ImageDraw.Draw(mask)
    page = [(5, 1), (21, 1), (27, 7), (27, 30), (5, 30)]
    draw.polygon(page, fill=(255, 255, 255), outline=(64, 64, 64))
    mdraw.polygon(page, fill=0, outline=0)
    draw.polygon([(21, 1), (21, 7), (27, 7)], fill=(200, 200, 200), outline=(64, 64, 64))
    for y in (5, 8, 24, 27):
        draw.line((8, y, 18 if y < 10 else 24, y), fill=(150, 150, 150))
    draw.rectangle((2, 11, 29, 21), fill=DARK_RED)
    mdraw.rectangle((2, 11, 29, 21), fill=0)
    draw_glyph(image, "P", 8, 13, (255, 255, 255), bold=True)
    draw_glyph(image, "E", 17, 13, (255, 255, 255), bold=True)
    return image, mask


def folder_bitmap():
    """68 by 68: an open yellow folder with a sheet in it, on the dialog grey."""
    image = Image.new("RGB", (68, 68), DIALOG_GREY)
    draw = ImageDraw.Draw(image)
    edge = (120, 90, 20)
    draw.polygon([(6, 14), (26, 14), (31, 20), (60, 20), (60, 56), (6, 56)],
                 fill=(222, 170, 40), outline=edge)
    draw.polygon([(14, 8), (50, 8), (56, 14), (56, 40), (14, 40)],
                 fill=(255, 255, 255), outline=(90, 90, 90))
    draw.polygon([(50, 8), (50, 14), (56, 14)], fill=(210, 210, 210), outline=(90, 90, 90))
    for y in range(16, 38, 5):
        draw.line((19, y, 50, y), fill=(140, 140, 170))
    draw.polygon([(2, 28), (56, 28), (64, 28), (60, 58), (6, 58)],
                 fill=(250, 205, 70), outline=edge)
    draw.line((8, 31, 60, 31), fill=(255, 232, 150))
    return image


def choose_button_bitmap():
    """32 by 132: "请选择下列按钮" top to bottom in blue on the dialog grey."""
    text = "请选择下列按钮"
    width, height = 32, 132
    image = Image.new("RGB", (width, height), DIALOG_GREY)
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype(CJK_FONT, 16)
    cell = height / len(text)
    for i, char in enumerate(text):
        left, top, right, bottom = draw.textbbox((0, 0), char, font=font)
        x = (width - (right - left)) // 2 - left
        y = int(round(i * cell + (cell - (bottom - top)) / 2)) - top
        draw.text((x, y), char, font=font, fill=BLUE)
    return image


# ---- Writers ----------------------------------------------------------------


def dib_rows(image, bits):
    """Bottom-up pixel rows, each padded to 4 bytes."""
    width, height = image.size
    rows = []
    for y in range(height - 1, -1, -1):
        if bits == 24:
            row = bytearray()
            for x in range(width):
                r, g, b = image.getpixel((x, y))
                row += bytes((b, g, r))
        elif bits == 4:
            row = bytearray()
            for x in range(0, width, 2):
                hi = PALETTE16.index(image.getpixel((x, y)))
                lo = PALETTE16.index(image.getpixel((x + 1, y)))
                row.append(hi << 4 | lo)
        else:  # 1-bit mask, 1 = transparent
            row = bytearray((width + 7) // 8)
            for x in range(width):
                if image.getpixel((x, y)):
                    row[x // 8] |= 0x80 >> (x % 8)
        row += bytes(-len(row) % 4)
        rows.append(bytes(row))
    return b"".join(rows)


def write_bmp(path, image):
    pixels = dib_rows(image, 24)
    width, height = image.size
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def write_ico(path, image, mask, bits):
    width, height = image.size
    if mask is None:
        mask = Image.new("1", image.size, 0)
    palette = b""
    if bits == 4:
        palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE16)
    xor = dib_rows(image, bits)
    and_mask = dib_rows(mask, 1)
    # An icon's DIB is twice as tall: the colour rows, then the mask rows.
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0,
                       len(xor) + len(and_mask), 0, 0, 0, 0)
    data = info + palette + xor + and_mask
    colours = 16 if bits == 4 else 0
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", width, height, colours, 0, 1, bits, len(data), 6 + 16)
    with open(path, "wb") as out:
        out.write(directory + data)


def main():
    os.makedirs(RES, exist_ok=True)
    image, mask = large_icon()
    write_ico(os.path.join(RES, "marrowby.ico"), image, mask, 24)
    image, mask = small_icon()
    write_ico(os.path.join(RES, "small.ico"), image, mask, 4)
    write_bmp(os.path.join(RES, "folder.bmp"), folder_bitmap())
    write_bmp(os.path.join(RES, "choose_button.bmp"), choose_button_bitmap())
    return 0


if __name__ == "__main__":
    sys.exit(main())
