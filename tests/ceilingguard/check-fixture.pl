#!/usr/bin/env perl
# Runs the ceiling check on a run of its own (fixture/junit.xml against fixture/listing.json): it
# must list exactly the tests past a third of their ceiling, and fail naming exactly the tests it
# cannot judge. Usage: check-fixture.pl <check-test-ceilings> <fixture folder>
use strict;
use warnings;

my ($check, $fixture) = @ARGV;
die "usage: check-fixture.pl <check-test-ceilings> <fixture folder>\n" unless $check && $fixture;

# 34 of 100 s is past a third, 32 is not; a QtTest binary without a watchdog of its own is held
# to the framework's 300 s (102 s is past a third of that); a fuzz target at 190 of 600 s is not.
my @close = qw(framework nearceiling);
my @unjudged = ('scriptcheck: no ceiling', 'unlisted: not in the listing');

my $output = `perl '$check' /nonexistent '$fixture/junit.xml' '$fixture/listing.json' 2>&1`;
my $status = $? >> 8;
my (@listed, @named);
for (split /\n/, $output) {
    push @listed, $1 if /^\s+(\S+)\s+[\d.]+ s of\s+\d+ s \(/;
    push @named, $1 if /^\s+(\S+: (?:no ceiling|not in the listing))/;
}
my @wrong;
push @wrong, "the check passed a run with tests it cannot judge" if $status == 0;
push @wrong, "listed near their ceiling: @{[sort @listed]}, expected @close"
    if join(' ', sort @listed) ne join(' ', @close);
push @wrong, "named as not judged: @{[sort @named]}, expected @unjudged"
    if join(' ', sort @named) ne join(' ', @unjudged);
if (@wrong) {
    print STDERR "$_\n" for @wrong;
    print STDERR "the check said:\n$output";
    exit 1;
}
print "the check lists the tests past a third of their ceiling and names those it cannot judge\n";
