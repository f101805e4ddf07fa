import re, subprocess, time, sys
# Plays a bomb round in a tmux server named "pack" (session "t") for the
# given number of seconds, shooting bombs from row 9 down: used to take the
# README's screenshot. Usage: player.py SECONDS
T = ["tmux", "-L", "pack"]
def cap(e=False):
    return subprocess.run(T + ["capture-pane", "-p"] + (["-e"] if e else []) + ["-t", "t"], capture_output=True, text=True).stdout
def plain(s): return re.sub(r"\x1b\[[0-9;]*m", "", s)
n = 0
shots = 0
end = time.time() + float(sys.argv[1])
while time.time() < end:
    raw = cap(True)
    lines = plain(raw).split("\n")
    bomb = None
    for r in range(3, 19):
        if r < len(lines) and "■" in lines[r]:
            bomb = (r, lines[r].index("■"))
    if bomb and bomb[0] >= 9:
        r, c = bomb
        key = None
        for kr in range(20, 25):
            if kr < len(lines) and c < len(lines[kr]) and lines[kr][c] not in " █":
                key = lines[kr][c]
        open(f"/tmp/pack/p{n:03d}.ans", "w").write(raw); n += 1
        if key:
            subprocess.run(T + ["send-keys", "-t", "t", "-l", key.lower()])
            for _ in range(3):
                time.sleep(0.02)
                open(f"/tmp/pack/p{n:03d}.ans", "w").write(cap(True)); n += 1
            time.sleep(0.5)
    time.sleep(0.05)
print(n)
