// The document service's operations on the user's own folders of a project tree.
#include "YDKServerManager.h"
#include "YDKServerManager_p.h"
#include "YDKServicesLog.h"

#include "YDKWebEncoding.h"

#include <QDebug>
#include <QJsonArray>

using namespace YDKServerManagerPrivate;

namespace {

YDKDirectoryTreeNodeInfo folderFromJson(const QJsonObject &object)
{
    YDKDirectoryTreeNodeInfo info;
    info.treeId = text(object, "treeId");
    info.nodeName = text(object, "nodeName");
    info.parentId = text(object, "parentId");
    info.treeType = textToInt(object, "treeType");
    info.orderIndex = textToInt(object, "orderIndex");
    info.visible = !object.value(QLatin1String("isHide")).toBool();
    return info;
}

} // namespace

QString YDKServerManager::addTreeNode(const QString &name, const QString &parentId, const QString &projId, int type)
{
    const Request request = post(kPathAddTreeNode,
        {encodeQueryValue(name), encodeQueryValue(parentId), encodeQueryValue(projId), QString::number(type)});
    const Reply reply = call(request, Body::Json, "AddTreeNode Error::", "AddTreeNode::");
    if (!reply.reached())
        return QString();
    if (!reply.confirmed())
        return QStringLiteral("");
    return text(reply.root, "nodeid");
}

int YDKServerManager::editTreeNode(const QString &nodeId, QString name)
{
    const Request request = post(kPathEditTreeNode, {encodeQueryValue(name), encodeQueryValue(nodeId)});
    return call(request, Body::Json).confirmed() ? 1 : -1;
}

int YDKServerManager::delTreeNode(const QString &nodeId)
{
    return call(post(kPathDelTreeNode, {encodeQueryValue(nodeId)}), Body::Json).confirmed() ? 1 : -1;
}

int YDKServerManager::changeDiyParent(const QString &nodeId, const QString &parentId, int index)
{
    const Request request = post(
        kPathChangeTreeNodeParent, {encodeQueryValue(nodeId), encodeQueryValue(parentId), QString::number(index)});
    return call(request, Body::Json, "ChangeDiyParentNode::", "ChangeDiyParentNode::").confirmed() ? 1 : -1;
}

QList<YDKDirectoryTreeNodeInfo> *YDKServerManager::getDiyTree(const QString &projId, int random)
{
    Q_UNUSED(random) // the path carries its own fixed value
    Request request = get(kPathGetDiyTree, {encodeQueryValue(projId)});
    request.contentType.clear();
    const Reply reply = call(request, Body::EncipheredJson, "GetDiyTree Reply Error::", "GetDiyTree::");
    if (!reply.reached())
        return nullptr;
    qCDebug(lcServices).noquote() << "oParserError::" << int(reply.parseError.error);
    return readList(reply.data(), folderFromJson);
}
