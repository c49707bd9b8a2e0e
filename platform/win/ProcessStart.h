// Starts a program as a detached process (the updater, the calculator, installers). Every
// caller goes through here, so tests capture what would start.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Starts the program with the arguments, each passed as one argument, and returns without
// waiting; false when it could not be started (missing, not executable). error, when given,
// takes the system's reason (errno of the exec) of a start that failed, else 0. The program
// runs in a session of its own with standard input, output and error only, each the caller's own
// (as claimStandardStreams found it) or /dev/null, every signal at its default and none blocked:
// it owes nothing to the caller and outlives it.
bool startDetached(const QString &program, const QStringList &arguments = {}, int *error = nullptr);

// Test seam: while set, startDetached hands program and arguments to the handler instead of
// starting anything and returns its answer. Null restores real starts.
using DetachedStartHandler = std::function<bool(const QString &program, const QStringList &arguments)>;
void setDetachedStartHandler(DetachedStartHandler handler);

} // namespace platform
