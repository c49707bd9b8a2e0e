/*
 * Runs FcInit on a second thread, which wait() or else the destructor joins. The start-up id
 * leaves the environment before the thread starts and is handed on only after the join, so neither
 * step changes the environment under the reader.
 */
#include "YDKFontConfigWarmUp.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <fontconfig/fontconfig.h>

namespace {

const char kStartupId[] = "DESKTOP_STARTUP_ID";

} // namespace

YDKFontConfigWarmUp::YDKFontConfigWarmUp()
    : m_startupId(qgetenv(kStartupId))
{
    if (!m_startupId.isNull())
        qunsetenv(kStartupId);
    m_thread = std::thread([] { FcInit(); });
}

YDKFontConfigWarmUp::~YDKFontConfigWarmUp()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    if (m_thread.joinable())
        m_thread.join();
}

void YDKFontConfigWarmUp::wait()
{
    if (!m_thread.joinable())
        return;
    m_thread.join();
    if (m_startupId.isEmpty())
        return;
    // The X11 toolkit ends the desktop's start-up notice with this id when the first window shows.
    using SetStartupId = void (*)(const char *);
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    const auto setStartupId = native ? reinterpret_cast<SetStartupId>(reinterpret_cast<void (*)()>(
                                  native->nativeResourceFunctionForIntegration("setstartupid")))
                                     : nullptr;
    // Without the platform function the id goes back into the environment.
    if (setStartupId)
        setStartupId(m_startupId.constData());
    else
        qputenv(kStartupId, m_startupId);
}
