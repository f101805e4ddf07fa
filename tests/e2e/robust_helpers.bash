# More helpers for the terminal end-to-end scripts, on top of
# tmux_helpers.bash (sourced after it; not a test of its own: the test list
# takes only *.sh). They read the pane as a player sees it: text at a row and
# column, the colours of a cell, and the terminal's state around a run.

# The command line that runs the program in the pane: it records the
# program's pid, its exit status and the terminal modes before and after, in
# TMP. COLORTERM is dropped so that colours arrive as the 16 ANSI codes the
# checks below compare. The program runs in DIR (relative to TMP); extra
# words before the binary (setpriv ...) run it. PAUSE_BEFORE seconds pass
# before it starts, for keys typed ahead. The program's stderr goes to
# stderr.txt, or with STDERR_ON_SCREEN=1 to the terminal, where a message
# printed after the terminal is given back stays readable.
# game_command DIR [prefix...]
game_command() {
  local dir=$1
  shift
  local err=" 2>stderr.txt"
  [[ ${STDERR_ON_SCREEN:-0} == 1 ]] && err=""
  printf '%s' "stty -a >before.stty; sleep ${PAUSE_BEFORE:-0}; env -u COLORTERM sh -c 'echo \$\$ >pid; cd \"\$0\" && exec \"\$@\"' '$dir' $* '$BIN'$err; echo \$? >status; stty -a >after.stty; exec sleep 600"
}

# Text of screen row r (1-based), exactly 80 columns.
row_text() { screen_text | sed -n "${1}p" | awk '{ printf "%-80s", $0 }'; }

# Text at row r, column c, n characters (columns count characters, not bytes).
text_at() {
  local r=$1 c=$2 n=$3
  screen_text | sed -n "${r}p" | perl -CS -ne 'chomp; $_ .= " " x 80; print substr($_, '"$((c - 1))"', '"$n"')'
}

# Whether the screen shows the text at row r, column c. Its length is counted
# in characters whatever the locale (the shell's ${#} counts bytes under C).
text_is() {
  local n
  n=$(printf '%s' "$3" | perl -CS -ne 'print length')
  [[ $(text_at "$1" "$2" "$n") == "$3" ]]
}

# The colours of the cell at row r, column c, as "fg bg" in SGR numbers
# (30-37 and 90-97; 40-47 and 100-107; 39 and 49 for the defaults), read off
# screen_grid below; "none" outside the pane.
cell_colors() {
  screen_grid | R=$1 C=$2 perl -CS -ne '
    next unless $. == $ENV{R};
    my @cell = /\G(.) (\d+) (\d+)\|?/gs;
    my $i = 3 * ($ENV{C} - 1);
    print defined $cell[$i + 1] ? "$cell[$i + 1] $cell[$i + 2]\n" : "none\n";
    $done = 1;
    last;
    END { print "none\n" unless $done }
  '
}

colors_are() { [[ $(cell_colors "$1" "$2") == "$3" ]]; }

# The whole pane with colours, for comparing a redraw with what was there.
screen_with_colors() { tm capture-pane -p -e -t ff; }

# After the program has ended: the terminal is as it was before the run.
expect_terminal_restored() {
  local what=$1
  wait_until 10 file_present "$TMP/after.stty" || fail "$what: stty after the run failed"
  cmp -s "$TMP/before.stty" "$TMP/after.stty" ||
    fail "$what: terminal modes changed: $(diff "$TMP/before.stty" "$TMP/after.stty" | tr '\n' ' ')"
  [[ $(pane_format '#{alternate_on}') == 0 ]] || fail "$what: the alternate screen was not left"
  [[ $(pane_format '#{cursor_flag}') == 1 ]] || fail "$what: the cursor was left hidden"
}

# Clears what one run left, for the next run in the same directory.
reset_run_files() { rm -f "$TMP/pid" "$TMP/status" "$TMP/before.stty" "$TMP/after.stty" "$TMP/stderr.txt"; }

# The bytes of a file as hex, for messages and exact comparisons.
hex_of() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# Waits for the title screen and cuts its eight seconds short with a key,
# then waits for the menu. The key goes once the credit line (51 characters
# grown from column 40, so columns 15 to 65) is whole: the title's wait
# throws away keys typed before it begins.
skip_title_to_menu() {
  local what=$1
  credit_whole() { [[ $(text_at 25 15 1) != " " && $(text_at 25 65 1) != " " ]]; }
  title_or_menu() { screen_has EXIT || { screen_has "Version 1.2" && credit_whole; }; }
  wait_until 20 title_or_menu || fail "$what: neither the title nor the menu appeared"
  screen_has EXIT || tm send-keys -t ff Space
  wait_until 20 screen_has EXIT || fail "$what: the menu did not appear"
}

# The pane as 25 lines of 80 cells, each "character fg bg", so that two
# pictures can be compared cell by cell whatever SGR codes tmux chose to
# send for them (it sends colours only where they change, carried over line
# ends, so equal pictures need not capture as equal text).
screen_grid() {
  tm capture-pane -p -e -t ff | perl -CS -e '
    my ($fg, $bg) = (39, 49);
    my $rows = 0;
    while (my $line = <STDIN>) {
      chomp $line;
      my @cells;
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;]*)m//) {
          my @p = split /;/, ($1 eq "" ? "0" : $1);
          while (@p) {
            my $n = shift @p;
            if ($n == 0) { ($fg, $bg) = (39, 49) }
            elsif (($n >= 30 && $n <= 37) || ($n >= 90 && $n <= 97) || $n == 39) { $fg = $n }
            elsif (($n >= 40 && $n <= 47) || ($n >= 100 && $n <= 107) || $n == 49) { $bg = $n }
            elsif ($n == 38 || $n == 48) { my $k = shift @p; splice(@p, 0, $k == 5 ? 1 : 3) }
          }
          next;
        }
        if ($line =~ s/^\e[^a-zA-Z]*[a-zA-Z]//) { next }
        $line =~ s/^(.)//s;
        push @cells, "$1 $fg $bg";
      }
      push @cells, " $fg $bg" while @cells < 80;
      print join("|", @cells), "\n";
      $rows++;
    }
  '
}

# screen_grid without the given rows and without the panel clock (row 1,
# columns 19-30), which may tick between two pictures.
screen_grid_without() {
  local skip=" $* "
  screen_grid | perl -CS -ne '
    my @skip = split " ", "'"$skip"'";
    my %s = map { $_ => 1 } @skip;
    next if $s{$.};
    if ($. == 1) { my @c = split /\|/; splice(@c, 18, 12, ("clock") x 12); $_ = join("|", @c); $_ .= "\n" unless /\n$/ }
    print;
  '
}
