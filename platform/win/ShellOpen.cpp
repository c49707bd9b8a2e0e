#include "ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

platform::ShellOpenHandler &openHandler()
{
    static platform::ShellOpenHandler h;
    return h;
}

} // namespace

bool platform::shellOpen(const QString &target)
{
    if (openHandler())
        return openHandler()(target);
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target, QUrl::TolerantMode);
    return QDesktopServices::openUrl(url);
}

void platform::setShellOpenHandler(ShellOpenHandler handler)
{
    openHandler() = std::move(handler);
}
