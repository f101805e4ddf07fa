#!/usr/bin/python3
# Renders a `tmux capture-pane -p -e` capture (80x25, SGR colours) to a PNG in
# the PC's VGA palette. Usage: render_ansi.py capture.ans out.png
import re
import sys

from PIL import Image, ImageDraw, ImageFont

COLS, ROWS = 80, 25
# ANSI order (30-37 / 90-97) in VGA RGB.
PALETTE = [
    (0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
    (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
    (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
DEFAULT_FG, DEFAULT_BG = PALETTE[7], PALETTE[0]


def xterm256(n):
    if n < 16:
        return PALETTE[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[n // 36], steps[(n // 6) % 6], steps[n % 6])
    v = 8 + (n - 232) * 10
    return (v, v, v)


def parse(text):
    cells = [[(" ", DEFAULT_FG, DEFAULT_BG) for _ in range(COLS)] for _ in range(ROWS)]
    fg, bg, reverse = DEFAULT_FG, DEFAULT_BG, False
    token = re.compile(r"\x1b\[([0-9;]*)m|(.)", re.S)
    for row, line in enumerate(text.split("\n")[:ROWS]):
        col = 0
        for m in token.finditer(line):
            if m.group(2) is not None:
                if col < COLS:
                    f, b = (bg, fg) if reverse else (fg, bg)
                    cells[row][col] = (m.group(2), f, b)
                col += 1
                continue
            codes = [int(c) if c else 0 for c in m.group(1).split(";")]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0:
                    fg, bg, reverse = DEFAULT_FG, DEFAULT_BG, False
                elif c == 7:
                    reverse = True
                elif c == 27:
                    reverse = False
                elif 30 <= c <= 37:
                    fg = PALETTE[c - 30]
                elif 90 <= c <= 97:
                    fg = PALETTE[c - 90 + 8]
                elif 40 <= c <= 47:
                    bg = PALETTE[c - 40]
                elif 100 <= c <= 107:
                    bg = PALETTE[c - 100 + 8]
                elif c == 39:
                    fg = DEFAULT_FG
                elif c == 49:
                    bg = DEFAULT_BG
                elif c in (38, 48) and i + 1 < len(codes):
                    if codes[i + 1] == 5 and i + 2 < len(codes):
                        colour = xterm256(codes[i + 2])
                        i += 2
                    elif codes[i + 1] == 2 and i + 4 < len(codes):
                        colour = tuple(codes[i + 2:i + 5])
                        i += 4
                    else:
                        colour = None
                    if colour is not None:
                        if c == 38:
                            fg = colour
                        else:
                            bg = colour
                i += 1
        # Cells tmux left out at the end of a line keep the colours in force.
        f, b = (bg, fg) if reverse else (fg, bg)
        for rest in range(col, COLS):
            cells[row][rest] = (" ", f, b)
    return cells


def render(cells, out):
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 16)
    ascent, descent = font.getmetrics()
    cw, ch = round(font.getlength("M")), ascent + descent
    img = Image.new("RGB", (COLS * cw, ROWS * ch), DEFAULT_BG)
    draw = ImageDraw.Draw(img)
    for r, row in enumerate(cells):
        for c, (glyph, fg, bg) in enumerate(row):
            x, y = c * cw, r * ch
            draw.rectangle([x, y, x + cw - 1, y + ch - 1], fill=bg)
            if glyph == " ":
                continue
            if block(draw, glyph, x, y, cw, ch, fg, bg):
                continue
            draw.text((x, y), glyph, font=font, fill=fg)
    img.save(out)


# Block elements drawn as rectangles, so that neighbouring cells join without
# the font's gaps.
def block(draw, glyph, x, y, cw, ch, fg, bg):
    full = [x, y, x + cw - 1, y + ch - 1]
    if glyph == "\u2588":
        draw.rectangle(full, fill=fg)
    elif glyph == "\u2580":
        draw.rectangle([x, y, x + cw - 1, y + ch // 2 - 1], fill=fg)
    elif glyph == "\u2584":
        draw.rectangle([x, y + ch // 2, x + cw - 1, y + ch - 1], fill=fg)
    elif glyph == "\u258c":
        draw.rectangle([x, y, x + cw // 2 - 1, y + ch - 1], fill=fg)
    elif glyph == "\u2590":
        draw.rectangle([x + cw // 2, y, x + cw - 1, y + ch - 1], fill=fg)
    elif glyph in "\u2591\u2592\u2593":
        share = {"\u2591": 0.25, "\u2592": 0.5, "\u2593": 0.75}[glyph]
        mix = tuple(round(b + (f - b) * share) for f, b in zip(fg, bg))
        draw.rectangle(full, fill=mix)
    else:
        return False
    return True


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as f:
        render(parse(f.read()), sys.argv[2])
