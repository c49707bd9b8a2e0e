// The project the workspace tests work in: a scratch program folder (and temporary folder, so
// the control's save files are the test's own) and the project "p1" of user "u1", known to a
// document store that answers the double.
#pragma once

#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKProject.h"
#include "YDKProjectData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>
#include <memory>

struct WorkspaceFixture
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<DocumentStore> store;
    std::unique_ptr<YDKProject> project;

    // fill adds to the store before it is installed. false when the folders cannot be made.
    bool setUp(ServiceDouble &service, const std::function<void(DocumentStore &)> &fill = {})
    {
        qputenv(
            serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.document().baseUrl().toLatin1());
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid() || !QDir(dir->path()).mkpath(QStringLiteral("tmp")))
            return false;
        qputenv("TMPDIR", QFile::encodeName(dir->path() + QStringLiteral("/tmp")));
        platform::setProgramFolderOverride(dir->path());
        // What the last test's program sent and the double has not read yet is answered from
        // that test's store, not from this one's.
        service.serveArrived();
        store = std::make_unique<DocumentStore>();
        DocumentStore::Project p;
        p.id = QStringLiteral("p1");
        p.userId = QStringLiteral("u1");
        p.name = QStringLiteral("P");
        store->addProject(p);
        if (fill)
            fill(*store);
        store->install(service.document());
        service.document().clearCalls();
        YDKProjectInfo info;
        info.userId = QStringLiteral("u1");
        info.proId = QStringLiteral("p1");
        project = std::make_unique<YDKProject>(info);
        // As an opening loads them: details without the project's name are refused by the service.
        YDKProjectDetails details;
        details.proId = info.proId;
        details.projectName = p.name;
        project->projectData()->setProjectDetails(details);
        return true;
    }

    // A folder or template node below parent (top-level in tree when null), entered into
    // items under its id. order -1 numbers it after its siblings.
    static QTreeWidgetItem *addNode(QTreeWidget *tree, QHash<QString, QTreeWidgetItem *> &items,
        QTreeWidgetItem *parent, const QString &id, const QString &name, const QString &templateId, const QString &tag,
        int treeType, int order = -1)
    {
        auto *item = new QTreeWidgetItem(QStringList {name});
        item->setData(0, NodeIdRole, id);
        item->setData(0, NodeNameRole, name);
        item->setData(0, TemplateIdRole, templateId);
        item->setData(0, SearchTagRole, tag);
        item->setData(0, TreeTypeRole, treeType);
        item->setData(0, IsTableRole, false);
        item->setData(0, ParentIdRole, parent ? parent->data(0, NodeIdRole) : QVariant(QStringLiteral("0")));
        item->setData(0, OrderIndexRole, order >= 0 ? order : (parent ? parent->childCount() + 1 : 1));
        if (parent)
            parent->addChild(item);
        else
            tree->addTopLevelItem(item);
        items.insert(id, item);
        return item;
    }

    // A project table's item (IsTableRole, TableIdRole = id) below parent, entered into items.
    static QTreeWidgetItem *addTableNode(QTreeWidget *tree, QHash<QString, QTreeWidgetItem *> &items,
        QTreeWidgetItem *parent, const QString &id, const QString &name, const QString &templateId, int order = -1)
    {
        QTreeWidgetItem *item = addNode(tree, items, parent, id, name, templateId, QString(), 1, order);
        item->setData(0, IsTableRole, true);
        item->setData(0, TableIdRole, id);
        return item;
    }

    // How many requests the double received on paths ending with pathEnd.
    static int callsTo(ServiceDouble &service, const QString &pathEnd)
    {
        int n = 0;
        for (const DocumentCall &call : service.document().calls()) {
            if (call.request.path.endsWith(pathEnd.toLatin1()))
                ++n;
        }
        return n;
    }

    void tearDown()
    {
        project.reset();
        platform::setProgramFolderOverride(QString());
        qunsetenv("TMPDIR");
    }
};
