/*
 * Diverts debug messages into one shared list and hands the rest to the earlier handler. install()
 * sets the category filter first, then the handler that fills the list messages() returns.
 */
#include "DebugLog.h"

#include <QLoggingCategory>

namespace DebugLog {
namespace {
QStringList captured;
QtMessageHandler previousHandler = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg)
        captured.append(text);
    else if (previousHandler)
        previousHandler(type, context, text);
}

void enableDefaultDebug(QLoggingCategory *category)
{
    if (previousFilter)
        previousFilter(category);
    // The length of 4 takes in the dot: "ydk.net" matches, "ydk" alone does not.
    if (qstrcmp(category->categoryName(), "default") == 0 || qstrncmp(category->categoryName(), "ydk.", 4) == 0)
        category->setEnabled(QtDebugMsg, true);
}
} // namespace

void install()
{
    previousFilter = QLoggingCategory::installFilter(enableDefaultDebug);
    previousHandler = qInstallMessageHandler(capture);
}

void uninstall()
{
    qInstallMessageHandler(previousHandler);
}

QStringList &messages()
{
    return captured;
}

} // namespace DebugLog
