#include "YDKPositionReplacement.h"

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

#include <algorithm>

namespace {

const char *const kPositionKinds[] = {"floor", "pipeline", "element"};
const QString kTargetNew = QStringLiteral("new");
const QString kTargetOld = QStringLiteral("old");
const QString kUnreachableText = QStringLiteral("上次的常用部位保存未完成，暂时无法连接服务，下次打开部位时将继续");

struct PositionNote
{
    YDKPositionReplacement::List oldList;
    YDKPositionReplacement::List newList;
    QString target; // the list the service is being brought to
};

QJsonArray positionsToJson(const YDKPositionReplacement::List &list)
{
    QJsonArray array;
    for (const auto &position : list)
        array.append(
            QJsonObject {{QStringLiteral("floor"), position.first}, {QStringLiteral("name"), position.second}});
    return array;
}

YDKPositionReplacement::List positionsFromJson(const QJsonValue &value, bool *ok)
{
    YDKPositionReplacement::List list;
    if (!value.isArray()) {
        *ok = false;
        return list;
    }
    for (const QJsonValue &entry : value.toArray()) {
        const QJsonObject object = entry.toObject();
        if (!object.value(QLatin1String("floor")).isString() || !object.value(QLatin1String("name")).isString()) {
            *ok = false;
            return list;
        }
        list.append({object.value(QLatin1String("floor")).toString(), object.value(QLatin1String("name")).toString()});
    }
    return list;
}

bool writeNote(const QString &path, const PositionNote &note)
{
    if (path.isEmpty() || !forceDirectories(path.left(path.lastIndexOf(QLatin1Char('/')) + 1)))
        return false;
    const QJsonObject object {{QStringLiteral("target"), note.target},
        {QStringLiteral("old"), positionsToJson(note.oldList)}, {QStringLiteral("new"), positionsToJson(note.newList)}};
    return YDKAtomicFile::write(path, QJsonDocument(object).toJson(QJsonDocument::Compact))
        == YDKAtomicFile::Result::Written;
}

// false when there is no note or it cannot be read.
bool readNote(const QString &path, PositionNote *note)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    bool ok = true;
    note->oldList = positionsFromJson(object.value(QLatin1String("old")), &ok);
    note->newList = positionsFromJson(object.value(QLatin1String("new")), &ok);
    note->target = object.value(QLatin1String("target")).toString();
    return ok && (note->target == kTargetNew || note->target == kTargetOld);
}

bool removeNote(const QString &path)
{
    if (QFile::remove(path) || !QFile::exists(path))
        return true;
    qCWarning(lcProject) << "cannot remove the note of a finished position replacement" << path;
    return false;
}

// The project's positions in the order the service lists them; false when a kind could not be
// read (an empty list and a failed read look alike otherwise).
bool readPositions(const QString &projectId, YDKPositionReplacement::List *list)
{
    for (const char *kind : kPositionKinds) {
        bool loaded = false;
        const QString kindText = QLatin1String(kind);
        const auto positions = YDKServerManager::instance()->getPosition(projectId, kindText, &loaded);
        if (!loaded)
            return false;
        // The multi-map yields a kind's names last inserted first.
        QStringList names = positions->values(kindText);
        std::reverse(names.begin(), names.end());
        for (const QString &name : qAsConst(names))
            list->append({kindText, name});
    }
    return true;
}

// The list as the service reads it back: kind by kind, each kind in the order it was created.
YDKPositionReplacement::List readBackOrder(const YDKPositionReplacement::List &sent)
{
    YDKPositionReplacement::List list;
    for (const char *kind : kPositionKinds) {
        for (const auto &position : sent) {
            if (position.first == QLatin1String(kind))
                list.append(position);
        }
    }
    return list;
}

// Whether the service holds what a sending of list could have left: its first k positions for
// some k, the empty list (just deleted) and the whole list included.
bool leftBySending(const YDKPositionReplacement::List &current, const YDKPositionReplacement::List &list)
{
    for (int k = current.size(); k <= list.size(); ++k) {
        if (readBackOrder(list.mid(0, k)) == current)
            return true;
    }
    return false;
}

// Whether the service still holds what this note's replacement left there: the old list (the
// stop came before the delete), or part of the list it was sending. The old list is sent only
// after the new one failed, so part of the new one may stay while the note says "old". Anything
// else was saved by someone else meanwhile (another computer), and finishing the note would
// throw that newer list away. A list emptied elsewhere looks like a stop right after the delete
// and is finished.
bool stillOurs(const PositionNote &note, const YDKPositionReplacement::List &current)
{
    return current == readBackOrder(note.oldList) || leftBySending(current, note.newList)
        || (note.target == kTargetOld && leftBySending(current, note.oldList));
}

enum class Sent { All, DeleteRefused, Refused, Unreachable };

// Deletes the project's positions and creates the list's; stops at the first create that does
// not go through (refused names it).
Sent sendPositions(const QString &projectId, const YDKPositionReplacement::List &list, QString *refused)
{
    YDKServerManager *server = YDKServerManager::instance();
    // 0 is also the answer when the project had nothing to delete.
    if (server->deleteAllPositions(projectId) < 0)
        return Sent::DeleteRefused;
    for (const auto &position : list) {
        // Members in the order floor, isParent, name; a quote or backslash in a name is
        // escaped so that the text stays JSON.
        const QJsonObject object {{QStringLiteral("floor"), position.first},
            {QStringLiteral("isParent"), QStringLiteral("false")}, {QStringLiteral("name"), position.second}};
        const QString id = server->createPositions(
            projectId, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        if (id.isNull())
            return Sent::Unreachable;
        if (id.isEmpty()) {
            *refused = position.second;
            return Sent::Refused;
        }
    }
    return Sent::All;
}

// Brings the service back to the note's old list.
YDKPositionReplacement::Result restoreOld(
    const QString &projectId, const QString &path, PositionNote note, const QString &why)
{
    using Outcome = YDKPositionReplacement::Outcome;
    note.target = kTargetOld;
    if (!writeNote(path, note))
        qCWarning(lcProject) << "cannot mark the position note for restoring" << path;
    QString refused;
    if (sendPositions(projectId, note.oldList, &refused) == Sent::All) {
        removeNote(path);
        return {Outcome::Restored, why + QStringLiteral("，已恢复原有部位，请检查后重试")};
    }
    qCWarning(lcProject) << "the old positions could not be restored yet; the note stays" << path;
    return {Outcome::Pending, why + QStringLiteral("，原有部位暂未能恢复，下次打开部位时将继续恢复")};
}

QString refusalText(Sent sent, const QString &refused)
{
    if (sent == Sent::Refused)
        return QStringLiteral("部位“%1”未能保存").arg(refused);
    return QStringLiteral("常用部位保存失败，无法连接服务");
}

} // namespace

QString YDKPositionReplacement::notePath(const QString &projectId)
{
    if (!YDKServiceName::accept(projectId, "YDKPositionReplacement"))
        return QString();
    return exePath() + kProjectsFolder + QStringLiteral("/.positions/") + projectId + QStringLiteral(".json");
}

YDKPositionReplacement::Result YDKPositionReplacement::replace(const QString &projectId, const List &list)
{
    const QString path = notePath(projectId);
    if (path.isEmpty())
        return {Outcome::Unchanged, QStringLiteral("常用部位保存失败，工程标识无效")};
    const Result earlier = finishPending(projectId);
    if (earlier.outcome == Outcome::Pending)
        return {Outcome::Unchanged, QStringLiteral("常用部位保存失败，上次未完成的保存仍无法完成，请稍后重试")};
    // A dropped earlier save is said once, with this save's own outcome.
    const QString dropped = earlier.outcome == Outcome::Dropped ? earlier.message + QLatin1Char('\n') : QString();

    PositionNote note;
    note.target = kTargetNew;
    note.newList = list;
    if (!readPositions(projectId, &note.oldList))
        return {Outcome::Unchanged, dropped + QStringLiteral("常用部位保存失败，无法读取原有部位，请重试")};
    if (!writeNote(path, note))
        return {Outcome::Unchanged, dropped + QStringLiteral("常用部位保存失败，无法写入本机文件：%1").arg(path)};

    QString refused;
    const Sent sent = sendPositions(projectId, list, &refused);
    if (sent == Sent::All) {
        removeNote(path);
        return {Outcome::Replaced, dropped.trimmed()};
    }
    if (sent == Sent::DeleteRefused) {
        // The service kept its positions: nothing to finish.
        removeNote(path);
        return {Outcome::Unchanged, dropped + QStringLiteral("常用部位保存失败，原有部位未能清除，请重试")};
    }
    Result result = restoreOld(projectId, path, note, refusalText(sent, refused));
    result.message.prepend(dropped);
    return result;
}

YDKPositionReplacement::Result YDKPositionReplacement::finishPending(const QString &projectId)
{
    const QString path = notePath(projectId);
    if (path.isEmpty() || !QFile::exists(path))
        return {Outcome::Replaced, QString()};
    PositionNote note;
    if (!readNote(path, &note)) {
        // Notes are written in one step: this one is not ours to act on.
        qCWarning(lcProject) << "unreadable position note left as it is" << path;
        return {Outcome::Unchanged, QString()};
    }
    List current;
    if (!readPositions(projectId, &current))
        return {Outcome::Pending, kUnreachableText};
    if (!stillOurs(note, current)) {
        qCInfo(lcProject) << "the positions changed elsewhere since the unfinished save; its note is dropped" << path;
        removeNote(path);
        return {Outcome::Dropped,
            QStringLiteral("上次未完成的常用部位保存已放弃：其间常用部位已在别处修改，现保留修改后的部位")};
    }
    QString refused;
    if (note.target == kTargetNew) {
        const Sent sent = sendPositions(projectId, note.newList, &refused);
        if (sent == Sent::All) {
            removeNote(path);
            return {Outcome::Replaced, QString()};
        }
        if (sent == Sent::Unreachable)
            return {Outcome::Pending, kUnreachableText};
        if (sent != Sent::Refused)
            return {Outcome::Pending, QStringLiteral("上次的常用部位保存未完成，服务暂未接受，下次打开部位时将继续")};
        return restoreOld(projectId, path, note, QStringLiteral("上次保存的") + refusalText(sent, refused));
    }
    return restoreOld(projectId, path, note, QStringLiteral("上次的常用部位保存未能完成"));
}
