#!/usr/bin/perl
# launch.pl FILE PROGRAM ARGS...: writes the time (seconds since the epoch)
# and the CPU time this process has had so far (nanoseconds, from
# /proc/self/schedstat) to FILE, then becomes PROGRAM, so that start-up is
# timed from the exec itself and not from a shell around it, and the
# program's own CPU time is what it adds after.
use strict;
use warnings;
use Time::HiRes qw(time);
my $file = shift @ARGV;
my $cpu = 0;
if (open(my $ss, '<', '/proc/self/schedstat')) {
  ($cpu) = split ' ', scalar <$ss>;
  close $ss;
}
open(my $fh, '>', $file) or die "$file: $!";
printf $fh "%.6f %d\n", time, $cpu;
close $fh;
exec { $ARGV[0] } @ARGV or die "exec $ARGV[0]: $!";
