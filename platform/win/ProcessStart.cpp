#include "ProcessStart.h"

#include <QFileInfo>
#include <QProcess>

namespace {

platform::DetachedStartHandler &startHandler()
{
    static platform::DetachedStartHandler h;
    return h;
}

} // namespace

bool platform::startDetached(const QString &program, const QStringList &arguments)
{
    if (startHandler())
        return startHandler()(program, arguments);
    // QProcess would search PATH for a bare name; callers always name a file.
    if (!QFileInfo(program).isExecutable())
        return false;
    return QProcess::startDetached(program, arguments);
}

void platform::setDetachedStartHandler(DetachedStartHandler handler)
{
    startHandler() = std::move(handler);
}
