#!/usr/bin/env bash
# Whole-process figures for the game and for the terminal typing programs a
# player would pick instead (gtypist and typespeed, from Debian), each run in
# the same way and in the same run of this script: in tmux at 80x25, timed
# and counted from outside with public tools only (tmux's pipe-pane for the
# bytes the terminal receives, /proc for CPU time, wake-ups and memory).
#
#   bench/measure.sh            all three programs; prints a Markdown table
#
# Environment: FF_BUILD (build folder, default build-perf, built as
# Release), IDLE_S / PLAY_S / TYPE_S / RACE_S (seconds measured in each
# state, default 30 / 8 / 15 / 20), STARTS (start-ups timed per program,
# default 5), VERSIONS (--version runs timed, default 20), OUT (where logs
# and the table go, default a new temp folder).
#
# States measured, per program:
#   start-up  from the exec to the first byte, and to the first complete
#             menu: the last byte before the output pauses for 300 ms with
#             the program's menu on screen (the game with its title skipped
#             by a space typed ahead, sound off); at that menu the CPU time
#             since the exec, the shared libraries mapped and the peak RSS.
#             The three programs start in turn, STARTS rounds (the game a
#             second time in each round with a paragraph file of a
#             gigabyte): this machine starts a process in one of two speeds
#             from one stretch of time to the next, so each figure is the
#             median with the smallest beside it
#   --version spawn to exit of `PROGRAM --version` (posix_spawn: no copy of
#             this script's process is made first), the game, gtypist and
#             /bin/true in turn; and `fingerfall --progress` over a history
#             of 5,000 games, in turn with /bin/true
#   idle      at the main menu, nothing typed
#   play      a game running, nothing typed (the game's bombs fall and land,
#             typespeed's words move; gtypist's drill waits)
#   typing    5 keys a second, each read off the screen as a player would:
#             the key of the falling bomb, the next letter of a word, the
#             next character of the drill
# In every state the tmux server, which shows the pane's output, is counted
# beside the program: it costs as much as the program or more.
# The game plays twice, with the sound off and on, and a third time from the
# starting level of eight keys, typed through its first level into the bonus
# round, whose race is then measured with nothing typed (sound on).
#   floor     after each play, typing and race state of the game, an empty C
#             program (bench/tools/floor.c) with the same wake-ups and write
#             calls a second, of the same size, thread by thread: what the
#             machine charges for that pattern alone, against which the
#             game's own share can be told
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$HERE")
BUILD=${FF_BUILD:-$ROOT/build-perf}
IDLE_S=${IDLE_S:-30}
PLAY_S=${PLAY_S:-8}
TYPE_S=${TYPE_S:-15}
RACE_S=${RACE_S:-20}
STARTS=${STARTS:-5}
VERSIONS=${VERSIONS:-20}
OUT=${OUT:-$(mktemp -d /tmp/ff-measure-XXXXXX)}
mkdir -p "$OUT"

"$ROOT/tools/ensure-packages.sh" tmux perl gtypist typespeed gcc libc6-dev >&2
# The helpers in C (bench/tools): the launcher that times a start-up from
# its exec, a timer of execs, and the empty program
# that sets the machine's floor for a pattern of wake-ups.
TOOLS=$OUT/tools
mkdir -p "$TOOLS"
cc -O2 -o "$TOOLS/spawn_time" "$HERE/tools/spawn_time.c"
cc -O2 -o "$TOOLS/floor" "$HERE/tools/floor.c"
cc -O2 -o "$TOOLS/launch" "$HERE/tools/launch.c"
# Built every time (a no-op when it is up to date), so that a stale program
# is never measured.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFF_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target fingerfall >/dev/null
GAME=$(cd "$BUILD" && pwd)/fingerfall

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
    "cd $(printf %q "$dir") && stty raw -echo && while [ ! -e go ]; do sleep 0.005; done; exec $(printf %q "$TOOLS/launch") t0 $cmd"
  T pipe-pane -o -t "$name" "exec perl $(printf %q "$HERE/tools/stamp.pl") > $(printf %q "$dir/out.log")"
}
go() { touch "$1/go"; }
pane_pid() { T display-message -p -t "$1" '#{pane_pid}'; }
screen() { T capture-pane -p -t "$1"; }
key() { T send-keys -t "$1" "${@:2}"; }
# tmux reads a lone ';' as its command separator, so `send-keys -l ';'`
# sends nothing: that character goes as hex.
text() {
  local i c
  for ((i = 0; i < ${#2}; ++i)); do
    c=${2:i:1}
    if [ "$c" = ";" ]; then T send-keys -t "$1" -H 3b; else T send-keys -t "$1" -l "$c"; fi
  done
}
# Ends a pane's program and waits (10 s at most) until the process is gone:
# the game saves its files on the hang-up, and the next run must not start
# while it does.
stop() {
  local pid
  pid=$(pane_pid "$1" 2>/dev/null) || pid=
  T kill-session -t "$1" 2>/dev/null || true
  if [ -n "$pid" ]; then
    for ((w = 0; w < 200; ++w)); do
      [ -e "/proc/$pid" ] || break
      sleep 0.05
    done
  fi
}

# startup NAME DIR MARKER: waits (at most 10 s) until the pane shows MARKER
# (a text of the program's menu) and has then been quiet for 300 ms; prints
# "first_ms menu_ms cpu_ms libs rss_kb": the milliseconds from the exec to
# the first byte and to the last byte before the pause, the CPU time of all
# threads since the exec, the shared libraries mapped and VmHWM, the last
# three read at that moment.
startup() {
  local name=$1 dir=$2 marker=$3 deadline seen=
  deadline=$(calc "$(now) + 10" 6)
  while :; do
    if [ -z "$seen" ] && screen "$name" | grep -qF -- "$marker"; then seen=1; fi
    if [ -n "$seen" ] && [ -s "$dir/out.log" ] && [ -s "$dir/t0" ]; then
      local last
      last=$(tail -n 1 "$dir/out.log" | cut -d' ' -f1)
      if awk -v n="$(now)" -v l="$last" 'BEGIN { exit !(n - l > 0.3) }'; then
        local pid t0 ns0 first ns=0 t v
        pid=$(pane_pid "$name")
        read -r t0 ns0 < "$dir/t0"
        for t in /proc/"$pid"/task/*; do
          { read -r v _ < "$t/schedstat"; } 2>/dev/null && ns=$((ns + v))
        done
        first=$(head -n 1 "$dir/out.log" | cut -d' ' -f1)
        echo "$(calc "($first - $t0) * 1000" 2) $(calc "($last - $t0) * 1000" 1)" \
          "$(calc "($ns - $ns0) / 1e6" 2) $(shared_libraries "$pid") $(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")"
        return
      fi
    fi
    awk -v n="$(now)" -v d="$deadline" 'BEGIN { exit !(n > d) }' && { echo "timeout timeout timeout timeout timeout"; return; }
    sleep 0.01
  done
}

# Shared libraries a process has mapped (files named *.so*; the vDSO is not a file).
shared_libraries() { awk '$6 ~ /\.so/ { print $6 }' "/proc/$1/maps" | sort -u | wc -l; }

# versions: VERSIONS rounds of `PROGRAM --version` for the game, gtypist and
# /bin/true (the machine's floor for an exec) in turn, from the spawn to the
# exit; "LABEL median min" lines (ms) in version.txt. The programs are
# started with posix_spawn (bench/tools/spawn_time.c): a fork of this
# script's perl would first copy perl's address space, and that copy, 1-2
# ms on a virtual machine, is nobody's start-up but perl's. In turn,
# because this machine starts a process in one of two speeds (0.6 or 4 ms
# for /bin/true alike) from one stretch of time to the next.
versions() {
  "$TOOLS/spawn_time" "$VERSIONS" --version fingerfall="$GAME" true=/bin/true gtypist=gtypist >> "$OUT/version.txt"
}

# ---- /proc ----

# Context switches of one task (a wake-up is a switch back in: a sleep that
# ended, or a preemption on a busy machine).
switches() {
  local k v rest n=0
  while read -r k v rest; do
    case $k in voluntary_ctxt_switches: | nonvoluntary_ctxt_switches:) n=$((n + v)) ;; esac
  done < "$1/status"
  echo "$n"
}

# Involuntary context switches of one task: preemptions, which a loaded
# machine adds to the wake-ups.
preemptions() { awk '/^nonvoluntary_ctxt_switches:/ { print $2 }' "$1/status"; }

# The audio device's thread comes and goes (the game releases the device
# while it is quiet), and a thread's counts vanish from /proc with it. So the
# tasks are sampled every 200 ms and each task's increase is added up; a task
# first seen during the window counts from its start.
declare -A TASK_NS TASK_SW TASK_IV
ACC_NS=0
ACC_SW=0
ACC_IV=0
sample_tasks() {
  local pid=$1 first=${2:-} t tid ns sw iv
  for t in /proc/"$pid"/task/*; do
    tid=${t##*/}
    { read -r ns _ < "$t/schedstat"; } 2>/dev/null || continue
    sw=$(switches "$t" 2>/dev/null) || continue
    iv=$(preemptions "$t" 2>/dev/null) || continue
    if [ -n "${TASK_NS[$tid]+x}" ]; then
      ACC_NS=$((ACC_NS + ns - TASK_NS[$tid]))
      ACC_SW=$((ACC_SW + sw - TASK_SW[$tid]))
      ACC_IV=$((ACC_IV + iv - TASK_IV[$tid]))
    elif [ -z "$first" ]; then
      ACC_NS=$((ACC_NS + ns))
      ACC_SW=$((ACC_SW + sw))
      ACC_IV=$((ACC_IV + iv))
    fi
    TASK_NS[$tid]=$ns
    TASK_SW[$tid]=$sw
    TASK_IV[$tid]=$iv
  done
}

# "time main_cpu_ns main_wakeups ticks writes": the main thread, utime +
# stime of the whole process (dead threads included) in clock ticks, and its
# write calls (/proc/PID/io's syscw).
snap() {
  local pid=$1 mns ticks
  read -r mns _ < "/proc/$pid/task/$pid/schedstat"
  # Fields after the command name's closing parenthesis: utime is the 12th, stime the 13th.
  ticks=$(sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }')
  echo "$(now) $mns $(switches "/proc/$pid/task/$pid") $ticks $(awk '/^syscw:/ { print $2 }' "/proc/$pid/io")"
}

# field NAME STATE N: the Nth field of NAME's line for STATE in states.txt.
field() { awk -v p="$1" -v s="$2" -v f="$3" '$1 == p && $2 == s { print $f }' "$OUT/states.txt"; }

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
# called every 200 ms if given (it sets COUNTED to 1 when its key is one the
# program counts: a bomb's key, a drill's or a word's character); appends a
# line to states.txt:
#   name state seconds cpu_ns wakeups main_cpu_ns main_wakeups ticks bytes
#   bytes_off_minute keys counted preemptions writes server_ns server_wakeups
measure() {
  local name=$1 dir=$2 state=$3 secs=$4 typer=${5:-}
  local pid s0 s1 end keys=0 counted=0 tick rest server v0 v1
  pid=$(pane_pid "$name")
  server=$(T display-message -p '#{pid}')
  v0=$(server_totals "$server")
  TASK_NS=()
  TASK_SW=()
  TASK_IV=()
  ACC_NS=0
  ACC_SW=0
  ACC_IV=0
  sample_tasks "$pid" first
  s0=$(snap "$pid")
  end=$(calc "$(now) + $secs" 6)
  while awk -v n="$(now)" -v e="$end" 'BEGIN { exit !(n < e) }'; do
    tick=$(calc "$(now) + 0.2" 6)
    if [ -n "$typer" ]; then
      COUNTED=0
      "$typer" "$name" && keys=$((keys + 1))
      counted=$((counted + COUNTED))
    fi
    sample_tasks "$pid"
    rest=$(calc "$tick - $(now)" 6)
    if awk -v r="$rest" 'BEGIN { exit !(r > 0) }'; then sleep "$rest"; fi
  done
  sample_tasks "$pid"
  s1=$(snap "$pid")
  v1=$(server_totals "$server")
  local t0 mc0 mw0 k0 w0 t1 mc1 mw1 k1 w1 bytes off
  read -r t0 mc0 mw0 k0 w0 <<< "$s0"
  read -r t1 mc1 mw1 k1 w1 <<< "$s1"
  bytes=$(bytes_between "$dir" "$t0" "$t1")
  off=$(bytes_off_minute "$dir" "$t0" "$t1")
  echo "$name $state $(calc "$t1 - $t0" 6) $ACC_NS $ACC_SW $((mc1 - mc0)) $((mw1 - mw0)) $((k1 - k0)) $bytes $off $keys $counted $ACC_IV $((w1 - w0))" \
    "$((${v1% *} - ${v0% *})) $((${v1#* } - ${v0#* }))" >> "$OUT/states.txt"
}

# server_totals PID: "on-CPU ns, context switches" of all the tmux server's
# threads: what showing a pane's output costs, beside the program's own.
server_totals() {
  local t ns sum_ns=0 sum_sw=0
  for t in /proc/"$1"/task/*; do
    { read -r ns _ < "$t/schedstat"; } 2>/dev/null || continue
    sum_ns=$((sum_ns + ns))
    sum_sw=$((sum_sw + $(switches "$t")))
  done
  echo "$sum_ns $sum_sw"
}

peak_rss_kb() { awk '/VmHWM/ { print $2 }' "/proc/$(pane_pid "$1")/status"; }

# ---- Typists: one key per call, read off the screen ----

FF_LAST=f
type_fingerfall() {
  local name=$1 k
  # The bomb is the ■ in rows 4-23; its key is the character below it in
  # the keyboard rows (only the keys in play are shown). With no bomb in
  # sight (an explosion, a landing) the last key is typed again: the game
  # throws away keys typed during its effects, and only a key typed at a
  # bomb counts.
  k=$(screen "$name" | perl -CS -ne '
    BEGIN { $last = shift @ARGV }
    $row[$.] = $_;
    if (!$col && $. >= 4 && $. <= 23 && (my $i = index($_, "\x{25A0}")) >= 0) { $col = $i }
    END {
      if (defined $col) {
        for my $r (21 .. 24) { my $c = substr($row[$r] // "", $col, 1); if ($c =~ /\S/) { print "1", lc $c; exit } }
      }
      print "0", $last;
    }' "$FF_LAST")
  COUNTED=${k:0:1}
  FF_LAST=${k:1}
  text "$name" "$FF_LAST"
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
  COUNTED=1
  GT_POS=$(((GT_POS + 1) % ${#GT_LINE}))
  return 0
}

TS_WORD=''
type_typespeed() {
  local name=$1
  if [ "$TS_WORD" = $'\r' ]; then
    key "$name" Enter
    TS_WORD=''
    COUNTED=1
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
  COUNTED=1
  TS_WORD=${TS_WORD:1}
  [ -n "$TS_WORD" ] || TS_WORD=$'\r'
  return 0
}

# ---- The programs ----

: > "$OUT/states.txt"
: > "$OUT/startup.txt"
: > "$OUT/rss.txt"
: > "$OUT/version.txt"

# Options: layout 0, colour, Beginner, sound off or on, and the number of
# keys to start with (2: the first level).
ff_dir() {
  local d=$1 sound=$2 keys=${3:-2}
  rm -rf "$d"
  mkdir -p "$d"
  cp "$ROOT/data/FF-P0.TYP" "$d/"
  if [ "$sound" = on ]; then printf '\0\0\1\0\1\0\377\377'; else printf '\0\0\1\0\1\0\0\0'; fi > "$d/FF-C.TYP"
  printf "\\$(printf %o "$keys")\\0" >> "$d/FF-C.TYP"
}

# ff_start DIR [TAG]: the game in pane ff, its title skipped (the
# monochrome check's key, then the space), timed to its menu; appends to
# startup.txt under TAG (default fingerfall).
ff_start() {
  start ff "$1" "$GAME"
  text ff "x "
  go "$1"
  echo "${2:-fingerfall} $(startup ff "$1" EXIT)" >> "$OUT/startup.txt"
}

# From the menu into a game, past the level's banner.
ff_play() {
  key ff Down
  sleep 0.3
  key ff Enter
  sleep 4
}

# The start-ups of the three programs in turn, STARTS rounds: the game with
# the sound off (it maps nothing of SDL; the first start creates the
# hall-of-fame file, the others find it, as a player's do) and again with a
# paragraph file of a gigabyte (its 80 items first, then a hole), gtypist and
# typespeed.
startups() {
  local i
  ff_dir "$OUT/fingerfall" off
  ff_dir "$OUT/fingerfall-big" off
  truncate -s 1G "$OUT/fingerfall-big/FF-P0.TYP"
  mkdir -p "$OUT/gtypist" "$OUT/typespeed"
  for ((i = 1; i <= STARTS; ++i)); do
    ff_start "$OUT/fingerfall"
    stop ff
    ff_start "$OUT/fingerfall-big" fingerfall-big
    stop ff
    start gt "$OUT/gtypist" gtypist
    go "$OUT/gtypist"
    echo "gtypist $(startup gt "$OUT/gtypist" 'Use arrowed keys')" >> "$OUT/startup.txt"
    stop gt
    start ts "$OUT/typespeed" /usr/games/typespeed
    go "$OUT/typespeed"
    echo "typespeed $(startup ts "$OUT/typespeed" 'Choose:')" >> "$OUT/startup.txt"
    stop ts
  done
}

# `fingerfall --progress` over a history at its cap of 5,000 games (the
# test fixture's games again and again), beside /bin/true, in turn.
progress_at_cap() {
  local d=$OUT/progress
  mkdir -p "$d/xdg"
  perl -e '
    my @l = <STDIN>; my $h = shift @l; print $h;
    for my $i (0 .. 4999) { print $l[$i % @l] }' \
    < "$ROOT/tests/shell/fixtures/fingerfall-history-us.tsv" > "$d/fingerfall-history-us.tsv"
  (cd "$d" && XDG_DATA_HOME=$d/xdg "$TOOLS/spawn_time" "$VERSIONS" --progress progress="$GAME" progress-true=/bin/true) \
    >> "$OUT/version.txt"
}

run_fingerfall() {
  local d=$OUT/fingerfall
  ff_dir "$d" off
  ff_start "$d" fingerfall-run
  screen ff > "$OUT/fingerfall-menu.txt"
  sleep 4  # as for the peers
  measure ff "$d" idle "$IDLE_S"
  ff_play
  screen ff > "$OUT/fingerfall-play.txt"
  measure ff "$d" typing-mute "$TYPE_S" type_fingerfall
  measure ff "$d" play-mute "$PLAY_S"
  echo "fingerfall-mute $(peak_rss_kb ff)" >> "$OUT/rss.txt"
  stop ff
  floor_of typing-mute "$TYPE_S"
  floor_of play-mute "$PLAY_S"

  # The sound on: the menu's greeting opens the audio device, which is let
  # go 1.5 s after the last note.
  ff_dir "$d" on
  ff_start "$d" fingerfall-sound
  sleep 4
  ff_play
  measure ff "$d" typing "$TYPE_S" type_fingerfall
  measure ff "$d" play "$PLAY_S"
  screen ff > "$OUT/fingerfall-end.txt"
  echo "fingerfall $(peak_rss_kb ff)" >> "$OUT/rss.txt"
  stop ff
  floor_of typing "$TYPE_S"
  floor_of play "$PLAY_S"

  # The bonus race with nothing typed: from eight keys the first level ends
  # in a bonus round. The level is typed through; the race is measured from
  # 3 s after "Go!" (its opening notes are over and the device let go).
  ff_dir "$d" on 8
  ff_start "$d" fingerfall-sound
  ff_play
  local until=$((SECONDS + 120))
  while ! screen ff | grep -q 'Go!'; do
    [ $SECONDS -lt $until ] || { echo "the bonus race never began" >&2; break; }
    screen ff | grep -q 'Bonus Level\|Get set' || type_fingerfall ff
    sleep 0.2
  done
  sleep 3
  screen ff > "$OUT/fingerfall-race.txt"
  measure ff "$d" race "$RACE_S"
  stop ff
  floor_of race "$RACE_S"
}

# floor_of STATE SECONDS: the empty program of bench/tools/floor.c in a pane
# of its own, with the wake-ups, write calls and bytes a second of the game's
# main thread in STATE (just measured), measured in the same way for as
# long; then, if the game's other threads (the audio device's) woke too, the
# same program again with their wake-ups and no writes. What they cost is
# the machine's price for that pattern alone: the kernel's and the virtual
# machine's share of each wake-up and each write to a terminal, with none of
# the game's own work.
floor_of() {
  local state=$1 secs=$2 d=$OUT/floor t w wr b other
  mkdir -p "$d"
  t=$(field ff "$state" 3)
  w=$(calc "$(field ff "$state" 7) / $t" 2)
  wr=$(calc "$(field ff "$state" 14) / $t" 2)
  b=$(calc "$(field ff "$state" 9) / ($(field ff "$state" 14) > 0 ? $(field ff "$state" 14) : 1)" 0)
  other=$(calc "($(field ff "$state" 5) - $(field ff "$state" 7)) / $t" 2)
  start fl "$d" "$TOOLS/floor" "$w" "$wr" "$b"
  go "$d"
  sleep 1
  measure fl "$d" "floor-$state" "$secs"
  stop fl
  if awk -v o="$other" 'BEGIN { exit !(o >= 1) }'; then
    start fl "$d" "$TOOLS/floor" "$other" 0 0
    go "$d"
    sleep 1
    measure fl "$d" "floor-$state-others" "$secs"
    stop fl
  fi
}

run_gtypist() {
  local d=$OUT/gtypist i
  mkdir -p "$d"
  start gt "$d" gtypist
  go "$d"
  echo "gtypist-run $(startup gt "$d" 'Use arrowed keys')" >> "$OUT/startup.txt"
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
  local d=$OUT/typespeed i
  mkdir -p "$d"
  start ts "$d" /usr/games/typespeed
  go "$d"
  echo "typespeed-run $(startup ts "$d" 'Choose:')" >> "$OUT/startup.txt"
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

versions
progress_at_cap
startups
run_fingerfall
run_gtypist
run_typespeed

# ---- The table ----

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The median and, in brackets, the smallest.
median_min() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit } m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%s (%s)\n", m, v[1] }'; }

{
  echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -r)"
  echo "Run: $(date -u '+%Y-%m-%d %H:%M UTC'); idle ${IDLE_S} s, play ${PLAY_S} s, typing ${TYPE_S} s at 5 keys/s, race ${RACE_S} s; start-up median of ${STARTS}, --version of ${VERSIONS}"
  echo
  echo "| figure | fingerfall | gtypist | typespeed |"
  echo "| --- | --- | --- | --- |"
  row() {
    local label=$1 p
    shift
    printf '| %s |' "$label"
    for p in fingerfall gtypist typespeed; do printf ' %s |' "$("$@" "$p")"; done
    echo
  }
  # A figure of a state the program was not measured in is "-".
  have() { [ -n "$(field "$(tag "$2")" "$1" 3)" ]; }
  su() { awk -v p="$2" -v f="$1" '$1 == p { print $f }' "$OUT/startup.txt" | median_min; }
  su_sound() { [ "$2" = fingerfall ] || { echo -; return; }; awk -v f="$1" '$1 == "fingerfall-sound" { print $f }' "$OUT/startup.txt" | median; }
  su_big() { [ "$2" = fingerfall ] || { echo -; return; }; su "$1" fingerfall-big; }
  rss_big() { [ "$1" = fingerfall ] || { echo -; return; }; awk '$1 == "fingerfall-big" { print $6 / 1024 }' "$OUT/startup.txt" | median | awk '{ printf "%.1f", $1 }'; }
  ver() { awk -v p="$1" '$1 == p { print $2 " (" $3 ")" }' "$OUT/version.txt"; }
  # rss PROGRAM, or rss TAG PROGRAM: the game's figure under another tag.
  rss() {
    local key=$1
    if [ $# -eq 2 ]; then
      [ "$2" = fingerfall ] || { echo -; return; }
    fi
    awk -v p="$key" '$1 == p { printf "%.1f", $2 / 1024 }' "$OUT/rss.txt"
  }
  rssmenu() { awk -v p="$1" '$1 == p { print $6 / 1024 }' "$OUT/startup.txt" | median | awk '{ printf "%.1f", $1 }'; }
  tag() { case $1 in fingerfall) echo ff ;; gtypist) echo gt ;; typespeed) echo ts ;; esac; }
  cpu() { local t; t=$(tag "$2"); have "$@" || { echo -; return; }; calc "$(field "$t" "$1" 4) / 1e9 / $(field "$t" "$1" 3) * 100" 3; }
  maincpu() { local t; t=$(tag "$2"); have "$@" || { echo -; return; }; calc "$(field "$t" "$1" 6) / 1e9 / $(field "$t" "$1" 3) * 100" 3; }
  tickcpu() { local t; t=$(tag "$2"); have "$@" || { echo -; return; }; calc "$(field "$t" "$1" 8) / $(getconf CLK_TCK) / $(field "$t" "$1" 3) * 100" 2; }
  wake() { local t; t=$(tag "$2"); have "$@" || { echo -; return; }; calc "$(field "$t" "$1" 5) / $(field "$t" "$1" 3)" 1; }
  preempt() { local t; t=$(tag "$2"); have "$@" || { echo -; return; }; calc "$(field "$t" "$1" 13) / $(field "$t" "$1" 3)" 1; }
  mainwake() { local t; t=$(tag "$2"); have "$@" || { echo -; return; }; calc "$(field "$t" "$1" 7) / $(field "$t" "$1" 3)" 1; }
  bps() { local t; t=$(tag "$2"); have "$@" || { echo -; return; }; calc "$(field "$t" "$1" 9) / $(field "$t" "$1" 3)" 1; }
  srv() {
    local t
    t=$(tag "$2")
    have "$@" || { echo -; return; }
    echo "$(calc "$(field "$t" "$1" 15) / 1e9 / $(field "$t" "$1" 3) * 100" 3) / $(calc "$(field "$t" "$1" 16) / $(field "$t" "$1" 3)" 1)"
  }
  off() { local t; t=$(tag "$2"); have "$@" || { echo -; return; }; field "$t" "$1" 10; }
  keys() { local t; t=$(tag "$2"); have "$@" || { echo -; return; }; echo "$(field "$t" "$1" 11) / $(field "$t" "$1" 12)"; }
  persent() { local t; t=$(tag "$2"); have "$@" || { echo -; return; }; calc "$(field "$t" "$1" 9) / $(field "$t" "$1" 11)" 1; }
  percounted() { local t; t=$(tag "$2"); have "$@" || { echo -; return; }; calc "$(field "$t" "$1" 9) / $(field "$t" "$1" 12)" 1; }
  overplay() {
    local t play
    t=$(tag "$3")
    play=$2
    have "$1" "$3" && have "$play" "$3" || { echo -; return; }
    calc "($(field "$t" "$1" 9) / $(field "$t" "$1" 3) - $(field "$t" "$play" 9) / $(field "$t" "$play" 3)) / ($(field "$t" "$1" 12) / $(field "$t" "$1" 3))" 1
  }
  row "start-up: exec to the first byte, ms (median (smallest))" su 2
  row "start-up: exec to the first complete menu, ms (median (smallest))" su 3
  row "start-up: CPU from the exec to the menu, ms (median (smallest), all threads)" su 4
  row "start-up: shared libraries mapped at the menu" su 5
  row "start-up: peak RSS at the menu (VmHWM), MB (median)" rssmenu
  row "start-up with a 1 GB FF-P0.TYP (its items first): CPU from the exec to the menu, ms (median (smallest))" su_big 4
  row "start-up with a 1 GB FF-P0.TYP: exec to the first complete menu, ms (median (smallest))" su_big 3
  row "start-up with a 1 GB FF-P0.TYP: peak RSS at the menu, MB (median)" rss_big
  row "--version: exec to exit, ms (median (smallest))" ver
  echo "| the same for /bin/true --version (this machine's floor) | $(ver true) | | |"
  echo "| --progress over a history of 5,000 games (its cap): exec to exit, ms (median (smallest)); /bin/true in turn with it | $(ver progress); $(ver progress-true) | | |"
  row "start-up with the sound on: shared libraries mapped at the menu (after its greeting)" su_sound 5
  row "start-up with the sound on: CPU from the exec to the menu, ms (median)" su_sound 4
  row "peak RSS after play, sound off, MB" rss fingerfall-mute
  row "peak RSS after play (the game: sound on), MB" rss
  for s in idle play-mute typing-mute play typing race; do
    case $s in
      play-mute) label="play, sound off" ;;
      typing-mute) label="typing, sound off" ;;
      play) label="play (the game: sound on)" ;;
      typing) label="typing (the game: sound on)" ;;
      race) label="bonus race, nothing typed, sound on" ;;
      *) label=$s ;;
    esac
    row "$label: CPU, % of one core (all threads)" cpu "$s"
    row "$label: CPU, % of one core (main thread)" maincpu "$s"
    row "$label: CPU from utime + stime, % (10 ms ticks)" tickcpu "$s"
    row "$label: wake-ups a second (all threads)" wake "$s"
    row "$label: of those, preemptions a second (all threads)" preempt "$s"
    row "$label: wake-ups a second (main thread)" mainwake "$s"
    row "$label: bytes a second to the terminal" bps "$s"
    row "$label: the tmux server beside it: CPU, % of one core / wake-ups a second" srv "$s"
  done
  row "idle: bytes away from a change of the minute" off idle
  # The empty program with the game's pattern in the bomb round: the same
  # wake-ups and write calls a second, of the same size, thread by thread.
  floor_row() {
    local s=$1 label=$2 ns sw wr secs
    [ -n "$(field fl "floor-$s" 3)" ] || return 0
    secs=$(field fl "floor-$s" 3)
    ns=$(field fl "floor-$s" 4)
    sw=$(field fl "floor-$s" 5)
    wr=$(field fl "floor-$s" 14)
    if [ -n "$(field fl "floor-$s-others" 3)" ]; then
      ns=$(calc "$ns + $(field fl "floor-$s-others" 4) * $secs / $(field fl "floor-$s-others" 3)" 0)
      sw=$(calc "$sw + $(field fl "floor-$s-others" 5) * $secs / $(field fl "floor-$s-others" 3)" 0)
    fi
    echo "| $label: the same wake-ups and writes from an empty program (bench/tools/floor.c), this machine's floor: CPU, % of one core / wake-ups / writes a second; the tmux server beside it: CPU % / wake-ups | $(calc "$ns / 1e9 / $secs * 100" 3) / $(calc "$sw / $secs" 1) / $(calc "$wr / $secs" 1); $(calc "$(field fl "floor-$s" 15) / 1e9 / $secs * 100" 3) / $(calc "$(field fl "floor-$s" 16) / $secs" 1) | | |"
    echo "| $label: the game's write calls a second | $(calc "$(field ff "$s" 14) / $(field ff "$s" 3)" 1) | | |"
  }
  floor_row play-mute "play, sound off"
  floor_row typing-mute "typing, sound off"
  floor_row play "play (the game: sound on)"
  floor_row typing "typing (the game: sound on)"
  floor_row race "bonus race, nothing typed, sound on"
  for s in typing-mute typing; do
    pl=${s/typing/play}
    row "$s: keys sent / keys counted" keys "$s"
    row "$s: bytes per key sent" persent "$s"
    row "$s: bytes per key counted" percounted "$s"
    row "$s: bytes per key counted, over what play writes anyway" overplay "$s" "$pl"
  done
} | tee "$OUT/results.md"
echo "logs and screens: $OUT" >&2
