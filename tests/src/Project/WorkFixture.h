// What the works tests share: a stand-in for the project workspace's topic handlers that
// logs every message and answers table creation with new ids, and a small open project with
// a template tree, project-tree items and the two standard forms.
#pragma once

#include "LumoObserver.h"
#include "ProjTreeRole.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectRecords.h"

#include <QObject>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QVariantList>

#include <memory>

class FakeWorkspace : public QObject
{
    Q_OBJECT

public:
    FakeWorkspace()
    {
        subscribeTopic("ProjWorkEdit/newExcel", this, SLOT(newExcel(QVariantList)));
        subscribeTopic("ProjWorkEdit/delWork", this, SLOT(delWork(QVariantList)));
        subscribeTopic("ProjWorkEdit/closeBeforeTable", this, SLOT(closeBeforeTable(QVariantList)));
        subscribeTopic("projWorkEdit/updateConSite", this, SLOT(updateConSite(QVariantList)));
    }

    // One line per message: "newExcel name|main|a,b|open", "delWork id", "close id", "conSite id|pos".
    QStringList log;
    int made = 0;

public slots:
    void newExcel(const QVariantList &v)
    {
        const QString name = v.value(0).toString();
        const QString mainId = v.value(1).toString();
        const QStringList others = v.value(2).toStringList();
        log << QStringLiteral("newExcel %1|%2|%3|%4")
                   .arg(name, mainId, others.join(QLatin1Char(',')), v.value(3).toBool() ? "open" : "closed");
        if (name.isEmpty() || mainId.isEmpty())
            return;
        QStringList ids;
        for (int i = 0; i <= others.size(); ++i)
            ids << QStringLiteral("n%1").arg(++made);
        publishTopicValue("ProjExcel/NewTableID", ids.join(QLatin1Char(',')));
    }
    void delWork(const QVariantList &v) { log << QStringLiteral("delWork ") + v.value(0).toString(); }
    void closeBeforeTable(const QVariantList &v) { log << QStringLiteral("close ") + v.value(0).toString(); }
    void updateConSite(const QVariantList &v)
    {
        log << QStringLiteral("conSite %1|%2").arg(v.value(0).toString(), v.value(1).toString());
    }
};

// Template ids of the fixture: two sub-item templates in the national inspection-batch
// folder, one elsewhere, and the two standard forms.
struct WorkProject
{
    std::unique_ptr<YDKProject> project;
    YDKProjectTreeItems items;
    std::vector<std::unique_ptr<QTreeWidgetItem>> owned;

    QTreeWidgetItem *addItem(const QString &name, const QString &templateId, const QString &tableId = QString(),
        QTreeWidgetItem *parent = nullptr, const QString &tag = QString())
    {
        auto *item = new QTreeWidgetItem;
        item->setText(0, name);
        item->setData(0, NodeNameRole, name);
        item->setData(0, TemplateIdRole, templateId);
        item->setData(0, TableIdRole, tableId);
        item->setData(0, TableNameRole, name);
        item->setData(0, IsTableRole, !tableId.isEmpty());
        item->setData(0, TreeTypeRole, 0);
        item->setData(0, SearchTagRole, tag);
        if (parent)
            parent->addChild(item);
        else
            owned.emplace_back(item);
        items.insert(tableId.isEmpty() ? QStringLiteral("node-") + templateId + name : tableId, item);
        return item;
    }
};

inline YDKDirectoryTreeNodeInfo nodeInfo(
    const QString &id, const QString &parent, const QString &name, const QString &modelId = QString(), int order = 0)
{
    YDKDirectoryTreeNodeInfo info;
    info.treeId = id;
    info.parentId = parent;
    info.nodeName = name;
    info.modelId = modelId;
    info.orderIndex = order;
    info.visible = true;
    return info;
}

// roots: the project's template roots; the directory tree adds its own top folder, named so
// that it counts as neither standard.
inline std::unique_ptr<WorkProject> makeWorkProject(
    const QStringList &roots, int location = 2, const QString &projectId = QStringLiteral("p1"))
{
    auto work = std::make_unique<WorkProject>();
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = projectId;
    info.location = location;
    for (const QString &name : roots) {
        YDKProjectRoot root;
        root.node_name = name;
        info.roots.append(root);
    }
    work->project = std::make_unique<YDKProject>(info);
    QList<YDKDirectoryTreeNodeInfo> nodes {
        nodeInfo("f1", "0", QStringLiteral("资料目录")),
        nodeInfo("f2", "f1", QStringLiteral("GB50300-2013 验收")),
        nodeInfo("f3", "f2", QStringLiteral("检验批质量验收记录")),
        nodeInfo("m1", "f3", QStringLiteral("钢筋安装检验批"), QStringLiteral("tplA"), 1),
        nodeInfo("m2", "f3", QStringLiteral("模板安装检验批"), QStringLiteral("tplB"), 2),
        nodeInfo("m3", "f3", QStringLiteral("钢筋加工检验批"), QStringLiteral("tplC"), 3),
        nodeInfo("m4", "f1", QStringLiteral("钢筋原材料"), QStringLiteral("tplD"), 4),
    };
    work->project->projectData()->buildDirectoryTree(nodes);

    // The workspace's project tree: template nodes with their tables, and the standard forms.
    QTreeWidgetItem *a = work->addItem(QStringLiteral("钢筋安装检验批"), QStringLiteral("tplA"));
    work->addItem(QStringLiteral("旧A"), QStringLiteral("tplA"), QStringLiteral("tA"), a);
    QTreeWidgetItem *b = work->addItem(QStringLiteral("模板安装检验批"), QStringLiteral("tplB"));
    work->addItem(QStringLiteral("旧B"), QStringLiteral("tplB"), QStringLiteral("tB"), b);
    QTreeWidgetItem *c = work->addItem(QStringLiteral("钢筋加工检验批"), QStringLiteral("tplC"));
    work->addItem(QStringLiteral("旧C"), QStringLiteral("tplC"), QStringLiteral("tC"), c);
    work->addItem(QStringLiteral("钢筋原材料"), QStringLiteral("tplD"));
    work->addItem(QStringLiteral("报验单"), QStringLiteral("formB"), QString(), nullptr, QStringLiteral("B"));
    work->addItem(QStringLiteral("隐蔽记录"), QStringLiteral("formH"), QString(), nullptr, QStringLiteral("C51Mating"));
    work->project->projectData()->setProjectTreeItems(&work->items);
    return work;
}
