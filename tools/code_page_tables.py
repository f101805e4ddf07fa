#!/usr/bin/env python3
"""Makes the code pages' tables at build time: for each page, its 256 codes
as Unicode (from the system's iconv) and their 8x16 glyphs (from console
fonts, PSF1 or PSF2, matched by Unicode). Nothing here is typed in but the
choice of fonts and the PC's glyphs for the control codes, which no
converter knows.

  code_page_tables.py --iconv /usr/bin/iconv --out code_pages.inc \\
      default8x16=/usr/share/consolefonts/default8x16.psf.gz ...

Fails, naming the code, when a character of a page has no glyph in the
fonts it may take from, or only an empty one.
"""
import argparse
import gzip
import os
import subprocess
import sys
import unicodedata

PAGES = [437, 737, 850, 852, 857, 860, 863, 865, 866, 1125]

# What the PC shows for codes 1-31 and 127 in text mode, in every one of
# these pages: iconv reads them as control characters.
PC_CONTROL_GLYPHS = [
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
    0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192,
    0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
PC_HOUSE = 0x2302  # code 127

# A code iconv refuses (857 leaves three unassigned): no character, a blank cell.
NO_CHARACTER = 0xFFFD
# Characters whose glyph is rightly empty.
BLANKS = {0x0000, 0x0020, 0x00A0}

# Fonts that carry no Unicode table: the page whose order their glyphs are
# in, and the codes where a font holds something else. gr737-9x16 keeps
# 437's Ω δ ∞ φ ε ∩ ≡ ⌠ ⌡ where 737 has its accented capitals (Ά Έ Ή Ί Ό Ύ Ώ
# Ϊ Ϋ), which gr737-9x16-2 has in 737's order.
FONT_ORDER = {
    'gr737-9x16': (737, [*range(0xEA, 0xF1), 0xF4, 0xF5]),
    'gr737-9x16-2': (737, []),
    'cp850-8x16': (850, []),
    'cp865-8x16': (865, []),
    'cp866-8x16': (866, []),
}

# Where each page's glyphs come from. Every character 437 has is drawn as
# 437 draws it (default8x16, the PC's own design), so that the game's boxes,
# blocks and texts are the same pixels in every page; the rest come from the
# page's own DOS font where console-data has one, else from a font that has
# the letters in the same style (lat2-sun16 keeps the PC's shapes for
# Latin-2; lat2u-16 draws Ł as Ń). First font that has the character wins.
GLYPH_SOURCES = {
    437: [],
    # gr737-9x16 is drawn as the PC draws; -2, for the accented capitals, is not.
    737: ['gr737-9x16', 'gr737-9x16-2'],
    850: ['cp850-8x16'],
    852: ['lat2-sun16'],
    857: ['cp857-8x16'],
    860: ['cp850-8x16'],
    863: ['cp850-8x16'],
    865: ['cp865-8x16'],
    866: ['cp866-8x16'],
    # ruscii_8x16 lacks № and ¤, which 866's font has at the same codes.
    1125: ['ruscii_8x16', 'cp866-8x16'],
}
BASE_FONT = 'default8x16'
HEIGHT = 16


def read_psf(path):
    """(glyphs, unicode) of a PSF1 or PSF2 font 8 pixels wide and 16 high:
    glyphs a list of 16-byte rows, unicode a list (per glyph) of the single
    code points its table gives it (sequences are left out), or None when
    the font has no table."""
    data = gzip.open(path).read() if path.endswith('.gz') else open(path, 'rb').read()
    if data[:2] == b'\x36\x04':
        mode, height = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        start, size, has_table = 4, height, bool(mode & 0x06)
        width = 8
    elif data[:4] == b'\x72\xb5\x4a\x86':
        fields = [int.from_bytes(data[i:i + 4], 'little') for i in range(4, 32, 4)]
        _, start, flags, count, size, height, width = fields
        has_table = bool(flags & 1)
    else:
        sys.exit(f'{path}: not a PSF1 or PSF2 font')
    if width != 8 or height != HEIGHT or size != HEIGHT:
        sys.exit(f'{path}: glyphs are {width}x{height}, not 8x{HEIGHT}')
    end = start + count * size
    if len(data) < end:
        sys.exit(f'{path}: cut short')
    glyphs = [data[start + i * size:start + (i + 1) * size] for i in range(count)]
    if not has_table:
        return glyphs, None
    table, pos = [], end
    psf1 = data[:2] == b'\x36\x04'
    for _ in range(count):
        points, in_sequence = [], False
        while True:
            if pos >= len(data):
                sys.exit(f'{path}: Unicode table cut short')
            if psf1:
                value = int.from_bytes(data[pos:pos + 2], 'little')
                pos += 2
                if value == 0xFFFF:
                    break
                if value == 0xFFFE:
                    in_sequence = True
                elif not in_sequence:
                    points.append(value)
            else:
                byte = data[pos]
                if byte == 0xFF:
                    pos += 1
                    break
                if byte == 0xFE:
                    in_sequence = True
                    pos += 1
                    continue
                length = 1 if byte < 0x80 else 2 if byte < 0xE0 else 3 if byte < 0xF0 else 4
                char = data[pos:pos + length].decode('utf-8')
                pos += length
                if not in_sequence:
                    points.append(ord(char))
        table.append(points)
    return glyphs, table


def iconv_page(iconv, page):
    """The page's 256 codes as iconv reads them, None where it refuses one."""
    def run(data):
        return subprocess.run([iconv, '-f', f'CP{page}', '-t', 'UTF-32LE'], input=data, capture_output=True)
    done = run(bytes(range(256)))
    if done.returncode == 0 and len(done.stdout) == 256 * 4:
        out = done.stdout
        return [int.from_bytes(out[i * 4:i * 4 + 4], 'little') for i in range(256)]
    # Some code is refused: ask about each on its own.
    codes = []
    for code in range(256):
        one = run(bytes([code]))
        if one.returncode == 0 and len(one.stdout) == 4:
            codes.append(int.from_bytes(one.stdout, 'little'))
        elif one.returncode != 0 and b'illegal input' in one.stderr:
            codes.append(None)
        else:
            sys.exit(f'{iconv} cannot convert code page {page}: {one.stderr.decode(errors="replace").strip()}')
    return codes


def page_unicode(iconv, page):
    codes = iconv_page(iconv, page)
    for code in range(128):
        if codes[code] != code:
            sys.exit(f'code page {page}: iconv does not read code 0x{code:02X} as ASCII')
    codes[1:32] = PC_CONTROL_GLYPHS
    codes[127] = PC_HOUSE
    return [NO_CHARACTER if u is None else u for u in codes]


def by_unicode(name, glyphs, table, pages):
    """Code point -> glyph of a font, from its table or its page's order."""
    found = {}
    if table is None:
        if name not in FONT_ORDER:
            sys.exit(f'{name}: no Unicode table, and no code page is known for its order')
        page, other = FONT_ORDER[name]
        for code, point in enumerate(pages[page]):
            if point != NO_CHARACTER and code not in other:
                found.setdefault(point, glyphs[code])
    else:
        for glyph, points in zip(glyphs, table):
            for point in points:
                found.setdefault(point, glyph)
    return found


def c_char(point):
    return f'0x{point:04X}'


def first_codes(points, lowest=0):
    """Each character's first code in a page, from `lowest` up."""
    code_of = {}
    for code, point in enumerate(points):
        if point != NO_CHARACTER and code >= lowest:
            code_of.setdefault(point, code)
    return code_of


def byte_table(out, name, pages, row_of, per_line=16):
    """A table of one byte for each code of each page, from the page's points."""
    out.append(f'constexpr uint8_t {name}[kPageCount][256] = {{')
    for page in PAGES:
        row = row_of(pages[page])
        out.append(f'    {{ // {page}')
        for r in range(0, 256, per_line):
            out.append('        ' + ', '.join(str(v) for v in row[r:r + per_line]) + ',')
        out.append('    },')
    out.append('};')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--iconv', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('fonts', nargs='+', help='name=path of each font used')
    args = parser.parse_args()
    paths = dict(f.split('=', 1) for f in args.fonts)
    wanted = {BASE_FONT} | {f for fonts in GLYPH_SOURCES.values() for f in fonts}
    if wanted - paths.keys():
        sys.exit(f'fonts not given: {", ".join(sorted(wanted - paths.keys()))}')

    pages = {page: page_unicode(args.iconv, page) for page in PAGES}
    fonts = {name: read_psf(paths[name]) for name in sorted(wanted)}
    base_glyphs = fonts[BASE_FONT][0]
    if len(base_glyphs) != 256:
        sys.exit(f'{BASE_FONT}: {len(base_glyphs)} glyphs, not 256 in code page 437 order')
    in_437 = {point: code for code, point in enumerate(pages[437])}
    lookup = {name: by_unicode(name, g, t, pages) for name, (g, t) in fonts.items()}

    blank = bytes(HEIGHT)
    glyph_tables, notes, errors = {}, {}, []
    for page in PAGES:
        glyphs, taken = [], {}
        for code, point in enumerate(pages[page]):
            if page == 437:
                glyph = base_glyphs[code]  # the font as it is, byte for byte
            elif point == NO_CHARACTER:
                glyph = blank
            elif point in in_437:
                glyph = base_glyphs[in_437[point]]
            else:
                source = next((f for f in GLYPH_SOURCES[page] if point in lookup[f]), None)
                if source is None:
                    errors.append(f'code page {page}: code 0x{code:02X} (U+{point:04X}) has no glyph in '
                                  f'{", ".join(GLYPH_SOURCES[page])}')
                    glyphs.append(blank)
                    continue
                glyph = lookup[source][point]
                taken.setdefault(source, []).append(point)
            if glyph == blank and point not in BLANKS and point != NO_CHARACTER:
                errors.append(f'code page {page}: code 0x{code:02X} (U+{point:04X}) has an empty glyph')
            glyphs.append(glyph)
        glyph_tables[page] = b''.join(glyphs)
        notes[page] = taken
    if errors:
        sys.exit('\n'.join(errors))

    out = ['// Generated by tools/code_page_tables.py from iconv and console-data\'s fonts; do not edit.',
           '// Glyphs: default8x16 for every character code page 437 has; the rest:']
    for page in PAGES:
        for source, points in notes[page].items():
            out.append(f'//   {page}: {source}: ' + ''.join(chr(p) for p in points if p >= 0xA1 and p != 0xAD))
    out.append(f'constexpr int kPageCount = {len(PAGES)};')
    out.append('constexpr int kPageNumbers[kPageCount] = {' + ', '.join(str(p) for p in PAGES) + '};')
    out.append('constexpr char32_t kPageUnicode[kPageCount][256] = {')
    for page in PAGES:
        out.append(f'    // {page}')
        out.append('    {')
        points = pages[page]
        for row in range(0, 256, 16):
            out.append('        ' + ', '.join(c_char(p) for p in points[row:row + 16]) + ',')
        out.append('    },')
    out.append('};')
    # Each code's letter in the other case, where the same page has it (one
    # character, as Unicode's simple case mapping gives it), and what kind of
    # letter the code is: 1 small, 2 capital, 0 neither.
    def case_row(points, convert):
        code_of = first_codes(points)
        row = []
        for code, point in enumerate(points):
            other = convert(chr(point)) if code >= 0x20 and point != NO_CHARACTER else chr(point)
            found = code_of.get(ord(other), code) if len(other) == 1 else code
            row.append(found if found >= 0x20 else code)
        return row

    # The letter a composed letter is built on (á on a, ő on o, ά on α), where
    # the page holds it: a dead key and that letter's key type it.
    def base_row(points):
        code_of = first_codes(points, 0x20)
        return [code_of.get(ord(unicodedata.normalize('NFD', chr(point))[0] if code >= 0x80 and point != NO_CHARACTER
                                else chr(point)), code) for code, point in enumerate(points)]

    def kind_row(points):
        return [0 if code < 0x20 or point == NO_CHARACTER else 1 if chr(point).islower() else
                2 if chr(point).isupper() else 0 for code, point in enumerate(points)]

    byte_table(out, 'kPageUpper', pages, lambda points: case_row(points, str.upper))
    byte_table(out, 'kPageLower', pages, lambda points: case_row(points, str.lower))
    byte_table(out, 'kPageBase', pages, base_row)
    byte_table(out, 'kPageLetterKind', pages, kind_row, per_line=32)
    out.append(f'constexpr uint8_t kPageGlyphs[kPageCount][256 * {HEIGHT}] = {{')
    for page in PAGES:
        out.append(f'    // {page}')
        out.append('    {')
        table = glyph_tables[page]
        for code in range(256):
            rows = table[code * HEIGHT:(code + 1) * HEIGHT]
            out.append('        ' + ','.join(f'0x{b:02x}' for b in rows) + ',')
        out.append('    },')
    out.append('};')
    with open(args.out + '.tmp', 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')
    os.replace(args.out + '.tmp', args.out)


if __name__ == '__main__':
    main()
