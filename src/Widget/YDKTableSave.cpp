#include "YDKTableSave.h"
#include "YDKWidgetLog.h"

#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKSaveTempFile.h"
#include "YDKTableFile.h"

#include <QFile>
#include <QMutexLocker>

#include <new>

namespace {

// The document of the first attempt that reported success and left a non-empty file.
bool saveDocument(QAxWidget *control, YDKTableSave::Mode mode, QByteArray &document)
{
    const bool full = mode == YDKTableSave::Mode::Full;
    const char *signature = full ? "SaveFile(string, int)" : "SaveFile(QString, int)";
    for (int attempt = 0; attempt < YDKTableSave::kAttempts; ++attempt) {
        QByteArray bytes;
        bool reported = false, read = false;
        {
            // The plain document lives only as long as this scope, in a file of the user's own.
            const YDKSaveTempFile temporary(attempt);
            reported = !temporary.path().isEmpty()
                && control->dynamicCall(signature, temporary.path(), full ? 0 : 1).toInt() >= 1;
            read = reported && readFileBytes(temporary.path(), bytes);
            control->dynamicCall("CloseFile()");
        }
        if (read && !bytes.isEmpty()) {
            document = bytes;
            return true;
        }
        qCWarning(lcWidget) << "save attempt" << attempt << (reported ? "left no document" : "failed");
    }
    return false;
}

bool packAndWriteTable(QAxWidget *control, const QByteArray &config, const QString &tablePath,
    const QString &cacheFolder, YDKTableSave::Mode mode)
{
    if (!control || tablePath.isEmpty())
        return false;
    QByteArray document;
    if (!saveDocument(control, mode, document))
        return false;
    QMutexLocker copies(&tableCopiesMutex());
    if (!cacheFolder.isEmpty() && !writeTableFile(document, config, cacheFolder + extractFileName(tablePath))) {
        qCWarning(lcWidget) << "cannot queue" << tablePath << "for upload";
        return false;
    }
    if (!writeTableFile(document, config, tablePath)) {
        qCWarning(lcWidget) << "cannot write" << tablePath;
        return false;
    }
    return true;
}

} // namespace

bool YDKTableSave::fileHolds(QAxWidget *control, const QByteArray &config, const QString &tablePath)
{
    try {
        QByteArray document, storedDocument, storedConfig;
        return control && saveDocument(control, Mode::Full, document)
            && readTableFile(tablePath, storedDocument, storedConfig) && storedDocument == document
            && storedConfig == config;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool YDKTableSave::save(
    QAxWidget *control, const QByteArray &config, const QString &tablePath, const QString &cacheFolder, Mode mode)
{
    // Packing a large table needs memory of its size: without it the save fails, nothing
    // replaced, rather than ending the program.
    try {
        return packAndWriteTable(control, config, tablePath, cacheFolder, mode);
    } catch (const std::bad_alloc &) {
        qCWarning(lcWidget) << "out of memory saving" << tablePath;
        return false;
    }
}
