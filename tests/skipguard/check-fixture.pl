#!/usr/bin/env perl
# Runs the skip check on a tree of its own (skip-fixture: a README.md table, a scripts/test with
# its must_run pattern, test sources and the CMakeLists.txt that builds them): it must fail and
# name exactly the faults of expected-faults, one a line, and nothing it must accept.
# Usage: check-fixture.pl <check-test-skips> <fixture folder> <expected faults>
use strict;
use warnings;

my ($check, $fixture, $expectedFile) = @ARGV;
die "usage: check-fixture.pl <check-test-skips> <fixture folder> <expected faults>\n"
    unless $check && $fixture && $expectedFile;
open(my $in, '<', $expectedFile) or die "$expectedFile: $!\n";
my %expected = map { chomp; $_ => 1 } grep { /\S/ } <$in>;
close($in);

my $output = `perl '$check' '$fixture' 2>&1`;
my $status = $? >> 8;
my %named = map { $_ => 1 } grep { /\S/ } split /\n/, $output;
my @wrong;
push @wrong, "the check passed a tree with faults" if $status == 0;
push @wrong, "not refused: $_" for grep { !$named{$_} } sort keys %expected;
push @wrong, "refused, though nothing is wrong with it: $_" for grep { !$expected{$_} } sort keys %named;
if (@wrong) {
    print STDERR "$_\n" for @wrong;
    print STDERR "the check said:\n$output";
    exit 1;
}
printf "the check names all %d faults of its fixture and nothing it must accept\n", scalar(keys %expected);
