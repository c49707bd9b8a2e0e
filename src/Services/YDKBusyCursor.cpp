#include "YDKBusyCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

YDKBusyCursor::YDKBusyCursor()
{
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return;
    // The wait cursor, not the arrow with a spinner: clicks are held back until the reply.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_shown = true;
}

YDKBusyCursor::~YDKBusyCursor()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}
