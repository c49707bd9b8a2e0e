// Opening a project from the main window against the in-process service double, up to the
// project window with its tree built: a project of 500 tables in 50 folders, and of 250 tables
// for the scaling. Run: build/bin/bench_open_project
#include "../../Widget/excelwidget/BenchTiming.h"
#include "../backstagepages/BackstageFixture.h"

#include "CellControl.h"
#include "ProcessStart.h"
#include "RibbonStyle.h"
#include "YDKMainWindow.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"

#include <QApplication>
#include <QTextStream>

namespace {

// Shared by the tree and the tables: benchProject makes folder ids ending in -f0 to -f49, and
// addTables takes its index modulo this count, so no table names a folder that isn't there.
const int kFolders = 50;

// Builds a two-level tree, one root with the folders below it. Each treeId starts with the
// project's id, so the two projects can sit in one store without sharing a node id.
DocumentStore::Project benchProject(const QString &id)
{
    DocumentStore::Project p = BackstageFixture::project(id, id);
    DocumentStore::Node root;
    root.treeId = id + QStringLiteral("-root");
    root.nodeName = QStringLiteral("施工资料");
    p.tree.append(root);
    for (int f = 0; f < kFolders; ++f) {
        DocumentStore::Node folder;
        folder.treeId = id + QStringLiteral("-f%1").arg(f);
        folder.nodeName = QStringLiteral("分项%1").arg(f);
        folder.parentId = root.treeId;
        folder.orderIndex = f + 1;
        p.tree.append(folder);
    }
    p.infos = {{QStringLiteral("projectName"), id}};
    return p;
}

// Spreads the tables round robin over the folders: 500 tables give 10 per folder, 250 give 5, so
// the two projects differ in table count but not in folder count.
void addTables(DocumentStore &store, const QString &projectId, int count)
{
    for (int i = 0; i < count; ++i) {
        DocumentStore::Table table;
        table.id = projectId + QStringLiteral("-t%1").arg(i);
        table.projectId = projectId;
        table.name = QStringLiteral("检验批记录(%1)").arg(i);
        table.templateId = QStringLiteral("tpl-%1").arg(i % 20);
        table.orderIndex = QString::number(i);
        // Must be spelled exactly as the folder's treeId in benchProject, since this string is the
        // only link between them. Table 57 goes to folder 57 % 50 = 7.
        table.parentId = projectId + QStringLiteral("-f%1").arg(i % kFolders);
        store.addTable(table);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(new ribbon::RibbonStyle);
    QTextStream out(stdout);
    BackstageFixture fixture;
    if (!fixture.start()) {
        out << "the service double did not start\n";
        return 1;
    }
    CellControl::registerControl();
    // Points the update service at the local machine, so the benchmark doesn't depend on an
    // outside server.
    qputenv("YDK_UPDATE_SERVICE_URL", "http://127.0.0.1:1/update/");
    // Reports success for a detached start without starting a process.
    platform::setDetachedStartHandler([](const QString &, const QStringList &) { return true; });
    fixture.reset({benchProject(QStringLiteral("p500")), benchProject(QStringLiteral("p250"))});
    addTables(*fixture.m_store, QStringLiteral("p500"), 500);
    addTables(*fixture.m_store, QStringLiteral("p250"), 250);

    YDKMessageBoxScript quiet;
    YDKMainWindow window;
    window.show();
    const YDKProjectInfoListPtr projects = YDKProjectManager::instance()->projectList();
    for (const int tables : {500, 250}) {
        YDKProjectInfo info;
        for (int i = 0; projects && i < projects->count(); ++i) {
            // Matches the ids given to benchProject above: 500 gives p500.
            if (projects->at(i)->proId == QStringLiteral("p%1").arg(tables))
                info = *projects->at(i);
        }
        int items = 0;
        // Only the opening is timed; each run closes the project again before the next.
        const Timing t = measure(
            [&] {
                // A fresh copy per run, so nothing the opening changes in it carries over to the
                // next.
                YDKProjectInfo copy = info;
                window.doOpenProject(copy, false);
            },
            9,
            [&] {
                // Counted before the close, which destroys the project window. 0 means that no
                // window was there.
                items = window.projWidget() ? window.projWidget()->treeItems().size() : 0;
                window.doCloseProject();
            });
        out << QStringLiteral("%1 tables in %2 folders (%3 tree items): best %4 ms, median %5 ms\n")
                   .arg(tables)
                   .arg(kFolders)
                   .arg(items)
                   .arg(t.best, 0, 'f', 1)
                   .arg(t.median, 0, 'f', 1);
        out.flush();
    }
    fixture.finish();
    BackstageFixture::finishAll();
    return 0;
}
