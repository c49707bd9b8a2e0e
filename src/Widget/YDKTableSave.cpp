#include "YDKTableSave.h"
#include "YDKWidgetLog.h"

#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKAtomicFile.h"
#include "YDKSaveTempFile.h"
#include "YDKSynchronousExcelThread.h"
#include "YDKTableFile.h"

#include <QFile>
#include <QHash>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>

#include <unistd.h>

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
            if (temporary.path().isEmpty())
                YDKAtomicFile::noteFailure(temporary.folderTried(), temporary.errorNumber());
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

std::atomic<quint64> s_lastTaken {0};

quint64 nextOrder()
{
    return ++s_lastTaken;
}

// The order of the last document written per table path; under the table copies lock.
QHash<QString, quint64> &writtenOrders()
{
    static QHash<QString, quint64> orders;
    return orders;
}

// The upload queue's copy of one save, written before the table file (so the queue is never older
// than the table) and taken back when the table file then fails: the service gets no save the
// user is told failed. An earlier queued copy keeps a second name meanwhile and comes back with
// the take-back; a crash in between leaves it under its set-aside name, which the upload pass
// puts back. The queued name never stands empty: a reader of the queue finds the earlier copy or
// this one. Used under the table copies lock, which the upload pass takes to touch the queue.
class QueueCopy
{
public:
    explicit QueueCopy(const QString &queued)
        : m_queued(queued)
        , m_aside(YDKSynchronousExcelThread::setAsideName(queued))
    {
    }

    bool write(const QByteArray &document, const QByteArray &config)
    {
        if (fileExists(m_queued)) {
            // One set aside by a save that never finished is older than the queued copy.
            const QByteArray aside = QFile::encodeName(m_aside);
            if (fileExists(m_aside))
                ::unlink(aside.constData());
            if (::link(QFile::encodeName(m_queued).constData(), aside.constData()) != 0
                && !QFile::copy(m_queued, m_aside)) {
                YDKAtomicFile::noteFailure(m_queued, errno);
                return false;
            }
        }
        // The writer replaces the queued name in one step; the earlier copy stays under the other.
        if (writeTableFile(document, config, m_queued))
            return true;
        giveBack();
        return false;
    }
    // The queue as it was before write().
    void takeBack()
    {
        if (fileExists(m_aside)) {
            giveBack();
            return;
        }
        if (!QFile::remove(m_queued) && fileExists(m_queued))
            qCWarning(lcWidget) << "cannot take" << m_queued << "off the upload queue";
    }
    void commit()
    {
        if (fileExists(m_aside))
            QFile::remove(m_aside);
    }

private:
    void giveBack()
    {
        if (fileExists(m_aside) && std::rename(QFile::encodeName(m_aside), QFile::encodeName(m_queued)) != 0)
            qCWarning(lcWidget) << "cannot put" << m_aside << "back on the upload queue";
    }

    const QString m_queued;
    const QString m_aside;
};

bool writeTakenFiles(const YDKTableSave::TakenDocument &document, const QByteArray &config, const QString &tablePath,
    const QString &cacheFolder)
{
    QMutexLocker copies(&tableCopiesMutex());
    quint64 &written = writtenOrders()[tablePath];
    if (written > document.order)
        return true;
    std::optional<QueueCopy> queued;
    if (!cacheFolder.isEmpty()) {
        queued.emplace(cacheFolder + extractFileName(tablePath));
        if (!queued->write(document.bytes, config)) {
            qCWarning(lcWidget) << "cannot queue" << tablePath << "for upload";
            return false;
        }
    }
    if (!writeTableFile(document.bytes, config, tablePath)) {
        qCWarning(lcWidget) << "cannot write" << tablePath;
        if (queued)
            queued->takeBack();
        return false;
    }
    if (queued)
        queued->commit();
    written = document.order;
    return true;
}

bool packAndWriteTable(QAxWidget *control, const QByteArray &config, const QString &tablePath,
    const QString &cacheFolder, YDKTableSave::Mode mode)
{
    if (!control || tablePath.isEmpty())
        return false;
    YDKTableSave::TakenDocument document;
    if (!saveDocument(control, mode, document.bytes))
        return false;
    document.order = nextOrder();
    return writeTakenFiles(document, config, tablePath, cacheFolder);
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

bool YDKTableSave::save(QAxWidget *control, const QByteArray &config, const QString &tablePath,
    const QString &cacheFolder, Mode mode, Failure *failure)
{
    // Every writer on the way (the control's save, the queue copy, the table file) leaves why it
    // failed; the last one met is the cause the user is told.
    YDKAtomicFile::clearLastFailure();
    bool saved = false;
    // Packing a large table needs memory of its size: without it the save fails, nothing
    // replaced, rather than ending the program.
    try {
        saved = packAndWriteTable(control, config, tablePath, cacheFolder, mode);
    } catch (const std::bad_alloc &) {
        qCWarning(lcWidget) << "out of memory saving" << tablePath;
    }
    if (!saved && failure) {
        const YDKAtomicFile::Failure met = YDKAtomicFile::lastFailure();
        *failure = {met.path, met.errorNumber};
    }
    return saved;
}

bool YDKTableSave::takeDocument(QAxWidget *control, TakenDocument &document)
{
    if (!control)
        return false;
    try {
        const QByteArray bytes = control->dynamicCall("SaveToBuffer(int)", 1).toByteArray();
        if (bytes.isEmpty()) {
            qCWarning(lcWidget) << "the control gave no document";
            return false;
        }
        document.bytes = bytes;
        document.order = nextOrder();
        return true;
    } catch (const std::bad_alloc &) {
        qCWarning(lcWidget) << "out of memory taking a document";
        return false;
    }
}

bool YDKTableSave::writeFiles(
    const TakenDocument &document, const QByteArray &config, const QString &tablePath, const QString &cacheFolder)
{
    if (tablePath.isEmpty() || document.bytes.isEmpty())
        return false;
    try {
        return writeTakenFiles(document, config, tablePath, cacheFolder);
    } catch (const std::bad_alloc &) {
        qCWarning(lcWidget) << "out of memory saving" << tablePath;
        return false;
    }
}
