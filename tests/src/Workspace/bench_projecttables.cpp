// Work over all tables of a project, against the service double. The fixture is a project tree
// with N closed lot tables, each ten sheets of 40 rows × 15 columns with texts, formats and
// merges, and a configuration with lot-summary, number and date records; one document is built
// with our control's document writer and written N times with the table file writer.
//
// Gathering case: a sub-item summary over N = 100, 250, 500 closed tables. Checks that the time
// per table at 500 stays within 1.25 × that at 100, that 500 tables take under 3 s, and that
// gathering (the summary less its build step, timed on its own with as many entries) costs
// under 1.5 × the bare decode of the same files (read the file, load the document, parse the
// configuration). Reports medians of five runs; exits with 1 when a check fails. Arguments
// "summary", "stamps", "renumber" run only the cases named.
//
// Stamp cases over the same tables, with the first one open as the current tab: a stamp laid
// over every sheet of every table, then every floating image removed again. Each must stay
// linear (1.25 × as above), take under 5 s for 500 tables and cost under 2 × the bare decode
// and encode of the same files (read the file, load the document, save it, write the file).
//
// Renumbering case over the same tables, all closed: every table of the lot template numbered
// from the first one on (type-0 numbering cell, template in the template folder), each counter
// sent to the double. Same three checks as the stamp cases.
#include "BenchTables.h"
#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "DocumentStore.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RibbonBar.h"
#include "ServiceDouble.h"
#include "WorkspaceFixture.h"
#include "WorkspaceTree.h"
#include "YDKCllConfig.h"
#include "YDKConstants.h"
#include "YDKExcelEdit.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKSaveTempFile.h"
#include "YDKTableFile.h"
#include "YDKUtils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString kLot = QStringLiteral("bench-lot");
const QString kSummaryTemplate = QStringLiteral("demo-tpl-03");

// One project with its tree: root / F (summary template) and root / 检验批 / 主体结构 / 钢筋 /
// a lot folder holding the N tables.
struct BenchProject
{
    ServiceDouble &service;
    WorkspaceFixture fixture;
    WorkspaceTree ws;
    std::unique_ptr<YDKProjWidgetExcel> excel;
    QTreeWidgetItem *lotFolder = nullptr;
    QStringList paths;

    explicit BenchProject(ServiceDouble &s)
        : service(s)
    {
    }
    ~BenchProject()
    {
        excel.reset();
        ws.tearDown();
        fixture.tearDown();
    }

    QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &id, const QString &name,
        const QString &templateId = QString(), const QString &tag = QString())
    {
        return ws.node(parent, id, name, templateId, tag);
    }

    bool setUp(int tables, const QByteArray &document, const QByteArray &config)
    {
        if (!fixture.setUp(service, [](DocumentStore &store) {
                store.setTemplateFile(kSummaryTemplate, WorkspaceTree::templateBytes(kSummaryTemplate));
            }))
            return false;
        ws.setUp(fixture.project.get());
        QTreeWidgetItem *root = node(nullptr, QStringLiteral("root"), QStringLiteral("施工资料"));
        node(root, QStringLiteral("f"), QStringLiteral("分项汇总"), kSummaryTemplate, QStringLiteral("F"));
        QTreeWidgetItem *gb = node(root, QStringLiteral("gb"), QStringLiteral("检验批质量验收记录"));
        QTreeWidgetItem *division = node(gb, QStringLiteral("div"), QStringLiteral("主体结构"));
        QTreeWidgetItem *sub = node(division, QStringLiteral("sub"), QStringLiteral("钢筋"));
        lotFolder = node(sub, QStringLiteral("lots"), QStringLiteral("钢筋安装检验批"), kLot);
        for (int i = 0; i < tables; ++i) {
            const QString id = QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
            const QString path = fixture.project->editPath() + id + QStringLiteral(".ydk");
            if (!writeTableFile(document, config, path))
                return false;
            QTreeWidgetItem *item = node(lotFolder, id, QStringLiteral("钢筋安装检验批") + id, kLot);
            item->setData(0, IsTableRole, true);
            item->setData(0, TableIdRole, id);
            paths.append(path);
        }
        excel = std::make_unique<YDKProjWidgetExcel>(
            fixture.project.get(), ws.tree.get(), ws.container.get(), &ws.page->treeItems(), nullptr, true, nullptr);
        return true;
    }
};

// Milliseconds of one sub-item summary over the project's tables; the new table's tab is closed
// afterwards so every run starts alike.
double summaryRun(BenchProject &p)
{
    YDKMessageBoxScript quiet;
    QElapsedTimer t;
    t.start();
    p.excel->summarizeInspectionLots(p.lotFolder);
    const double ms = t.nsecsElapsed() / 1e6;
    while (p.ws.container->getTabInfoList().size() > 0)
        p.ws.container->closeTab(0, false, false);
    return ms;
}

// Milliseconds of the summary's build step alone (create, open and fill the one new table with
// n entries): a cost that does not depend on reading tables, taken off for the gathering.
double buildRun(BenchProject &p, int n)
{
    YDKMessageBoxScript quiet;
    const QStringList lot {QStringLiteral("钢筋安装"), QStringLiteral("主体结构"), QStringLiteral("钢筋安装检验批"),
        QStringLiteral("12"), QStringLiteral("一层"), QStringLiteral("合格"), QStringLiteral("同意")};
    QList<QStringList> lots;
    for (int i = 0; i < n; ++i)
        lots.append(lot);
    QElapsedTimer t;
    t.start();
    p.excel->buildLotSummaryTable(QStringLiteral("build"), kSummaryTemplate, QStringLiteral("f"), QString(), lots);
    const double ms = t.nsecsElapsed() / 1e6;
    while (p.ws.container->getTabInfoList().size() > 0)
        p.ws.container->closeTab(0, false, false);
    return ms;
}

// Milliseconds of the bare decode of the same files.
double decodeRun(BenchProject &p)
{
    QElapsedTimer t;
    t.start();
    int sheets = 0;
    for (const QString &path : qAsConst(p.paths)) {
        QByteArray document, config;
        readTableFile(path, document, config);
        QAxWidget control;
        control.setControl(kCellControlClassId);
        control.dynamicCall("ReadFromBuffer(QVariant)", QVariant(document));
        YDKCllConfig parsed(p.fixture.project.get(), config, QString());
        sheets += parsed.jypSummaryCount();
        control.dynamicCall("CloseFile()");
    }
    const double ms = t.nsecsElapsed() / 1e6;
    return sheets == p.paths.size() ? ms : -1;
}

// Milliseconds of the bare decode and encode of the same files.
double decodeEncodeRun(BenchProject &p)
{
    QElapsedTimer t;
    t.start();
    bool ok = true;
    for (const QString &path : qAsConst(p.paths)) {
        QByteArray document, config;
        readTableFile(path, document, config);
        QAxWidget control;
        control.setControl(kCellControlClassId);
        ok = control.dynamicCall("ReadFromBuffer(QVariant)", QVariant(document)).toInt() > 0 && ok;
        QByteArray saved;
        {
            const YDKSaveTempFile temp(0);
            control.dynamicCall("SaveFile(QString, int)", temp.path(), 1);
            readFileBytes(temp.path(), saved);
            control.dynamicCall("CloseFile()");
        }
        ok = !saved.isEmpty() && writeTableFile(saved, config, path) && ok;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    return ok ? ms : -1;
}

// Checks one case's medians; prints and returns false on a failed check.
bool checkCase(const char *what, int n, double ms, double baseline, double &perTableAt100)
{
    bool ok = true;
    const double perTable = ms / n;
    std::printf("%s over %d closed tables: %.0f ms (%.2f ms per table); bare decode and encode %.0f ms; "
                "ratio %.2f\n",
        what, n, ms, perTable, baseline, ms / baseline);
    if (ms / baseline >= 2) {
        std::printf("FAIL: %s must cost under 2 x the bare decode and encode\n", what);
        ok = false;
    }
    if (n == 100)
        perTableAt100 = perTable;
    if (n == 500) {
        std::printf("%s, per table at 500 / per table at 100: %.2f\n", what, perTable / perTableAt100);
        if (perTable > 1.25 * perTableAt100) {
            std::printf("FAIL: the time per table must stay within 1.25 x that at 100\n");
            ok = false;
        }
        if (ms >= 5000) {
            std::printf("FAIL: 500 tables must take under 5 s\n");
            ok = false;
        }
    }
    return ok;
}

// The stamp and removal cases over the project's tables; false on a failed check.
bool stampCases(BenchProject &p, int n, const QString &picture, double &stampAt100, double &removeAt100)
{
    ribbon::RibbonBar ribbonBar;
    YDKExcelEdit edit(p.fixture.project.get(), &ribbonBar, p.ws.tree.get(), p.ws.container.get(), true, nullptr);
    if (p.ws.container->openTable(p.paths.first(), QStringLiteral("t0000")) < 0)
        return false;
    p.ws.container->setCurrentIndex(0);
    QVector<double> stamps, removals, baselines;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        edit.updateCurOrAllTable(false, picture, QPoint(100, 100), QPoint(160, 160));
        stamps.append(t.nsecsElapsed() / 1e6);
        t.restart();
        edit.delFloatImageInAllTable();
        removals.append(t.nsecsElapsed() / 1e6);
        baselines.append(decodeEncodeRun(p));
    }
    while (p.ws.container->getTabInfoList().size() > 0)
        p.ws.container->closeTab(0, false, false);
    const double baseline = median(baselines);
    if (baseline < 0)
        return false;
    const bool stampOk = checkCase("stamp all tables", n, median(stamps), baseline, stampAt100);
    const bool removeOk = checkCase("remove the stamps of all tables", n, median(removals), baseline, removeAt100);
    return stampOk && removeOk;
}

// The sub-item summary case; false on a failed check.
bool summaryCase(BenchProject &p, int n, double &perTableAt100)
{
    QVector<double> summaries, builds, decodes;
    for (int run = 0; run < 5; ++run) {
        summaries.append(summaryRun(p));
        builds.append(buildRun(p, n));
        decodes.append(decodeRun(p));
    }
    const double summary = median(summaries);
    const double build = median(builds);
    const double decode = median(decodes);
    if (decode < 0)
        return false;
    const double gathering = summary - build;
    const double perTable = summary / n;
    const double ratio = gathering / decode;
    std::printf("sub-item summary over %d closed tables: %.0f ms (%.2f ms per table), of which the build "
                "step %.0f ms; gathering %.0f ms; bare decode %.0f ms; gathering / decode %.2f, "
                "summary / decode %.2f\n",
        n, summary, perTable, build, gathering, decode, ratio, summary / decode);
    bool ok = true;
    if (ratio >= 1.5) {
        std::printf("FAIL: gathering must cost under 1.5 x the bare decode\n");
        ok = false;
    }
    if (n == 100)
        perTableAt100 = perTable;
    if (n == 500) {
        std::printf("per table at 500 / per table at 100: %.2f\n", perTable / perTableAt100);
        if (perTable > 1.25 * perTableAt100) {
            std::printf("FAIL: the time per table must stay within 1.25 x that at 100\n");
            ok = false;
        }
        if (summary >= 3000) {
            std::printf("FAIL: 500 tables must take under 3 s\n");
            ok = false;
        }
    }
    return ok;
}

// The renumbering case; false on a failed check. A renumbered table waits in the upload queue
// beside its Edit copy; the baseline looks each one up first, as opening the table would.
bool renumberCase(BenchProject &p, int n, const QByteArray &document, const QByteArray &config, double &at100)
{
    YDKProject *project = p.fixture.project.get();
    if (!writeTableFile(document, config, project->projectData()->templateFilePath(kLot)))
        return false;
    ribbon::RibbonBar ribbonBar;
    YDKExcelEdit edit(project, &ribbonBar, p.ws.tree.get(), p.ws.container.get(), true, nullptr);
    p.ws.tree->setCurrentItem(p.lotFolder->child(0));
    QVector<double> runs, baselines;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        edit.applyRenumber(1 + run, 2);
        runs.append(t.nsecsElapsed() / 1e6);
        for (int i = 0; i < n; ++i)
            YDKProjectManager::instance()->tableFilePath(
                project, p.lotFolder->child(i)->data(0, TableIdRole).toString());
        baselines.append(decodeEncodeRun(p));
    }
    if (p.lotFolder->child(n - 1)->data(0, TableCounterRole).toInt() != 5 + n - 1) {
        std::printf("FAIL: renumbering over %d tables did not number the last table\n", n);
        return false;
    }
    const double baseline = median(baselines);
    if (baseline < 0)
        return false;
    return checkCase("renumber all tables of one template", n, median(runs), baseline, at100);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Case names on the command line run only those cases; none runs them all.
    QStringList cases = app.arguments().mid(1);
    if (cases.isEmpty())
        cases = QStringList {QStringLiteral("summary"), QStringLiteral("stamps"), QStringLiteral("renumber")};
    CellControl::registerControl();
    ServiceDouble service;
    if (!service.start())
        return 2;
    const QByteArray document = lotDocument();
    const QByteArray config = lotConfig();

    QTemporaryDir pictures;
    const QString picture = pictures.path() + QStringLiteral("/seal.png");
    QImage seal(60, 60, QImage::Format_ARGB32);
    seal.fill(Qt::red);
    if (!seal.save(picture))
        return 2;

    bool ok = true;
    double summaryAt100 = 0, stampAt100 = 0, removeAt100 = 0, renumberAt100 = 0;
    for (int n : {100, 250, 500}) {
        BenchProject project(service);
        if (!project.setUp(n, document, config))
            return 2;
        if (cases.contains(QStringLiteral("summary")) && !summaryCase(project, n, summaryAt100))
            ok = false;
        if (cases.contains(QStringLiteral("stamps")) && !stampCases(project, n, picture, stampAt100, removeAt100))
            ok = false;
        if (cases.contains(QStringLiteral("renumber")) && !renumberCase(project, n, document, config, renumberAt100))
            ok = false;
    }
    return ok ? 0 : 1;
}
