// The one logging setup of the programs and the tests: every message carries its time, level,
// category, source file, line and function. Each library logs under its own category
// ("ydk.<library>"), so a filter rule can switch one library's debug messages on or off.
#pragma once

namespace rvn {

// Sets the message pattern; call once at start-up, before the first message.
void installLogging();

} // namespace rvn
