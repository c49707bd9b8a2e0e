// The content search over a project of closed ten-sheet tables (the lot table of the workspace
// benchmarks), starting at the project tree's first item. Two cases at 250 and 500 tables: the
// only hit is in the last table in tree order (the search opens it in a tab), and no table
// holds the text (the search walks round and says so).
//
// Checks at 500 tables: each search under 2 s; each costs at most 1.5 × the bare decode of the
// same files timed in the same run (read the table file, load its document part into a control,
// no search); the time per table at 250 and at 500 within 20 % of each other. Reports the
// fastest of seven runs after one warm-up run; exits with 1 when a check fails.
#include "BenchTables.h"
#include "CellControl.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "WorkspaceFixture.h"
#include "YDKConstants.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

const QString kNeedle = QStringLiteral("唯一标记");

struct FindProject
{
    WorkspaceFixture fixture;
    std::unique_ptr<YDKProjWidget> page;
    QStringList paths;
    QString lastPath;

    ~FindProject()
    {
        {
            YDKMessageBoxScript quiet;
            page.reset();
        }
        fixture.tearDown();
    }

    // root / 检验批 / 钢筋 / n tables; the last one holds the needle.
    bool setUp(ServiceDouble &service, int tables)
    {
        if (!fixture.setUp(service))
            return false;
        page = std::make_unique<YDKProjWidget>(fixture.project.get());
        QTreeWidget *tree = page->projectTree();
        tree->clear();
        QTreeWidgetItem *root = WorkspaceFixture::addNode(tree, page->treeItems(), nullptr, QStringLiteral("root"),
            QStringLiteral("施工资料"), QString(), QString(), 1);
        QTreeWidgetItem *gb = WorkspaceFixture::addNode(tree, page->treeItems(), root, QStringLiteral("gb"),
            QStringLiteral("检验批质量验收记录"), QString(), QString(), 1);
        QTreeWidgetItem *folder = WorkspaceFixture::addNode(
            tree, page->treeItems(), gb, QStringLiteral("lots"), QStringLiteral("钢筋"), QString(), QString(), 1);
        const QByteArray config = lotConfig();
        const QByteArray plain = lotDocument();
        const QByteArray withHit = lotDocument(kNeedle + QStringLiteral("在此"));
        for (int i = 0; i < tables; ++i) {
            const QString id = QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
            const QString path = fixture.project->editPath() + id + QStringLiteral(".ydk");
            if (!writeTableFile(i == tables - 1 ? withHit : plain, config, path))
                return false;
            WorkspaceFixture::addTableNode(
                tree, page->treeItems(), folder, id, QStringLiteral("钢筋安装检验批") + id, QStringLiteral("lot"));
            paths.append(path);
        }
        lastPath = paths.last();
        return true;
    }

    // Milliseconds of one search from the tree's first item; true in found when it ended on
    // the last table's hit. The opened tab is closed afterwards so that every run starts alike.
    double search(const QString &text, bool *found)
    {
        YDKMessageBoxScript quiet;
        page->projectTree()->setCurrentItem(page->projectTree()->topLevelItem(0));
        QElapsedTimer t;
        t.start();
        page->searchContent(false, text);
        const double ms = t.nsecsElapsed() / 1e6;
        YDKExcelWidget *tabs = page->excelWidget();
        *found = tabs->getCurrentFilePath() == lastPath;
        while (tabs->getTabInfoList().size() > 0)
            tabs->closeTab(0, false, false);
        return ms;
    }

    double decode() const
    {
        QElapsedTimer t;
        t.start();
        for (const QString &path : paths) {
            QByteArray document, config;
            readTableFile(path, document, config);
            QAxWidget control;
            control.setControl(kCellControlClassId);
            control.dynamicCall("ReadFromBuffer(QVariant)", QVariant(document));
            control.dynamicCall("CloseFile()");
        }
        return t.nsecsElapsed() / 1e6;
    }
};

struct Figures
{
    double hit = 0, none = 0, decode = 0;
    bool found = true, notFound = true;
};

Figures measure(ServiceDouble &service, int tables)
{
    FindProject p;
    Figures f;
    if (!p.setUp(service, tables)) {
        f.found = false;
        return f;
    }
    QVector<double> hits, nones, decodes;
    // A first pass warms the file cache and the fonts; it is not counted.
    bool warm = false;
    p.search(kNeedle, &warm);
    p.decode();
    for (int run = 0; run < 7; ++run) {
        bool found = false;
        hits.append(p.search(kNeedle, &found));
        f.found = f.found && found;
        nones.append(p.search(QStringLiteral("没有的文字"), &found));
        f.notFound = f.notFound && !found;
        decodes.append(p.decode());
    }
    // The fastest run: the machine is shared, and the 250 and 500 projects are timed apart.
    f.hit = *std::min_element(hits.begin(), hits.end());
    f.none = *std::min_element(nones.begin(), nones.end());
    f.decode = *std::min_element(decodes.begin(), decodes.end());
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CellControl::registerControl();
    ServiceDouble service;
    if (!service.start())
        return 1;
    bool ok = true;
    const Figures small = measure(service, 250);
    const Figures large = measure(service, 500);
    if (!large.found || !large.notFound || !small.found || !small.notFound) {
        std::printf("FAIL: the searches did not end where expected\n");
        ok = false;
    }
    const struct
    {
        const char *what;
        double at250, at500;
    } cases[] = {{"hit in the last table", small.hit, large.hit}, {"no hit", small.none, large.none}};
    for (const auto &c : cases) {
        const double ratio = c.at500 / large.decode;
        const double perTable = c.at500 / 500, perTableAt250 = c.at250 / 250;
        std::printf("%s over 500 tables: %.0f ms (%.2f ms per table; %.2f at 250); bare decode %.0f ms; ratio %.2f\n",
            c.what, c.at500, perTable, perTableAt250, large.decode, ratio);
        if (c.at500 >= 2000) {
            std::printf("FAIL: a search over 500 tables must take under 2 s\n");
            ok = false;
        }
        if (ratio > 1.5) {
            std::printf("FAIL: a search must cost at most 1.5 x the bare decode\n");
            ok = false;
        }
        if (std::abs(perTable / perTableAt250 - 1.0) > 0.2) {
            std::printf("FAIL: the time per table at 250 and 500 must be within 20 %%\n");
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
