/*
 * Builds the open project's directory tree from flat lists and reads its division tree from a JSON
 * file. buildDirectoryTree() comes first, then attachUserNodes(), then attachTables(): the later
 * two look parents up in m_directoryNodes, which the earlier ones fill, and a table may lie in a
 * user folder. The tree below m_root owns the nodes; the hashes only point into it. The division
 * tree is independent of that and is loaded on request.
 */
#include "YDKProjectData.h"
#include "YDKServiceName.h"

#include "YDKMessageBox.h"

#include "RVNBaseUtils.h"
#include "YDKConstants.h"
#include "YDKDirectoryTreeNode.h"
#include "YDKImportMark.h"
#include "YDKServerManager.h"
#include "YDKServiceName.h"
#include "YDKUtils.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

YDKDirectoryTreeNode *newNode(const YDKDirectoryTreeNodeInfo &info)
{
    auto *node = new YDKDirectoryTreeNode;
    node->setInfo(info);
    return node;
}

// "", "0" and "00" name the root; "abc" does not.
bool isTopLevel(const QString &parentId)
{
    if (parentId.isEmpty())
        return true;
    bool ok = false;
    const int value = parentId.toInt(&ok);
    return ok && value == 0;
}

// Starts with "00" so that it sorts ahead of the divisions, whose keys start at "01".
const QString kDivisionRoot = QStringLiteral("00单位工程");

// The file's texts and numbers alike, as text: a number reads as an empty text.
int textAsInt(const QJsonObject &object, const char *key)
{
    // Gives 0 for a missing key too, so an entry without "flood_type" counts as a division.
    return object.value(QLatin1String(key)).toString().toInt();
}

// Ids come as numbers or as numeric texts.
qint64 idOf(const QJsonValue &value)
{
    return value.isDouble() ? qint64(value.toDouble()) : value.toString().toLongLong();
}

QString cleanName(const QJsonObject &object)
{
    return object.value(QLatin1String("jyp_name")).toString().trimmed().remove(QLatin1Char('\n'));
}

QString numbered(int position, const QString &name)
{
    // Pads to two digits, 3 giving "03" and 12 giving "12", so key order equals numeric order up
    // to 99.
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0')) + name;
}

} // namespace

YDKProjectData::YDKProjectData(const YDKProjectInfo &info)
    : m_info(info)
    , m_stateCopy(info.infoState)
{
}

YDKProjectData::~YDKProjectData()
{
    delete m_root;
}

void YDKProjectData::buildDirectoryTree(QList<YDKDirectoryTreeNodeInfo> &nodes)
{
    // The hashes point into the tree deleted here, so they are emptied along with it.
    delete m_root;
    m_directoryNodes.clear();
    m_tableNodes.clear();
    m_userFolders.clear();

    YDKDirectoryTreeNodeInfo rootInfo;
    rootInfo.nodeName = QStringLiteral("工程资料管理规程");
    rootInfo.iconPath = QStringLiteral(":/res/Icons/about.png");
    rootInfo.modelId = QStringLiteral("");
    rootInfo.visible = true;
    m_root = newNode(rootInfo);

    // Runs backwards so that removeAt(i) does not shift entries still to be visited; info refers
    // into the list, so the removal comes last.
    for (int i = nodes.size() - 1; i >= 0; --i) {
        const YDKDirectoryTreeNodeInfo &info = nodes.at(i);
        if (!isTopLevel(info.parentId))
            continue;
        YDKDirectoryTreeNode *node = newNode(info);
        m_root->appendChild(node);
        m_directoryNodes.insert(info.treeId, node);
        YDKProjectRoot root;
        root.node_name = info.nodeName;
        // Keeps the low byte of orderIndex as one character: 65 gives "A", and so does 321, which
        // is 256 + 65.
        root.model_tree_id = QString(QChar(ushort(info.orderIndex & 0xff)));
        m_info.roots.append(root);
        nodes.removeAt(i);
    }

    // A child may come before its parent, so pass over the list until a pass places nothing:
    // what is left then has no parent in the tree and never will.
    bool placed = true;
    // Example: with A placed and the list C (under B), B (under A), the first pass skips C and
    // places B, and the second places C.
    while (placed && !nodes.isEmpty()) {
        placed = false;
        for (int i = 0; i < nodes.size();) {
            YDKDirectoryTreeNode *parent = m_directoryNodes.value(nodes.at(i).parentId);
            if (!parent) {
                ++i;
                continue;
            }
            YDKDirectoryTreeNode *node = newNode(nodes.at(i));
            parent->appendChild(node);
            m_directoryNodes.insert(node->info().treeId, node);
            nodes.removeAt(i);
            placed = true;
        }
    }
    m_root->sortChildren();
}

// Needs the tree from buildDirectoryTree(), as without it no parent is found and the list stays
// full. The result is 1 even when entries are left over; those remain in the list.
int YDKProjectData::attachUserNodes(QList<YDKDirectoryTreeNodeInfo> *nodes)
{
    m_userFolders.clear();
    if (!nodes)
        return -1;
    bool placed = true;
    while (placed && !nodes->isEmpty()) {
        placed = false;
        for (int i = 0; i < nodes->size();) {
            YDKDirectoryTreeNode *parent = m_directoryNodes.value(nodes->at(i).parentId);
            if (!parent) {
                ++i;
                continue;
            }
            YDKDirectoryTreeNodeInfo info = nodes->at(i);
            // Parents are placed before their children, so the standard folder's modelId passes
            // down through nested user folders.
            info.modelId = parent->info().modelId;
            YDKDirectoryTreeNode *node = newNode(info);
            parent->appendChild(node);
            m_directoryNodes.insert(info.treeId, node);
            // Entered in both hashes: the first lets further folders and tables hang below it, the
            // second marks it as the user's own.
            m_userFolders.insert(info.treeId, node);
            nodes->removeAt(i);
            placed = true;
        }
    }
    if (m_root)
        m_root->sortChildren();
    return 1;
}

int YDKProjectData::attachTables(const QList<YDKDirectoryTreeNodeInfo> *tables)
{
    m_tableNodes.clear();
    if (!tables)
        return -1;
    for (const YDKDirectoryTreeNodeInfo &entry : *tables) {
        // The service keeps a deleted table in its list, marked (visible false): the user
        // deleted it, so it is no node of the project and never shows again.
        if (!entry.visible)
            continue;
        YDKDirectoryTreeNode *parent = m_directoryNodes.value(entry.parentId);
        if (!parent)
            continue;
        YDKDirectoryTreeNodeInfo info = entry;
        info.notImported = !YDKImportMark::marks(info.modelId);
        // Tables go after the standard folders and earlier tables, before the trailing user folders.
        int position = 0;
        // Example: a standard folder, a table and two user folders give i = 1 and position 2; with
        // no children, or user folders alone, position stays 0.
        for (int i = parent->childCount() - 1; i >= 0; --i) {
            if (parent->child(i)->info().treeType != 3) {
                position = i + 1;
                break;
            }
        }
        YDKDirectoryTreeNode *node = newNode(info);
        parent->insertChild(position, node);
        // Tables enter m_tableNodes alone, so a table is not found as the parent of another entry.
        m_tableNodes.insert(info.treeId, node);
    }
    return 1;
}

QString YDKProjectData::divisionTreeFilePath() const
{
    return exePath() + kProjectsFolder + QLatin1Char('/') + m_info.userId + QLatin1Char('/') + m_info.proId
        + QLatin1Char('/') + kEditFolder + QLatin1Char('/') + kDivisionTreeFilePattern.arg(regionName(m_info.location))
        + QLatin1String(".txt");
}

YDKDivisionTree YDKProjectData::divisionTree()
{
    // Size 0 means nothing was loaded, size 1 the root entry alone; both go to the file again.
    if (m_divisionTree.size() > 1)
        return m_divisionTree;
    const QString path = divisionTreeFilePath();
    if (!fileExists(path) && !YDKServerManager::instance()->downloadDivisionTree(path, 0, m_info.location)) {
        YDKMessageBox::showInfo(kTextDownloadFailed, QApplication::activeWindow());
        return m_divisionTree;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray json = file.readAll();
        if (!json.isEmpty())
            m_divisionTree = parseDivisionTree(json);
    }
    return m_divisionTree;
}

// Takes entries with flood_type 0 as divisions and those with 1 as sub-divisions, matched to a
// division by jyp_pid. The position in id order makes the number: divisions 7 "A" and 3 "B" become
// "02A" and "01B", and sub-division numbers start again at "01" in each division. Of two divisions
// with the same id the later one counts.
YDKDivisionTree YDKProjectData::parseDivisionTree(const QByteArray &json)
{
    YDKDivisionTree tree;
    tree.insert(kDivisionRoot, QStringList {kDivisionRoot});
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(json, &error).object();
    if (error.error != QJsonParseError::NoError || textAsInt(root, "state") != 200)
        return tree;
    const QJsonArray data = root.value(QLatin1String("data")).toArray();

    QMap<qint64, QString> divisions; // ordered by id
    for (const QJsonValue &value : data) {
        const QJsonObject entry = value.toObject();
        if (textAsInt(entry, "flood_type") == 0)
            divisions.insert(idOf(entry.value(QLatin1String("id"))), cleanName(entry));
    }
    int n = 0;
    for (auto division = divisions.cbegin(); division != divisions.cend(); ++division) {
        QMap<qint64, QString> subDivisions;
        for (const QJsonValue &value : data) {
            const QJsonObject entry = value.toObject();
            if (textAsInt(entry, "flood_type") == 1 && idOf(entry.value(QLatin1String("jyp_pid"))) == division.key())
                subDivisions.insert(idOf(entry.value(QLatin1String("id"))), cleanName(entry));
        }
        QStringList labels;
        int m = 0;
        for (const QString &name : qAsConst(subDivisions))
            labels << numbered(++m, name);
        tree.insert(numbered(++n, division.value()), labels);
    }
    return tree;
}

QString YDKProjectData::templateFolderPath() const
{
    if (!YDKServiceName::isPlain(m_info.proId))
        return QString();
    return exePath() + kTemplateFolder + QLatin1Char('/') + m_info.proId + QLatin1Char('/');
}

QString YDKProjectData::templateFilePath(const QString &templateName) const
{
    const QString folder = templateFolderPath();
    if (folder.isEmpty() || !YDKServiceName::accept(templateName, "templateFilePath"))
        return QString();
    // Reached only when both names passed, so a refused name creates no folder.
    if (!directoryExists(folder))
        forceDirectories(folder);
    return folder + templateName + kTableFileExtension;
}
