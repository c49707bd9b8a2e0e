#include "YDKSynchronousExcelThread.h"
#include "YDKProjectLog.h"

#include "RVNBaseUtils.h"
#include "YDKConstants.h"
#include "YDKDamagedTableFile.h"
#include "YDKFileReplacer.h"
#include "YDKProject.h"
#include "YDKRequestToken.h"
#include "YDKServiceReply.h"
#include "YDKSharedConstants.h"
#include "YDKTableFile.h"
#include "YDKWebEncoding.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kAes128Mode = 1;
// How often a waiting upload looks whether the owner is shutting down.
constexpr int kStopPollMs = 50;
const QString kInFlightSuffix = QStringLiteral(".sending");
const QString kSetAsideSuffix = QStringLiteral(".aside");

std::function<void(const QString &)> &beforeReplaceHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

void YDKSynchronousExcelThread::setBeforeReplaceHook(std::function<void(const QString &fileName)> hook)
{
    beforeReplaceHook() = std::move(hook);
}

YDKSynchronousExcelThread::YDKSynchronousExcelThread(YDKProject *project, QObject *parent)
    : QThread(parent)
    , m_project(project)
{
}

YDKSynchronousExcelThread::~YDKSynchronousExcelThread()
{
    m_stopping = true;
    wait();
}

QString YDKSynchronousExcelThread::inFlightName(const QString &fileName)
{
    return fileName + kInFlightSuffix;
}

QString YDKSynchronousExcelThread::setAsideName(const QString &fileName)
{
    return fileName + kSetAsideSuffix;
}

bool YDKSynchronousExcelThread::shutdown(int timeoutMs)
{
    m_stopping = true;
    return wait(qMax(0, timeoutMs));
}

QNetworkRequest YDKSynchronousExcelThread::saveTableRequest(const QString &tableId, QMyAes &aes)
{
    QNetworkRequest request(
        QUrl(serviceBaseUrl(YDKService::Document) + fillPathTemplate(kPathSaveTable, {encodeQueryValue(tableId)}),
            QUrl::TolerantMode));
    const QByteArray cipher
        = aes.doAESEncrypt(serviceCheckRoleToken(), kServerAesKey.toUtf8(), serverAesIv(), kAes128Mode);
    request.setRawHeader("servicecheckrole", cipher.toBase64());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    return request;
}

void YDKSynchronousExcelThread::requeue(const QString &inFlight, const QString &queued)
{
    // A save holds the lock while its own copy may still be taken back.
    QMutexLocker copies(&tableCopiesMutex());
    if (QFile::rename(inFlight, queued))
        return;
    // The rename refuses to replace a file: a newer save is queued and supersedes this one.
    if (fileExists(queued))
        QFile::remove(inFlight);
    else
        qWarning("Cannot put %s back on the upload queue", qUtf8Printable(inFlight));
}

void YDKSynchronousExcelThread::run()
{
    const QString cache = m_project->cachePath();
    const QString read = m_project->readPath();
    const QString edit = m_project->editPath();

    // Files left in flight by a pass that never finished (the program ended), and earlier
    // copies set aside by a save that never finished, go back first.
    for (const QString &suffix : {kInFlightSuffix, kSetAsideSuffix}) {
        QStringList leftOver;
        listFiles(cache, leftOver, QLatin1Char('*') + kTableFileExtension + suffix);
        for (const QString &name : qAsConst(leftOver))
            requeue(cache + name, cache + name.left(name.size() - suffix.size()));
    }

    // Only table files: the writer's temporary files and anything else stay where they are.
    QStringList names;
    listFiles(cache, names, QLatin1Char('*') + kTableFileExtension);
    for (int i = names.size() - 1; i >= 0 && !m_stopping; --i) {
        const QString &name = names.at(i);
        const QString tableId = extractFileNameNoExt(name);
        if (tableId.isEmpty())
            continue;
        const QString queued = cache + name;
        // Moved aside so that a save during the upload lands under the queued name and is
        // neither overwritten nor deleted here.
        const QString inFlight = cache + inFlightName(name);
        bool taken = false;
        {
            // Never a copy that its save may still take back.
            QMutexLocker copies(&tableCopiesMutex());
            taken = QFile::rename(queued, inFlight);
        }
        if (!taken) {
            qWarning("Cannot take %s off the upload queue", qUtf8Printable(queued));
            continue;
        }
        QByteArray bytes;
        if (!readFileBytes(inFlight, bytes)) {
            requeue(inFlight, queued);
            continue;
        }
        // A copy that does not decode (a half-written or foreign file) would destroy the table
        // on the service and locally: it goes neither up nor over the read and edit copies.
        if (!isTableFileBytes(bytes)) {
            const QString kept = setAsideDamagedTableFile(inFlight, cache + name);
            qCWarning(lcProject).noquote() << "Queued copy of table" << tableId << "does not decode; kept as"
                                           << (kept.isEmpty() ? inFlight : kept);
            emit queuedCopyDamaged(tableId, kept.isEmpty() ? inFlight : kept);
            continue;
        }
        // The read and edit copies follow the cache, unless a newer save is already queued:
        // that one is copied in the next pass and must not be overwritten by an older one.
        // The save routine holds the same lock, so no save lands between look and replace.
        {
            QMutexLocker copies(&tableCopiesMutex());
            if (!fileExists(queued)) {
                if (const auto &hook = beforeReplaceHook())
                    hook(name);
                YDKFileReplacer::replace(read + name, bytes);
                YDKFileReplacer::replace(edit + name, bytes);
            }
        }
        if (upload(tableId, bytes) >= 0)
            QFile::remove(inFlight);
        else
            requeue(inFlight, queued);
    }
}

int YDKSynchronousExcelThread::uploadExcel(const QString &projectId, const QString &filePath)
{
    Q_UNUSED(projectId) // the service knows the table by its id alone
    QByteArray bytes;
    if (!readFileBytes(filePath, bytes)) {
        qWarning("Cannot read %s for upload", qUtf8Printable(filePath));
        return -1;
    }
    if (!isTableFileBytes(bytes)) {
        qCWarning(lcProject).noquote() << "Not uploading" << filePath << ": it does not decode as a table file";
        return -1;
    }
    return upload(extractFileNameNoExt(filePath), bytes);
}

int YDKSynchronousExcelThread::upload(const QString &tableId, const QByteArray &bytes)
{
    // Everything here belongs to the calling thread; the document-service client's manager
    // lives on the GUI thread and is not used.
    QNetworkAccessManager manager;
    const QNetworkRequest request = saveTableRequest(tableId, m_aes);
    QNetworkReply *reply = manager.post(request, bytes);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::errorOccurred, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
    timeout.start(networkTimeouts().fileTransferMs);
    QTimer stopPoll;
    connect(&stopPoll, &QTimer::timeout, reply, [this, reply] {
        if (m_stopping)
            reply->abort();
    });
    stopPoll.start(kStopPollMs);
    if (!reply->isFinished())
        loop.exec();
    timeout.stop();
    stopPoll.stop();

    const QNetworkReply::NetworkError error = reply->error();
    const QByteArray body = error == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    disconnect(reply, nullptr, &loop, nullptr);
    if (!reply->isFinished() && error == QNetworkReply::NoError)
        reply->abort();
    delete reply;

    if (error != QNetworkReply::NoError) {
        qCDebug(lcProject).noquote() << "uploadExcel reply error::" << int(error);
        return -1;
    }
    // Only a confirmed reply takes the copy off the queue; anything else may mean the service
    // stored nothing.
    if (!YDKServiceReply::confirmed(body)) {
        qCDebug(lcProject).noquote() << "uploadExcel unconfirmed::" << QString::fromUtf8(body.left(200)).simplified();
        return -1;
    }
    return 1;
}
