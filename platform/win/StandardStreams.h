// Standard input, output and error of the project's programs, without Qt. A program started by a
// launcher or a service may begin with any of them closed: its first file would take the number
// and become what it reads or writes as standard streams, and a program it starts would inherit
// that file. Each program's main calls claimStandardStreams first; the library also claims them
// before the program's own static initialisers run, so no file of its own can come first.
#pragma once

namespace platform {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed. The first claim (before main)
// also records what each one then is: the program's own standard streams.
void claimStandardStreams();

// Only in a child between fork and exec (async-signal-safe): makes 0, 1 and 2 each either what
// it was when claimed or /dev/null, never a file, socket or pipe the program opened there for its
// own work since (a closed one taken by a later open), and keeps them open across the exec.
void settleStandardStreamsForExec();

} // namespace platform
