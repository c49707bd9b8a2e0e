// Captures the debug lines the service clients write, so tests can compare them with the lines
// an operation must log. Other messages pass to the previous handler.
#pragma once

#include <QStringList>

namespace DebugLog {

// Turns on the default category's debug output and starts capturing it.
void install();
// Restores the previous message handler.
void uninstall();
// The lines captured so far; tests clear it between cases.
QStringList &messages();

} // namespace DebugLog
