#!/usr/bin/env perl
# Runs the timing guard on its fixture: it must fail, list every line marked "listed" and none
# marked "accepted". Usage: check-fixture.pl <check-test-timing> <fixture folder>
use strict;
use warnings;

my ($guard, $fixture) = @ARGV;
die "usage: check-fixture.pl <check-test-timing> <fixture folder>\n" unless $guard && $fixture;
my $source = "$fixture/tst_forms.cpp";
open(my $in, '<', $source) or die "$source: $!\n";
my (%listed, %accepted);
while (my $line = <$in>) {
    $listed{$.} = $line if $line =~ m{//\s*listed\s*$};
    $accepted{$.} = $line if $line =~ m{//\s*accepted\s*$};
}
close($in);
# The program the fixture's test includes lies beside it: its timers are what no fixed wait waits for.
my $output = `perl '$guard' '$fixture' '$fixture/program' 2>&1`;
my $status = $? >> 8;
my %found;
$found{$1} = 1 while $output =~ /tst_forms\.cpp:(\d+):/g;
my @wrong;
push @wrong, "the guard passed a fixture full of judged times" if $status == 0;
for my $n (sort { $a <=> $b } keys %listed) {
    push @wrong, "line $n is not listed: $listed{$n}" unless $found{$n};
}
for my $n (sort { $a <=> $b } keys %accepted) {
    push @wrong, "line $n is listed: $accepted{$n}" if $found{$n};
}
if (@wrong) {
    print STDERR "$_\n" for @wrong;
    print STDERR "the guard said:\n$output";
    exit 1;
}
printf "the guard lists all %d judged times of the fixture and none of its %d accepted waits\n",
    scalar(keys %listed), scalar(keys %accepted);
