#include "YDKContactMove.h"

#include "RVNBaseUtils.h"
#include "YDKAtomicFile.h"
#include "YDKConstants.h"
#include "YDKProjectLog.h"
#include "YDKServerManager.h"
#include "YDKServiceName.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>

namespace {

// One pending move: the old record's id, the new record's id once the service gave it, and the
// new record's texts (to recognise it when the stop came before its id arrived).
struct PendingMove
{
    QString oldId;
    QString newId;
    YDKContactInfo record;
};

const char *const kContactTexts[] = {"comType", "company", "contactName", "position", "phone", "QQ", "Mail", "memo"};

QString *contactText(YDKContactInfo &c, int index)
{
    QString *texts[] = {&c.comType, &c.company, &c.contactName, &c.position, &c.phone, &c.QQ, &c.Mail, &c.memo};
    return texts[index];
}

bool sameTexts(YDKContactInfo a, YDKContactInfo b)
{
    for (int i = 0; i < int(std::size(kContactTexts)); ++i) {
        if (*contactText(a, i) != *contactText(b, i))
            return false;
    }
    return true;
}

QList<PendingMove> readMoves(const QString &path)
{
    QList<PendingMove> moves;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return moves;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject object = value.toObject();
        PendingMove move;
        move.oldId = object.value(QLatin1String("oldId")).toString();
        move.newId = object.value(QLatin1String("newId")).toString();
        for (int i = 0; i < int(std::size(kContactTexts)); ++i)
            *contactText(move.record, i) = object.value(QLatin1String(kContactTexts[i])).toString();
        if (!move.oldId.isEmpty())
            moves.append(move);
    }
    return moves;
}

// An empty list removes the note.
bool writeMoves(const QString &path, const QList<PendingMove> &moves)
{
    if (moves.isEmpty())
        return QFile::remove(path) || !QFile::exists(path);
    if (!forceDirectories(path.left(path.lastIndexOf(QLatin1Char('/')) + 1)))
        return false;
    QJsonArray array;
    for (PendingMove move : moves) {
        QJsonObject object {{QStringLiteral("oldId"), move.oldId}, {QStringLiteral("newId"), move.newId}};
        for (int i = 0; i < int(std::size(kContactTexts)); ++i)
            object.insert(QLatin1String(kContactTexts[i]), *contactText(move.record, i));
        array.append(object);
    }
    return YDKAtomicFile::write(path, QJsonDocument(array).toJson(QJsonDocument::Compact))
        == YDKAtomicFile::Result::Written;
}

void forgetMove(const QString &path, const QString &oldId)
{
    QList<PendingMove> moves = readMoves(path);
    for (int i = moves.size() - 1; i >= 0; --i) {
        if (moves.at(i).oldId == oldId)
            moves.removeAt(i);
    }
    if (!writeMoves(path, moves))
        qCWarning(lcProject) << "cannot update the note of contact moves" << path;
}

// The old record is gone when the service deleted it now or said it was deleted before (state
// 300 on a reachable service shows in the list: it no longer lists the record).
bool deleteOld(const QString &projectId, const QString &oldId)
{
    YDKServerManager *server = YDKServerManager::instance();
    if (server->deleteContact(oldId) == 1)
        return true;
    const YDKContactListPtr contacts = server->getContactList(projectId);
    if (!contacts)
        return false;
    for (const YDKContactInfo *c : *contacts) {
        if (c->cantactId == oldId)
            return false;
    }
    return true;
}

} // namespace

QString YDKContactMove::notePath(const QString &projectId)
{
    if (!YDKServiceName::accept(projectId, "YDKContactMove"))
        return QString();
    return exePath() + kProjectsFolder + QStringLiteral("/.contacts/") + projectId + QStringLiteral(".json");
}

YDKContactMove::Outcome YDKContactMove::move(const YDKContactInfo &contact)
{
    const QString path = notePath(contact.proId);
    finishPending(contact.proId);
    PendingMove pending;
    pending.oldId = contact.cantactId;
    pending.record = contact;
    QList<PendingMove> moves = readMoves(path);
    moves.append(pending);
    if (path.isEmpty() || pending.oldId.isEmpty() || !writeMoves(path, moves))
        return Outcome::NotStarted;

    YDKContactInfo record = contact;
    record.cantactId.clear();
    const QString newId = YDKServerManager::instance()->addContact(record);
    if (newId.isNull()) {
        // The service could not be reached: whether the record arrived is for the next opening.
        return Outcome::Pending;
    }
    if (newId.isEmpty()) {
        forgetMove(path, pending.oldId);
        return Outcome::Kept;
    }
    moves.last().newId = newId;
    writeMoves(path, moves);
    if (!deleteOld(contact.proId, pending.oldId))
        return Outcome::Pending;
    forgetMove(path, pending.oldId);
    return Outcome::Moved;
}

bool YDKContactMove::finishPending(const QString &projectId)
{
    const QString path = notePath(projectId);
    const QList<PendingMove> moves = readMoves(path);
    if (moves.isEmpty())
        return true;
    YDKServerManager *server = YDKServerManager::instance();
    const YDKContactListPtr contacts = server->getContactList(projectId);
    QList<PendingMove> left;
    for (const PendingMove &move : moves) {
        QString newId = move.newId;
        if (newId.isEmpty() && contacts) {
            for (const YDKContactInfo *c : *contacts) {
                if (c->cantactId != move.oldId && sameTexts(*c, move.record))
                    newId = c->cantactId;
            }
        }
        if (newId.isEmpty() && !contacts) {
            left.append(move); // the list could not be read: nothing can be told yet
            continue;
        }
        // The new record never arrived: the contact stays under its old role.
        if (newId.isEmpty())
            continue;
        if (!deleteOld(projectId, move.oldId))
            left.append(move);
    }
    if (!writeMoves(path, left))
        qCWarning(lcProject) << "cannot update the note of contact moves" << path;
    return left.isEmpty();
}
