/*
 * Reads a style-sheet file and applies its text to a widget, registering the compiled-in resources
 * first so that resource paths can be opened.
 */
#include "RVNWidgetStyle.h"

#include <QFile>
#include <QWidget>

static void initResources()
{
    Q_INIT_RESOURCE(rvnwidgets);
}

void ensureRVNWidgetsResources()
{
    // The comma expression yields true after the call, and the static initialiser runs it once,
    // even with several threads.
    static const bool done = (initResources(), true);
    Q_UNUSED(done)
}

void loadStyleSheet(QWidget *widget, const QString &path)
{
    ensureRVNWidgetsResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    widget->setStyleSheet(QString::fromLatin1(file.readAll()));
}
