#!/usr/bin/python3
# Follows the bytes the program wrote to its terminal (a `script -f -O` log)
# and keeps what an 80x25 screen shows after them in two files: OUT.txt (the
# text, 25 lines) and OUT.grid (each line 80 cells "character fg bg" joined
# by "|", colours as SGR numbers, as robust_helpers.bash's screen_grid gives
# them). The X terminal tests read the screen from these, since a real
# terminal has no capture command. It knows the sequences the game sends
# (cursor moves, colours, erase, modes) and skips anything else.
# Usage: vt_screen.py LOG OUT   (runs until killed)
import codecs
import os
import re
import sys
import time

ROWS, COLS = 25, 80


class Screen:
    def __init__(self):
        self.clear()
        self.row = self.col = 0
        self.fg, self.bg = 39, 49

    def clear(self):
        self.cells = [[[" ", 39, 49] for _ in range(COLS)] for _ in range(ROWS)]

    def put(self, ch):
        self.cells[self.row][self.col] = [ch, self.fg, self.bg]
        # Autowrap is off while the game runs: the last column is rewritten.
        self.col = min(self.col + 1, COLS - 1)

    def sgr(self, params):
        codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
        while codes:
            n = codes.pop(0)
            if n == 0:
                self.fg, self.bg = 39, 49
            elif 30 <= n <= 37 or 90 <= n <= 97 or n == 39:
                self.fg = n
            elif 40 <= n <= 47 or 100 <= n <= 107 or n == 49:
                self.bg = n
            elif n in (38, 48) and codes:
                kind = codes.pop(0)
                del codes[: 1 if kind == 5 else 3]

    def csi(self, private, params, final):
        if private:
            if final in "hl" and "1049" in params.split(";"):
                self.clear()
            return
        nums = [int(p) if p else 0 for p in params.split(";")] if params else []
        first = nums[0] if nums and nums[0] else 1
        if final in "Hf":
            r = nums[0] if len(nums) > 0 and nums[0] else 1
            c = nums[1] if len(nums) > 1 and nums[1] else 1
            self.row, self.col = min(r, ROWS) - 1, min(c, COLS) - 1
        elif final == "A":
            self.row = max(self.row - first, 0)
        elif final == "B":
            self.row = min(self.row + first, ROWS - 1)
        elif final == "C":
            self.col = min(self.col + first, COLS - 1)
        elif final == "D":
            self.col = max(self.col - first, 0)
        elif final == "G":
            self.col = min(first, COLS) - 1
        elif final == "J" and nums[:1] == [2]:
            for line in self.cells:
                for cell in line:
                    cell[:] = [" ", self.fg, self.bg]
        elif final == "m":
            self.sgr(params)

    def text(self):
        return "".join("".join(c[0] for c in line).rstrip() + "\n" for line in self.cells)

    def grid(self):
        return "".join("|".join(f"{c[0]} {c[1]} {c[2]}" for c in line) + "\n" for line in self.cells)


TOKEN = re.compile(r"\x1b\[([?>]?)([0-9;]*)[ -/]*([@-~])|\x1b.?|([\r\n\b])|([^\x00-\x1f])|.", re.S)
UNFINISHED = re.compile(r"\x1b(\[[?>]?[0-9;]*[ -/]*)?")


def feed(screen, text):
    """Applies text; returns an unfinished sequence at its end, kept for the next."""
    rest = ""
    esc = text.rfind("\x1b")
    if esc >= 0 and UNFINISHED.fullmatch(text, esc):
        text, rest = text[:esc], text[esc:]
    for m in TOKEN.finditer(text):
        if m.group(3):
            screen.csi(m.group(1), m.group(2), m.group(3))
        elif m.group(4) == "\r":
            screen.col = 0
        elif m.group(4) == "\n":
            screen.row = min(screen.row + 1, ROWS - 1)
        elif m.group(4) == "\b":
            screen.col = max(screen.col - 1, 0)
        elif m.group(5):
            screen.put(m.group(5))
    return rest


def write_atomically(path, data):
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write(data)
    os.replace(path + ".new", path)


def main():
    log, out = sys.argv[1], sys.argv[2]
    screen = Screen()
    decoder = codecs.getincrementaldecoder("utf-8")("replace")
    rest = ""
    write_atomically(out + ".txt", screen.text())
    write_atomically(out + ".grid", screen.grid())
    while not os.path.exists(log):
        time.sleep(0.02)
    with open(log, "rb") as f:
        while True:
            chunk = f.read(65536)
            if not chunk:
                time.sleep(0.02)
                continue
            rest = feed(screen, rest + decoder.decode(chunk))
            write_atomically(out + ".grid", screen.grid())
            write_atomically(out + ".txt", screen.text())


if __name__ == "__main__":
    main()
