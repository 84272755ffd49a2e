#!/usr/bin/perl
# Rewrites dates in the forms DD.MM.YYYY and MM/DD/YYYY as YYYY-MM-DD and
# reports on standard error how many it changed.
use strict;
use warnings;

my $changed = 0;
while (my $line = <>) {
    $changed += $line =~ s/\b(\d{1,2})\.(\d{1,2})\.(\d{4})\b/sprintf("%04d-%02d-%02d", $3, $2, $1)/ge;
    $changed += $line =~ s{\b(\d{1,2})/(\d{1,2})/(\d{4})\b}{sprintf("%04d-%02d-%02d", $3, $1, $2)}ge;
    print $line;
}
print STDERR "$changed date(s) changed\n";
