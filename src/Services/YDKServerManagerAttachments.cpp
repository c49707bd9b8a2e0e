// The document service's operations on the attachments of a table.
#include "YDKServerManager.h"
#include "YDKServerManager_p.h"
#include "YDKServicesLog.h"

#include "YDKServiceName.h"
#include "YDKWebEncoding.h"

#include <QDebug>
#include <QJsonArray>

using namespace YDKServerManagerPrivate;

namespace {

// The attachment list sends names with "#", "&" and "%" escaped; "%25" comes back last so
// that an escaped "%" never forms a new escape.
QString attachmentName(QString name)
{
    name.replace(QLatin1String("%23"), QLatin1String("#"));
    name.replace(QLatin1String("%26"), QLatin1String("&"));
    name.replace(QLatin1String("%25"), QLatin1String("%"));
    return name;
}

// The file-name part of a name the service gave; empty when it does not pass the name rule, so
// that no name can reach outside the folder it is written to.
QString safeFileName(const QString &name)
{
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString last = name.mid(cut + 1);
    return YDKServiceName::isPlain(last) ? last : QString();
}

} // namespace

int YDKServerManager::downloadAcsoryIDs(
    const QString &tableId, const QString &random, QMultiMap<QString, QString> &attachments)
{
    Request request = get(kPathGetAttid, {encodeQueryValue(tableId), encodeQueryValue(random)});
    request.contentType = kOctetStream;
    const Reply reply = call(request, Body::EncipheredJson);
    if (!reply.reached()) {
        qCDebug(lcServices) << reply.networkError;
        return -1;
    }
    const QJsonArray data = reply.data();
    if (data.isEmpty())
        return -1;
    for (const QJsonValue &item : data) {
        const QJsonObject object = item.toObject();
        attachments.insert(text(object, "recordId"), attachmentName(text(object, "name")));
    }
    return 1;
}

QString YDKServerManager::uploadAcesoryFile(const QString &tableId, const QString &filePath, const QString &projId)
{
    const QString name = filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1);
    Request request
        = post(kPathUploadAttachment, {encodeQueryValue(tableId), encodeQueryValue(name), encodeQueryValue(projId)});
    if (!readUploadFile(filePath, &request.body))
        return QString();
    request.contentType = kOctetStream;
    request.fileTransfer = true;
    const Reply reply = call(request, Body::Json, "att file reply error::");
    if (!reply.confirmed())
        return QString();
    // Null means failure: an accepted upload without an id is an empty text.
    return QString(QLatin1String("") + text(reply.root, "id"));
}

int YDKServerManager::downloadAcsoryFile(const QString &attId, const QString &fileName, const QString &folder)
{
    m_localWriteFailure.clear();
    const QString name = safeFileName(fileName);
    if (name.isEmpty()) {
        qWarning("Refusing to write the attachment %s under the name \"%s\"", qUtf8Printable(attId),
            qUtf8Printable(fileName));
        return -1;
    }
    Request request = get(kPathDownloadAttachment, {encodeQueryValue(attId)});
    request.contentType = kOctetStream;
    request.fileTransfer = true;
    YDKAtomicFile::Writer file(folder + name);
    request.sink = &file;
    const Reply reply = call(request, Body::Bytes, "downloadAttid reply error::");
    if (!reply.reached() || file.size() == 0)
        return -1;
    return replaceDownloadedFile(folder + name, file);
}

int YDKServerManager::deleteAcsoryFile(const QString &attId)
{
    const Reply reply
        = call(post(kPathDeleteAttachment, {encodeQueryValue(attId)}), Body::Json, "att file reply error::");
    if (!reply.reached())
        return 0;
    return reply.confirmed() ? 1 : -1;
}
