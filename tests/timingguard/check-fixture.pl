#!/usr/bin/env perl
# Runs the timing guard on its fixture: it must fail, list every line of its tests marked "listed"
# and none marked "accepted". Usage: check-fixture.pl <check-test-timing> <fixture folder>
use strict;
use warnings;

my ($guard, $fixture) = @ARGV;
die "usage: check-fixture.pl <check-test-timing> <fixture folder>\n" unless $guard && $fixture;
# Each test source of the fixture: file => line => text.
my (%listed, %accepted);
opendir(my $dir, $fixture) or die "$fixture: $!\n";
my @sources = sort grep { /^tst_.*\.cpp$/ } readdir($dir);
closedir($dir);
for my $name (@sources) {
    open(my $in, '<', "$fixture/$name") or die "$fixture/$name: $!\n";
    while (my $line = <$in>) {
        $listed{"$name:$."} = $line if $line =~ m{//\s*listed\s*$};
        $accepted{"$name:$."} = $line if $line =~ m{//\s*accepted\s*$};
    }
    close($in);
}
# The program the fixture's test includes lies beside it: its timers are what no fixed wait waits for.
my $output = `perl '$guard' '$fixture' '$fixture/program' 2>&1`;
my $status = $? >> 8;
my %found;
$found{$1} = 1 while $output =~ m{/(tst_\w+\.cpp:\d+):}g;
my @wrong;
push @wrong, "the guard passed a fixture full of judged times" if $status == 0;
for my $n (sort keys %listed) {
    push @wrong, "$n is not listed: $listed{$n}" unless $found{$n};
}
for my $n (sort keys %accepted) {
    push @wrong, "$n is listed: $accepted{$n}" if $found{$n};
}
if (@wrong) {
    print STDERR "$_\n" for @wrong;
    print STDERR "the guard said:\n$output";
    exit 1;
}
printf "the guard lists all %d judged times of the fixture and none of its %d accepted waits\n",
    scalar(keys %listed), scalar(keys %accepted);
