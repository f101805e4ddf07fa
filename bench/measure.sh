#!/usr/bin/env bash
# Whole-process figures for the game and for the terminal typing programs a
# player would pick instead (gtypist and typespeed, from Debian), each run in
# the same way and in the same run of this script: in tmux at 80x25, timed
# and counted from outside with public tools only (tmux's pipe-pane for the
# bytes the terminal receives, /proc for CPU time, wake-ups and memory).
#
#   bench/measure.sh            all three programs; prints a Markdown table
#
# Environment: FF_BUILD (build folder, default build-perf, built as Release
# if the game is missing), IDLE_S / PLAY_S / TYPE_S (seconds measured in
# each state, default 30 / 8 / 15), STARTS (start-ups timed per program,
# default 5), OUT (where logs and the table go, default a new temp folder).
#
# States measured, per program:
#   start-up  from the exec to the first full screen: the time of the last
#             byte before the output pauses for 300 ms (the game with its
#             title skipped by a space typed ahead, to its main menu)
#   idle      at the main menu, nothing typed
#   play      a game running, nothing typed (the game's bombs fall and land,
#             typespeed's words move; gtypist's drill waits)
#   typing    5 keys a second, each read off the screen as a player would:
#             the key of the falling bomb, the next letter of a word, the
#             next character of the drill
# CPU is on-CPU time of all threads (/proc/PID/task/*/schedstat, sampled
# every 200 ms, since threads come and go), with utime + stime from
# /proc/PID/stat (whole process, 10 ms ticks) beside it; wake-ups are
# voluntary + involuntary context switches of all threads, sampled the same
# way; peak RSS is VmHWM.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$HERE")
BUILD=${FF_BUILD:-$ROOT/build-perf}
IDLE_S=${IDLE_S:-30}
PLAY_S=${PLAY_S:-8}
TYPE_S=${TYPE_S:-15}
STARTS=${STARTS:-5}
OUT=${OUT:-$(mktemp -d /tmp/ff-measure-XXXXXX)}
mkdir -p "$OUT"

need=()
command -v tmux >/dev/null || need+=(tmux)
command -v perl >/dev/null || need+=(perl)
command -v gtypist >/dev/null || need+=(gtypist)
[ -x /usr/games/typespeed ] || need+=(typespeed)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}" >&2
  apt-get install -y "${need[@]}" >/dev/null
fi
if [ ! -x "$BUILD/fingerfall" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target fingerfall >/dev/null
fi
GAME=$BUILD/fingerfall

SOCK=ffmeasure-$$
T() { tmux -L "$SOCK" -f /dev/null "$@"; }
cleanup() { T kill-server 2>/dev/null || true; }
trap cleanup EXIT

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.${2:-3}f\", $1 }"; }

# ---- Panes ----

# start NAME DIR CMD...: a pane at 80x25 whose program starts once `go` is
# touched, so that pipe-pane is listening (and keys are typed ahead) first.
# The pane's terminal is raw without echo, as for a program already running,
# so that keys typed ahead wait unchanged.
start() {
  local name=$1 dir=$2
  shift 2
  rm -f "$dir/go" "$dir/t0" "$dir/out.log"
  local cmd
  printf -v cmd '%q ' "$@"
  T new-session -d -x 80 -y 25 -s "$name" \
    "cd $(printf %q "$dir") && stty raw -echo && while [ ! -e go ]; do sleep 0.005; done; exec perl $(printf %q "$HERE/tools/launch.pl") t0 $cmd"
  T pipe-pane -o -t "$name" "exec perl $(printf %q "$HERE/tools/stamp.pl") > $(printf %q "$dir/out.log")"
}
go() { touch "$1/go"; }
pane_pid() { T display-message -p -t "$1" '#{pane_pid}'; }
screen() { T capture-pane -p -t "$1"; }
key() { T send-keys -t "$1" "${@:2}"; }
text() { T send-keys -t "$1" -l "$2"; }
stop() { T kill-session -t "$1" 2>/dev/null || true; }

# Waits (at most 10 s) until the pane has written and then been quiet for
# 300 ms; prints the milliseconds from the exec to the last byte.
startup_ms() {
  local dir=$1 deadline
  deadline=$(calc "$(now) + 10" 6)
  while :; do
    if [ -s "$dir/out.log" ] && [ -s "$dir/t0" ]; then
      local last
      last=$(tail -n 1 "$dir/out.log" | cut -d' ' -f1)
      if awk -v n="$(now)" -v l="$last" 'BEGIN { exit !(n - l > 0.3) }'; then
        calc "($last - $(cat "$dir/t0")) * 1000" 1
        return
      fi
    fi
    awk -v n="$(now)" -v d="$deadline" 'BEGIN { exit !(n > d) }' && { echo "timeout"; return; }
    sleep 0.05
  done
}

# ---- /proc ----

# Context switches of one task.
switches() {
  local k v rest n=0
  while read -r k v rest; do
    case $k in voluntary_ctxt_switches: | nonvoluntary_ctxt_switches:) n=$((n + v)) ;; esac
  done < "$1/status"
  echo "$n"
}

# The audio device's thread comes and goes (the game releases the device
# while it is quiet), and a thread's counts vanish from /proc with it. So the
# tasks are sampled every 200 ms and each task's increase is added up; a task
# first seen during the window counts from its start.
declare -A TASK_NS TASK_SW
ACC_NS=0
ACC_SW=0
sample_tasks() {
  local pid=$1 first=${2:-} t tid ns sw
  for t in /proc/"$pid"/task/*; do
    tid=${t##*/}
    read -r ns _ < "$t/schedstat" 2>/dev/null || continue
    sw=$(switches "$t" 2>/dev/null) || continue
    if [ -n "${TASK_NS[$tid]+x}" ]; then
      ACC_NS=$((ACC_NS + ns - TASK_NS[$tid]))
      ACC_SW=$((ACC_SW + sw - TASK_SW[$tid]))
    elif [ -z "$first" ]; then
      ACC_NS=$((ACC_NS + ns))
      ACC_SW=$((ACC_SW + sw))
    fi
    TASK_NS[$tid]=$ns
    TASK_SW[$tid]=$sw
  done
}

# "time main_cpu_ns main_wakeups ticks": the main thread, and utime + stime
# of the whole process (dead threads included) in clock ticks.
snap() {
  local pid=$1 mns ticks
  read -r mns _ < "/proc/$pid/task/$pid/schedstat"
  # Fields after the command name's closing parenthesis: utime is the 12th, stime the 13th.
  ticks=$(sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }')
  echo "$(now) $mns $(switches "/proc/$pid/task/$pid") $ticks"
}

# Bytes the pane received between two times.
bytes_between() { awk -v a="$2" -v b="$3" '$1 >= a && $1 < b { s += $2 } END { print s + 0 }' "$1/out.log"; }

# Bytes received between two times, outside the second around each change of
# the clock's minute (the game's clock rounds to the second, so its minute
# turns at hh:mm:59.5).
bytes_off_minute() {
  awk -v a="$2" -v b="$3" '$1 >= a && $1 < b {
      m = $1 % 60
      if (!(m >= 59.0 || m < 1.5)) s += $2
    } END { print s + 0 }' "$1/out.log"
}

# measure NAME DIR STATE SECONDS [TYPER]: one state, with a typer function
# called every 200 ms if given; appends a line to states.txt:
#   name state seconds cpu_ns wakeups main_cpu_ns main_wakeups ticks bytes
#   bytes_off_minute keys
measure() {
  local name=$1 dir=$2 state=$3 secs=$4 typer=${5:-}
  local pid s0 s1 end keys=0 tick rest
  pid=$(pane_pid "$name")
  TASK_NS=()
  TASK_SW=()
  ACC_NS=0
  ACC_SW=0
  sample_tasks "$pid" first
  s0=$(snap "$pid")
  end=$(calc "$(now) + $secs" 6)
  while awk -v n="$(now)" -v e="$end" 'BEGIN { exit !(n < e) }'; do
    tick=$(calc "$(now) + 0.2" 6)
    if [ -n "$typer" ]; then
      "$typer" "$name" && keys=$((keys + 1))
    fi
    sample_tasks "$pid"
    rest=$(calc "$tick - $(now)" 6)
    if awk -v r="$rest" 'BEGIN { exit !(r > 0) }'; then sleep "$rest"; fi
  done
  sample_tasks "$pid"
  s1=$(snap "$pid")
  local t0 mc0 mw0 k0 t1 mc1 mw1 k1 bytes off
  read -r t0 mc0 mw0 k0 <<< "$s0"
  read -r t1 mc1 mw1 k1 <<< "$s1"
  bytes=$(bytes_between "$dir" "$t0" "$t1")
  off=$(bytes_off_minute "$dir" "$t0" "$t1")
  echo "$name $state $(calc "$t1 - $t0" 6) $ACC_NS $ACC_SW $((mc1 - mc0)) $((mw1 - mw0)) $((k1 - k0)) $bytes $off $keys" >> "$OUT/states.txt"
}

peak_rss_kb() { awk '/VmHWM/ { print $2 }' "/proc/$(pane_pid "$1")/status"; }

# ---- Typists: one key per call, read off the screen ----

FF_LAST=f
type_fingerfall() {
  local name=$1 k
  # The bomb is the ■ in rows 4-23; its key is the character below it in
  # the keyboard rows (only the keys in play are shown). With no bomb in
  # sight (an explosion, a landing) the last key is typed again: the game
  # throws away keys typed during its effects.
  k=$(screen "$name" | perl -CS -ne '
    BEGIN { $last = shift @ARGV }
    $row[$.] = $_;
    if (!$col && $. >= 4 && $. <= 23 && (my $i = index($_, "\x{25A0}")) >= 0) { $col = $i }
    END {
      if (defined $col) {
        for my $r (21 .. 24) { my $c = substr($row[$r] // "", $col, 1); if ($c =~ /\S/) { print lc $c; exit } }
      }
      print $last;
    }' "$FF_LAST")
  FF_LAST=$k
  text "$name" "$k"
}

GT_LINE='asdf ;lkj asdf ;lkj asdf ;lkj asdf ;lkj asdf ;lkj asdf ;lkj'
GT_POS=0
type_gtypist() {
  local name=$1
  if screen "$name" | grep -q 'Press R to repeat'; then
    text "$name" R
    GT_POS=0
    return 0
  fi
  text "$name" "${GT_LINE:$GT_POS:1}"
  GT_POS=$(((GT_POS + 1) % ${#GT_LINE}))
  return 0
}

TS_WORD=''
type_typespeed() {
  local name=$1
  if [ "$TS_WORD" = $'\r' ]; then
    key "$name" Enter
    TS_WORD=''
    return 0
  fi
  if [ -z "$TS_WORD" ]; then
    # The word furthest across: the one about to be missed.
    TS_WORD=$(screen "$name" | head -n 22 | perl -ne '
      while (/(\S+)/g) { my $e = pos($_); if ($e > $best) { $best = $e; $w = $1 } }
      END { print $w // "" }')
    if [ -z "$TS_WORD" ]; then
      text "$name" ' '
      return 0
    fi
  fi
  text "$name" "${TS_WORD:0:1}"
  TS_WORD=${TS_WORD:1}
  [ -n "$TS_WORD" ] || TS_WORD=$'\r'
  return 0
}

# ---- The programs ----

: > "$OUT/states.txt"
: > "$OUT/startup.txt"

# Options: layout 0, colour, Beginner, sound on, level 1.
ff_dir() {
  local d=$1
  mkdir -p "$d"
  cp "$ROOT/data/FF-P0.TYP" "$d/"
  printf '\0\0\1\0\1\0\377\377\2\0' > "$d/FF-C.TYP"
}

run_fingerfall() {
  local d=$OUT/fingerfall i ms
  for ((i = 1; i <= STARTS; ++i)); do
    rm -rf "$d" && ff_dir "$d"
    start ff "$d" "$GAME"
    text ff "x "  # the monochrome check's key, then the space that skips the title
    go "$d"
    ms=$(startup_ms "$d")
    echo "fingerfall $ms" >> "$OUT/startup.txt"
    [ "$i" -lt "$STARTS" ] && stop ff
  done
  screen ff > "$OUT/fingerfall-menu.txt"
  # The greeting's notes end within a second; 1.5 s of quiet later the game
  # releases the audio device. Idle is measured from then on, as a menu
  # left alone spends its time.
  sleep 4
  measure ff "$d" idle "$IDLE_S"
  key ff Down
  sleep 0.3
  key ff Enter
  sleep 4  # the level's banner
  screen ff > "$OUT/fingerfall-play.txt"
  measure ff "$d" typing "$TYPE_S" type_fingerfall
  measure ff "$d" play "$PLAY_S"
  screen ff > "$OUT/fingerfall-end.txt"
  echo "fingerfall $(peak_rss_kb ff)" >> "$OUT/rss.txt"
  stop ff
}

run_gtypist() {
  local d=$OUT/gtypist i ms
  mkdir -p "$d"
  for ((i = 1; i <= STARTS; ++i)); do
    start gt "$d" gtypist
    go "$d"
    ms=$(startup_ms "$d")
    echo "gtypist $ms" >> "$OUT/startup.txt"
    [ "$i" -lt "$STARTS" ] && stop gt
  done
  sleep 4  # as for the game
  measure gt "$d" idle "$IDLE_S"
  # The Q series, lesson Q1, through its pages of text to the first drill.
  key gt Enter
  sleep 0.3
  key gt Enter
  for ((i = 0; i < 20; ++i)); do
    sleep 0.3
    screen gt | tail -n 1 | grep -q Drill && break
    key gt Enter
  done
  screen gt > "$OUT/gtypist-play.txt"
  measure gt "$d" play "$PLAY_S"
  measure gt "$d" typing "$TYPE_S" type_gtypist
  screen gt > "$OUT/gtypist-end.txt"
  echo "gtypist $(peak_rss_kb gt)" >> "$OUT/rss.txt"
  stop gt
}

run_typespeed() {
  local d=$OUT/typespeed i ms
  mkdir -p "$d"
  for ((i = 1; i <= STARTS; ++i)); do
    start ts "$d" /usr/games/typespeed
    go "$d"
    ms=$(startup_ms "$d")
    echo "typespeed $ms" >> "$OUT/startup.txt"
    [ "$i" -lt "$STARTS" ] && stop ts
  done
  sleep 4  # as for the game
  measure ts "$d" idle "$IDLE_S"
  # Test Your Speed, English words.
  text ts 1
  sleep 0.3
  key ts Down Down Down
  sleep 0.3
  key ts Enter
  sleep 1
  screen ts > "$OUT/typespeed-play.txt"
  measure ts "$d" play "$PLAY_S"
  measure ts "$d" typing "$TYPE_S" type_typespeed
  screen ts > "$OUT/typespeed-end.txt"
  echo "typespeed $(peak_rss_kb ts)" >> "$OUT/rss.txt"
  stop ts
}

: > "$OUT/rss.txt"
run_fingerfall
run_gtypist
run_typespeed

# ---- The table ----

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { awk -v p="$1" -v s="$2" -v f="$3" '$1 == p && $2 == s { print $f }' "$OUT/states.txt"; }

{
  echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -r)"
  echo "Run: $(date -u '+%Y-%m-%d %H:%M UTC'); idle ${IDLE_S} s, play ${PLAY_S} s, typing ${TYPE_S} s at 5 keys/s; start-up median of ${STARTS}"
  echo
  echo "| figure | fingerfall | gtypist | typespeed |"
  echo "| --- | --- | --- | --- |"
  row() {
    local label=$1
    shift
    printf '| %s |' "$label"
    for p in fingerfall gtypist typespeed; do printf ' %s |' "$("$@" "$p")"; done
    echo
  }
  su() { awk -v p="$1" '$1 == p { print $2 }' "$OUT/startup.txt" | median; }
  rss() { awk -v p="$1" '$1 == p { printf "%.1f", $2 / 1024 }' "$OUT/rss.txt"; }
  tag() { case $1 in fingerfall) echo ff ;; gtypist) echo gt ;; typespeed) echo ts ;; esac; }
  cpu() { local t; t=$(tag "$2"); calc "$(field "$t" "$1" 4) / 1e9 / $(field "$t" "$1" 3) * 100" 3; }
  maincpu() { local t; t=$(tag "$2"); calc "$(field "$t" "$1" 6) / 1e9 / $(field "$t" "$1" 3) * 100" 3; }
  tickcpu() { local t; t=$(tag "$2"); calc "$(field "$t" "$1" 8) / $(getconf CLK_TCK) / $(field "$t" "$1" 3) * 100" 2; }
  wake() { local t; t=$(tag "$2"); calc "$(field "$t" "$1" 5) / $(field "$t" "$1" 3)" 1; }
  mainwake() { local t; t=$(tag "$2"); calc "$(field "$t" "$1" 7) / $(field "$t" "$1" 3)" 1; }
  bps() { local t; t=$(tag "$2"); calc "$(field "$t" "$1" 9) / $(field "$t" "$1" 3)" 1; }
  off() { local t; t=$(tag "$2"); field "$t" "$1" 10; }
  perkey() { local t; t=$(tag "$1"); calc "$(field "$t" typing 9) / $(field "$t" typing 11)" 1; }
  overplay() {
    local t
    t=$(tag "$1")
    calc "($(field "$t" typing 9) / $(field "$t" typing 3) - $(field "$t" play 9) / $(field "$t" play 3)) / ($(field "$t" typing 11) / $(field "$t" typing 3))" 1
  }
  row "start-up to the first full screen, ms (median)" su
  row "peak RSS (VmHWM), MB" rss
  for s in idle play typing; do
    row "$s: CPU, % of one core (all threads)" cpu "$s"
    row "$s: CPU, % of one core (main thread)" maincpu "$s"
    row "$s: CPU from utime + stime, % (10 ms ticks)" tickcpu "$s"
    row "$s: wake-ups a second (all threads)" wake "$s"
    row "$s: wake-ups a second (main thread)" mainwake "$s"
    row "$s: bytes a second to the terminal" bps "$s"
  done
  row "idle: bytes away from a change of the minute" off idle
  row "typing: bytes per typed key (all bytes while typing)" perkey
  row "typing: bytes per typed key over play's" overplay
} | tee "$OUT/results.md"
echo "logs and screens: $OUT" >&2
