#!/usr/bin/perl
# launch.pl FILE PROGRAM ARGS...: writes the time (seconds since the epoch)
# to FILE, then becomes PROGRAM, so that start-up is timed from the exec
# itself and not from a shell around it.
use strict;
use warnings;
use Time::HiRes qw(time);
my $file = shift @ARGV;
open(my $fh, '>', $file) or die "$file: $!";
printf $fh "%.6f\n", time;
close $fh;
exec { $ARGV[0] } @ARGV or die "exec $ARGV[0]: $!";
