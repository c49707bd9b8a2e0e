/*
 * Rewrites the name purely as text; the disk is not consulted.
 */
#include "LibraryName.h"

namespace platform {

QString libraryFileName(const QString &windowsName)
{
    if (!windowsName.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        return windowsName;
    // Without a separator slash is -1, leaving folder empty and base starting at 0.
    const int slash = qMax(windowsName.lastIndexOf(QLatin1Char('/')), windowsName.lastIndexOf(QLatin1Char('\\')));
    const QString folder = windowsName.left(slash + 1);
    const QString base = windowsName.mid(slash + 1).chopped(4);
    return folder + QLatin1String("lib") + base + QLatin1String(".so");
}

} // namespace platform
