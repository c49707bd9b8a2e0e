// The project window's parts that the table page works on, for the workspace tests: the page
// with its node map, a project tree filled node by node, and the tab container; and the bytes of
// a demo template.
#pragma once

#include "ProjTreeRole.h"
#include "WorkspaceFixture.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"

#include <QFile>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <memory>

// A project page over the project whose tree starts empty; the texts of the message boxes shown
// from now on go to messages, each answered with OK.
inline std::unique_ptr<YDKProjWidget> pageWithEmptyTree(YDKProject *project, QStringList &messages)
{
    YDKMessageBox::setScriptHandler([&messages](YDKMessageBox &box) {
        messages << box.text();
        return 1024;
    });
    auto page = std::make_unique<YDKProjWidget>(project);
    page->projectTree()->clear();
    return page;
}

struct WorkspaceTree
{
    std::unique_ptr<YDKProjWidget> page;
    std::unique_ptr<QTreeWidget> tree;
    std::unique_ptr<YDKExcelWidget> container;

    void setUp(YDKProject *project)
    {
        page = std::make_unique<YDKProjWidget>(project);
        tree = std::make_unique<QTreeWidget>();
        container = std::make_unique<YDKExcelWidget>(project, page.get());
    }

    // Tabs still open are closed quietly.
    void tearDown()
    {
        {
            YDKMessageBoxScript quiet;
            container.reset();
        }
        tree.reset();
        page.reset();
    }

    // A folder or template item (not a table) below parent, or at the top, entered in the map.
    QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &id, const QString &name,
        const QString &templateId = QString(), const QString &tag = QString(), int treeType = 1)
    {
        return WorkspaceFixture::addNode(tree.get(), page->treeItems(), parent, id, name, templateId, tag, treeType);
    }

    // root / 检验批质量验收记录 (JYP_GB) / 主体结构 / (地基, 砌体, 混凝土结构) / lot template;
    // beside the national tree the record, request-form ("B") and log templates.
    struct DemoNodes
    {
        QTreeWidgetItem *root, *gb, *division, *subDivision, *lot, *record, *form, *log;
    };
    DemoNodes addDemoTree(const QString &lotId, const QString &recordId, const QString &formId, const QString &logId)
    {
        DemoNodes n;
        n.root = node(nullptr, QStringLiteral("n-root"), QStringLiteral("施工资料"));
        n.gb = node(
            n.root, QStringLiteral("n-gb"), QStringLiteral("检验批质量验收记录"), QString(), QStringLiteral("JYP_GB"));
        n.division = node(n.gb, QStringLiteral("n-div"), QStringLiteral("主体结构"));
        node(n.division, QStringLiteral("n-sub1"), QStringLiteral("地基"));
        node(n.division, QStringLiteral("n-sub2"), QStringLiteral("砌体"));
        n.subDivision = node(n.division, QStringLiteral("n-sub3"), QStringLiteral("混凝土结构"));
        n.lot = node(n.subDivision, QStringLiteral("n-lot"), QStringLiteral("钢筋安装检验批"), lotId);
        n.record = node(n.root, QStringLiteral("n-record"), QStringLiteral("原始记录"), recordId);
        n.form = node(n.root, QStringLiteral("n-form"), QStringLiteral("报验申请表"), formId, QStringLiteral("B"));
        n.log = node(n.root, QStringLiteral("n-log"), QStringLiteral("施工日志"), logId, QStringLiteral("xLogTable"));
        return n;
    }

    // The file of a template in tests/data/templates; empty when it cannot be read.
    static QByteArray templateBytes(const QString &id)
    {
        QFile file(QStringLiteral(YDK_TEMPLATE_DIR "/") + id + QStringLiteral(".ydk"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
