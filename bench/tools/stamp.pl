#!/usr/bin/perl
# Reads a terminal's output (tmux pipe-pane feeds it what the pane receives)
# and logs each chunk as "<seconds since the epoch> <bytes>", so that bytes
# can be counted per second and per state, and the moment a screen is
# complete can be told from the moment output stops.
use strict;
use warnings;
use Time::HiRes qw(time);
$| = 1;
binmode STDIN;
my $buf;
while (1) {
  my $n = sysread(STDIN, $buf, 65536);
  last unless defined $n && $n > 0;
  printf "%.6f %d\n", time, $n;
}
