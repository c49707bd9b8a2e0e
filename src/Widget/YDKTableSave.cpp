#include "YDKTableSave.h"
#include "YDKWidgetLog.h"

#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKTableFile.h"

#include <QFile>
#include <QMutexLocker>

namespace {

// The document of the first attempt that reported success and left a non-empty file.
bool saveDocument(QAxWidget *control, YDKTableSave::Mode mode, QByteArray &document)
{
    const bool full = mode == YDKTableSave::Mode::Full;
    const char *signature = full ? "SaveFile(string, int)" : "SaveFile(QString, int)";
    for (int attempt = 0; attempt < YDKTableSave::kAttempts; ++attempt) {
        const QString temporary = tempSaveFilePath(attempt);
        const bool reported = control->dynamicCall(signature, temporary, full ? 0 : 1).toInt() >= 1;
        QByteArray bytes;
        const bool read = reported && readFileBytes(temporary, bytes);
        control->dynamicCall("CloseFile()");
        QFile::remove(temporary);
        if (read && !bytes.isEmpty()) {
            document = bytes;
            return true;
        }
        qCWarning(lcWidget) << "save attempt" << attempt << (reported ? "left no document" : "failed");
    }
    return false;
}

} // namespace

bool YDKTableSave::save(
    QAxWidget *control, const QByteArray &config, const QString &tablePath, const QString &cacheFolder, Mode mode)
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
