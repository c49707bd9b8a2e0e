// The table page and the project-information group over a real ribbon, a tab container with
// tables made by our control, and the service double: the actions they build, the enabling by
// tree and tabs, the print panels, the new-table dialog and table deletion.
#include "CellControl.h"
#include "CellView.h"
#include "CllTestTable.h"
#include "DocumentStore.h"
#include "FirstFrame.h"
#include "LumoObserver.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "ServiceDouble.h"
#include "WorkspaceFixture.h"
#include "WorkspaceRibbon.h"
#include "YDKConstants.h"
#include "YDKContactsDlg.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKNestPrintDlg.h"
#include "YDKNewTableFrm.h"
#include "YDKPaperWidget.h"
#include "YDKPrintDlg.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProjWidgetInfo.h"
#include "YDKProject.h"
#include "YDKProjectOverview.h"
#include "YDKTableFile.h"
#include "YDKTitleWidget.h"
#include "YDKUserSession.h"
#include "YDKWindowMakers.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

// What the ribbon objects call on the program's main window.
class FakeMainWindow : public QObject
{
    Q_OBJECT
public:
    int worksShown = 0;
signals:
    void showProjWnd();
public slots:
    void doShowProjWorkWnd() { ++worksShown; }
};

// A print window as the page sees one: the signals it connects and a cancel button.
class FakePanel : public QWidget
{
    Q_OBJECT
public:
    FakePanel()
    {
        auto *cancel = new QPushButton(this);
        cancel->setObjectName(QStringLiteral("CancelButton"));
    }
signals:
    void closeWidget();
    void updateDialogHeight(int, int);
};

// The modal frame that opened while fn ran: its class, title, size, position and content.
struct Modal
{
    bool seen = false;
    QString title;
    QString objectName;
    QSize size;
    QPoint pos;
    bool tool = false;
    QString content; // class name of the frame's first content widget of interest
};

const char *const kContentClasses[] = {"YDKPrintDlg", "YDKPrintPreviewDlg", "YDKNestPrintDlg", "YDKNewTableFrm",
    "YDKProjectOverview", "YDKContactsDlg", "FakePanel"};

// Runs fn; the first modal frame it opens is recorded and then closed (by inside when given).
// The frame is looked for until it shows: service calls before it run event loops of their own.
Modal runModal(const std::function<void()> &fn, const std::function<void(QWidget *)> &inside = {})
{
    Modal modal;
    withFirstFrame(fn, [&](YDKDialog *frame) {
        modal.seen = true;
        modal.title = frame->titleWidget()->titleLabel()->text().trimmed();
        modal.objectName = frame->objectName();
        modal.size = frame->size();
        modal.pos = frame->pos();
        modal.tool = frame->windowFlags().testFlag(Qt::Tool);
        for (const char *name : kContentClasses) {
            for (QWidget *w : frame->findChildren<QWidget *>()) {
                if (modal.content.isEmpty() && w->inherits(name))
                    modal.content = QLatin1String(name);
            }
        }
        if (inside)
            inside(frame);
        else
            frame->close();
    });
    return modal;
}

QStringList groupTexts(ribbon::RibbonGroup *group)
{
    QStringList texts;
    for (QObject *child : group->children()) {
        if (auto *a = qobject_cast<QAction *>(child))
            texts.append(a->isSeparator() ? QStringLiteral("|") : a->text());
    }
    return texts;
}

bool sameIcon(const QIcon &icon, const QString &file)
{
    return icon.pixmap(32).toImage() == QIcon(file).pixmap(32).toImage();
}

QTreeWidgetItem *makeItem(const QString &id, const QString &name, const QString &tag = QString(), int treeType = 1,
    const QString &templateId = QString(), bool table = false)
{
    auto *item = new QTreeWidgetItem(QStringList {name});
    item->setData(0, NodeIdRole, id);
    item->setData(0, NodeNameRole, name);
    item->setData(0, SearchTagRole, tag);
    item->setData(0, TreeTypeRole, treeType);
    item->setData(0, TemplateIdRole, templateId);
    item->setData(0, TableIdRole, table ? id : QString());
    item->setData(0, IsTableRole, table);
    return item;
}

} // namespace

class tst_ProjWidgetExcel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tablePage();
    void enablingFromTree_data();
    void enablingFromTree();
    void readOnlyAndRelabelBack();
    void quickPrint();
    void nestPrint();
    void preview_data();
    void preview();
    void realPrintWindows();
    void previewWhileTypingShowsTheValue();
    void nestPrintShowsTheTypedValue_data();
    void nestPrintShowsTheTypedValue();
    void nestPrintOfATableThatCannotBeSaved();
    void newTableDialog();
    void deletionQuestion_data();
    void deletionQuestion();
    void deletingAnImportedFile();
    void deletionRelations_data();
    void deletionRelations();
    void refusedDeletion();
    void deletionRemovesEverything();
    void busDeletion();
    void busCloseOnly();
    void busUnknownId();
    void projectInformation_data();
    void projectInformation();
    void projectInformationWindows();

private:
    void makeRibbon();
    YDKProjWidgetExcel *makeExcel(bool editable = true);
    QString writeTable(const QString &id, const QString &templateId = QStringLiteral("demo-tpl-05"));
    // Opens the table in a new tab and makes it current; relations as the tab should show them.
    QAxWidget *openCurrent(
        const QString &id, QStringList relations = {}, const QString &templateId = QStringLiteral("demo-tpl-05"));
    void editCell(QAxWidget *ocx, const QString &text);
    void addStoreTable(const QString &id, const QString &relations);
    // A tree item of a table in the project tree and the node map.
    QTreeWidgetItem *addTableItem(const QString &id, QTreeWidgetItem *parent = nullptr);
    QString edited(const QString &id) const { return m_project->editPath() + id + QStringLiteral(".ydk"); }
    QString cached(const QString &id) const { return m_project->cachePath() + id + QStringLiteral(".ydk"); }
    int callsTo(const QString &pathEnd) { return WorkspaceFixture::callsTo(m_double, pathEnd); }

    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    std::unique_ptr<DocumentStore> &m_store = m_fixture.store;
    std::unique_ptr<QTemporaryDir> &m_dir = m_fixture.dir;
    std::unique_ptr<YDKProject> &m_project = m_fixture.project;
    std::unique_ptr<ribbon::RibbonBar> m_ribbon;
    std::unique_ptr<YDKProjWidget> m_page;
    std::unique_ptr<QTreeWidget> m_tree;
    std::unique_ptr<YDKExcelWidget> m_container;
    std::unique_ptr<YDKProjWidgetExcel> m_excel;
    std::unique_ptr<FakeMainWindow> m_mainWindow;
    QStringList m_records;
    QList<QVariantList> m_printArgs;
};

void tst_ProjWidgetExcel::initTestCase()
{
    QVERIFY(m_double.start());
    CellControl::registerControl();
    qRegisterMetaType<QAxWidget *>();
    YDKEditRecords::setWriter([this](const QString &, const QString &function, const QString &sub) {
        m_records.append(sub.isEmpty() ? function : function + QLatin1Char('/') + sub);
    });
}

void tst_ProjWidgetExcel::init()
{
    QVERIFY(m_fixture.setUp(m_double));
    m_page = std::make_unique<YDKProjWidget>(m_project.get());
    // The fixture makes its own table page; the window's own would answer the bus as well.
    delete m_page->excelGroup();
    m_tree = std::make_unique<QTreeWidget>();
    m_container = std::make_unique<YDKExcelWidget>(m_project.get(), m_page.get());
    m_mainWindow = std::make_unique<FakeMainWindow>();
    YDKUserSession::current()->setMainWindow(m_mainWindow.get());

    // Print windows that tell what they were given.
    YDKProjWidgetExcel::PrintWindows windows;
    windows.print
        = [this](const QString &path, const QString &cache, QAxWidget *control, QStringList *links, YDKExcelWidget *) {
              m_printArgs.append({QStringLiteral("print"), path, cache, QVariant::fromValue(control), *links});
              delete links;
              return new FakePanel;
          };
    windows.preview = [this](const QString &path, const QString &cache, QAxWidget *control, QWidget *frame) {
        m_printArgs.append({QStringLiteral("preview"), path, cache, QVariant::fromValue(control),
            QVariant::fromValue<QObject *>(frame)});
        return new FakePanel;
    };
    windows.nestPrint = [this](YDKProject *project, QAxWidget *control, const QString &path) {
        m_printArgs.append({QStringLiteral("nest"), path, QVariant::fromValue(control), project == m_project.get()});
        return new FakePanel;
    };
    YDKProjWidgetExcel::setPrintWindows(windows);
}

void tst_ProjWidgetExcel::cleanup()
{
    // The workspace's order: ribbon pages first, then the tabs, then the ribbon objects.
    m_ribbon.reset();
    {
        YDKMessageBoxScript quiet;
        m_container.reset();
    }
    m_excel.reset();
    m_tree.reset();
    m_page.reset();
    m_mainWindow.reset();
    m_fixture.tearDown();
    m_records.clear();
    m_printArgs.clear();
}

void tst_ProjWidgetExcel::makeRibbon()
{
    m_ribbon = makeWorkspaceRibbon();
}

YDKProjWidgetExcel *tst_ProjWidgetExcel::makeExcel(bool editable)
{
    if (!m_ribbon)
        makeRibbon();
    m_excel = std::make_unique<YDKProjWidgetExcel>(
        m_project.get(), m_tree.get(), m_container.get(), &m_page->treeItems(), m_ribbon.get(), editable, nullptr);
    return m_excel.get();
}

QString tst_ProjWidgetExcel::writeTable(const QString &id, const QString &templateId)
{
    QByteArray document, config;
    readTableFile(kTemplates + QLatin1Char('/') + templateId + QStringLiteral(".ydk"), document, config);
    return writeTableFile(document, config, edited(id)) ? edited(id) : QString();
}

QAxWidget *tst_ProjWidgetExcel::openCurrent(const QString &id, QStringList relations, const QString &templateId)
{
    const int before = m_container->getTabInfoList().size();
    if (m_container->openTable(writeTable(id, templateId), id, relations.isEmpty() ? nullptr : &relations) < 0)
        return nullptr;
    m_container->setCurrentIndex(before);
    // Opening lists the table's attachments; the cases look only at what follows.
    m_double.document().clearCalls();
    return m_container->getCurrentOcx();
}

void tst_ProjWidgetExcel::editCell(QAxWidget *ocx, const QString &text)
{
    ocx->dynamicCall("SetCellString(int,int,int,QString)", 2, 2, 0, text);
    const int index = m_container->getTabInfoList().size() - 1;
    for (int i = 0; i <= index; ++i) {
        if (m_container->getTabInfoList().at(i).ocx == ocx)
            m_container->getTabInfoList()[i].modified = true;
    }
}

void tst_ProjWidgetExcel::addStoreTable(const QString &id, const QString &relations)
{
    DocumentStore::Table table;
    table.id = id;
    table.projectId = QStringLiteral("p1");
    table.name = id;
    table.file = "stored";
    table.userRelations = relations;
    m_store->addTable(table);
}

QTreeWidgetItem *tst_ProjWidgetExcel::addTableItem(const QString &id, QTreeWidgetItem *parent)
{
    QTreeWidgetItem *item = makeItem(id, id, QString(), 1, QStringLiteral("tpl-5"), true);
    if (parent)
        parent->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    m_page->treeItems().insert(id, item);
    return item;
}

void tst_ProjWidgetExcel::tablePage()
{
    YDKProjWidgetExcel *excel = makeExcel();
    ribbon::RibbonPage *page = m_ribbon->page(2);
    QCOMPARE(page->groupCount(), 2);
    ribbon::RibbonGroup *group = page->group(0);
    QCOMPARE(groupTexts(group),
        QStringList({QStringLiteral("快速打印"), QStringLiteral("打印预览"), QStringLiteral("套打"),
            QStringLiteral("|"), QStringLiteral("导入"), QStringLiteral("导出")}));
    QVERIFY(sameIcon(excel->importAction()->icon(), QStringLiteral(":/res/Images/export.png")));
    QVERIFY(sameIcon(excel->exportAction()->icon(), QStringLiteral(":/res/Images/import.png")));
    QVERIFY(!sameIcon(excel->importAction()->icon(), QStringLiteral(":/res/Images/import.png")));
    for (QAction *a : {excel->quickPrintAction(), excel->previewAction(), excel->nestPrintAction(),
             excel->importAction(), excel->exportAction()}) {
        auto *button = qobject_cast<QToolButton *>(group->widgetForAction(a));
        QVERIFY2(button, qPrintable(a->text()));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    QCOMPARE(qobject_cast<QToolButton *>(group->widgetForAction(excel->exportAction()))->popupMode(),
        QToolButton::InstantPopup);

    QMenu *menu = excel->exportMenu();
    QCOMPARE(menu->width(), 130);
    QCOMPARE(menu->minimumWidth(), 130);
    QCOMPARE(menu->actions().size(), 3);
    auto *caption = qobject_cast<QWidgetAction *>(menu->actions().at(0));
    QVERIFY(caption);
    auto *label = qobject_cast<QLabel *>(caption->defaultWidget());
    QCOMPARE(label->text(), QStringLiteral("导出格式"));
    QCOMPARE(label->height(), 24);
    QCOMPARE(menu->actions().at(1)->objectName(), QStringLiteral("excel"));
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Excel"));
    QCOMPARE(menu->actions().at(2)->objectName(), QStringLiteral("pdf"));
    QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("PDF"));

    QCOMPARE(groupTexts(page->group(1)), QStringList({QStringLiteral("分项汇总"), QStringLiteral("资料目录")}));

    // The start page's print group shows the same preview action and its own print action.
    ribbon::RibbonGroup *start = m_ribbon->page(0)->group(4);
    QCOMPARE(groupTexts(start), QStringList({QStringLiteral("打印")}));
    auto *previewButton = qobject_cast<QToolButton *>(start->widgetForAction(excel->previewAction()));
    QVERIFY(previewButton);
    QCOMPARE(previewButton->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(qobject_cast<QToolButton *>(start->widgetForAction(excel->startPrintAction()))->toolButtonStyle(),
        Qt::ToolButtonTextBesideIcon);

    for (QAction *a :
        {excel->quickPrintAction(), excel->previewAction(), excel->nestPrintAction(), excel->importAction(),
            excel->exportAction(), excel->summaryAction(), excel->catalogueAction(), excel->startPrintAction()})
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));

    QSignalSpy shown(m_mainWindow.get(), &FakeMainWindow::showProjWnd);
    bool accept = true;
    emit page->activating(accept);
    QCOMPARE(shown.count(), 1);

    // The workspace clears the groups first: the object then lets go of its actions.
    m_ribbon.reset();
    QVERIFY(!excel->quickPrintAction());
    excel->setPrintActionsEnabled(true);
    excel->onCurrentItemChanged(nullptr, nullptr);
}

void tst_ProjWidgetExcel::enablingFromTree_data()
{
    QTest::addColumn<QStringList>("chain"); // tag:treeType from the top down to the current item
    QTest::addColumn<bool>("withTemplate");
    QTest::addColumn<QString>("summaryText");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<bool>("catalogue");

    const QString sub = QStringLiteral("分项汇总"), div = QStringLiteral("分部汇总");
    QTest::newRow("F two levels up") << QStringList {"F:1", ":1", ":1"} << true << div << true << false;
    QTest::newRow("F two levels up past a user folder")
        << QStringList {"F:1", ":1", ":3", ":1"} << true << div << true << false;
    QTest::newRow("F three levels up counting a user folder")
        << QStringList {"F:1", ":3", ":1", ":1"} << true << div << true << false;
    QTest::newRow("F one level up") << QStringList {"F:1", ":1"} << true << div << false << false;
    QTest::newRow("G two levels up") << QStringList {"G:1", ":1", ":1"} << true << div << false << false;
    QTest::newRow("lot three under JYP_GB")
        << QStringList {"JYP_GB:1", ":1", ":1", ":1"} << true << sub << true << true;
    QTest::newRow("lot four under jyp_gb")
        << QStringList {"jyp_gb:1", ":1", ":1", ":1", ":1"} << true << sub << true << true;
    QTest::newRow("lot two under JYP_GB") << QStringList {"JYP_GB:1", ":1", ":1"} << true << sub << false << false;
    QTest::newRow("lot five under JYP_GB")
        << QStringList {"JYP_GB:1", ":1", ":1", ":1", ":1", ":1"} << true << sub << false << false;
    QTest::newRow("folder three under JYP_GB")
        << QStringList {"JYP_GB:1", ":1", ":1", ":1"} << false << sub << false << false;
    QTest::newRow("JYP_GB itself") << QStringList {"JYP_GB:1"} << true << sub << false << false;
    QTest::newRow("under YBGCYSJL") << QStringList {"YBGCYSJL:1", ":1"} << true << sub << false << true;
    QTest::newRow("under Jyp_Db") << QStringList {"Jyp_Db:1", ":1", ":1"} << false << sub << false << true;
    QTest::newRow("nothing special") << QStringList {":1", ":1"} << true << sub << false << false;
}

void tst_ProjWidgetExcel::enablingFromTree()
{
    QFETCH(QStringList, chain);
    QFETCH(bool, withTemplate);
    YDKProjWidgetExcel *excel = makeExcel();
    QTreeWidgetItem *parent = nullptr;
    QTreeWidgetItem *current = nullptr;
    for (int i = 0; i < chain.size(); ++i) {
        const QStringList parts = chain.at(i).split(QLatin1Char(':'));
        const bool last = i == chain.size() - 1;
        current = makeItem(QStringLiteral("n%1").arg(i), QStringLiteral("节点%1").arg(i), parts.at(0),
            parts.at(1).toInt(), last && withTemplate ? QStringLiteral("tpl") : QString());
        if (parent)
            parent->addChild(current);
        else
            m_tree->addTopLevelItem(current);
        parent = current;
    }
    m_tree->setCurrentItem(current);
    QTEST(excel->summaryAction()->text(), "summaryText");
    QTEST(excel->summaryAction()->isEnabled(), "summary");
    QTEST(excel->catalogueAction()->isEnabled(), "catalogue");
}

void tst_ProjWidgetExcel::readOnlyAndRelabelBack()
{
    // An F item relabels; moving on to a lot table gives the sub-item caption back.
    YDKProjWidgetExcel *excel = makeExcel();
    QTreeWidgetItem *f = makeItem(QStringLiteral("f"), QStringLiteral("F"), QStringLiteral("F"));
    QTreeWidgetItem *gb = makeItem(QStringLiteral("gb"), QStringLiteral("GB"), QStringLiteral("JYP_GB"));
    m_tree->addTopLevelItems({f, gb});
    QTreeWidgetItem *underF = makeItem(QStringLiteral("a"), QStringLiteral("a"));
    f->addChild(underF);
    underF->addChild(makeItem(QStringLiteral("b"), QStringLiteral("b"), QString(), 1, QStringLiteral("t")));
    QTreeWidgetItem *lot = gb;
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem *next = makeItem(
            QStringLiteral("l%1").arg(i), QStringLiteral("l"), QString(), 1, i == 2 ? QStringLiteral("t") : QString());
        lot->addChild(next);
        lot = next;
    }
    m_tree->setCurrentItem(underF->child(0));
    QCOMPARE(excel->summaryAction()->text(), QStringLiteral("分部汇总"));
    QVERIFY(excel->summaryAction()->isEnabled());
    m_tree->setCurrentItem(lot);
    QCOMPARE(excel->summaryAction()->text(), QStringLiteral("分项汇总"));
    QVERIFY(excel->summaryAction()->isEnabled());
    QVERIFY(excel->catalogueAction()->isEnabled());
    excel->onCurrentItemChanged(nullptr, lot);
    QVERIFY(!excel->summaryAction()->isEnabled());
    QVERIFY(!excel->catalogueAction()->isEnabled());

    // A read-only window enables neither, and its print actions stay off.
    m_ribbon.reset();
    m_excel.reset();
    excel = makeExcel(false);
    m_tree->setCurrentItem(nullptr);
    m_tree->setCurrentItem(lot);
    QVERIFY(!excel->summaryAction()->isEnabled());
    QVERIFY(!excel->catalogueAction()->isEnabled());
    excel->setPrintActionsEnabled(true);
    QVERIFY(!excel->quickPrintAction()->isEnabled());
    excel->setExportEnabled(true);
    QVERIFY(excel->exportAction()->isEnabled());
}

void tst_ProjWidgetExcel::quickPrint()
{
    YDKProjWidgetExcel *excel = makeExcel();
    excel->setPrintActionsEnabled(true);
    for (QAction *a :
        {excel->quickPrintAction(), excel->previewAction(), excel->startPrintAction(), excel->nestPrintAction()})
        QVERIFY(a->isEnabled());

    // No tab: the four print actions go off, nothing opens.
    Modal modal = runModal([&] { excel->startPrintAction()->trigger(); });
    QVERIFY(!modal.seen);
    QCOMPARE(m_records, QStringList {QStringLiteral("快速打印")});
    for (QAction *a :
        {excel->quickPrintAction(), excel->previewAction(), excel->startPrintAction(), excel->nestPrintAction()})
        QVERIFY(!a->isEnabled());

    QAxWidget *ocx = openCurrent(QStringLiteral("t1"), {QStringLiteral("t1"), QStringLiteral("t2")});
    QVERIFY(ocx);
    modal = runModal([&] { excel->printCurPage(); });
    QVERIFY(modal.seen);
    QCOMPARE(modal.title, QStringLiteral("打印设置"));
    QVERIFY(modal.tool);
    QCOMPARE(modal.content, QStringLiteral("FakePanel"));
    QCOMPARE(m_printArgs.size(), 1);
    const QVariantList args = m_printArgs.at(0);
    QCOMPARE(args.at(1).toString(), edited(QStringLiteral("t1")));
    QCOMPARE(args.at(2).toString(), m_project->cachePath());
    QCOMPARE(args.at(3).value<QAxWidget *>(), ocx);
    QCOMPARE(args.at(4).toStringList(), QStringList({edited(QStringLiteral("t1")), edited(QStringLiteral("t2"))}));

    // The panel's own close ends the frame.
    modal = runModal(
        [&] { excel->printCurPage(); }, [](QWidget *frame) { emit frame->findChild<FakePanel *>()->closeWidget(); });
    QVERIFY(modal.seen);

    // An imported file's preview tab prints nothing.
    m_container->getTabInfoList()[0].isAttachmentPreview = true;
    m_printArgs.clear();
    YDKMessageBoxScript script({1024, 1024});
    excel->printCurPage();
    excel->printPreview();
    QCOMPARE(script.texts(), QStringList({QStringLiteral("导入文件不能打印！"), QStringLiteral("导入文件不能打印！")}));
    QVERIFY(!script.shown().at(0).cancelVisible);
    QVERIFY(m_printArgs.isEmpty());
}

void tst_ProjWidgetExcel::nestPrint()
{
    YDKProjWidgetExcel *excel = makeExcel();
    excel->setPrintActionsEnabled(true);
    Modal modal = runModal([&] { excel->nestPrintAction()->trigger(); });
    QVERIFY(!modal.seen);
    QVERIFY(!excel->nestPrintAction()->isEnabled());
    QCOMPARE(m_records, QStringList {QStringLiteral("套打")});

    QAxWidget *ocx = openCurrent(QStringLiteral("t1"));
    QPointer<QWidget> frame;
    modal = runModal([&] { excel->doNestPrint(); },
        [&frame](QWidget *f) {
            frame = f;
            f->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        });
    QVERIFY(modal.seen);
    QCOMPARE(modal.title, QStringLiteral("套打"));
    QCOMPARE(modal.size, QSize(1020, 1000));
    const int desktop = QGuiApplication::primaryScreen()->virtualGeometry().width();
    QCOMPARE(modal.pos, QPoint(desktop - 1270, 10));
    QVERIFY(modal.tool);
    QVERIFY(!frame);
    QCOMPARE(m_printArgs.size(), 1);
    QCOMPARE(m_printArgs.at(0).at(1).toString(), edited(QStringLiteral("t1")));
    QCOMPARE(m_printArgs.at(0).at(2).value<QAxWidget *>(), ocx);
    QVERIFY(m_printArgs.at(0).at(3).toBool());
    QCOMPARE(m_records, QStringList({QStringLiteral("套打"), QStringLiteral("套打")}));
}

void tst_ProjWidgetExcel::preview_data()
{
    QTest::addColumn<int>("orient");
    QTest::addColumn<int>("width");
    QTest::newRow("portrait") << 0 << 900;
    QTest::newRow("landscape") << 1 << 1230;
}

void tst_ProjWidgetExcel::preview()
{
    QFETCH(int, orient);
    YDKProjWidgetExcel *excel = makeExcel();
    excel->setPrintActionsEnabled(true);
    Modal modal = runModal([&] { excel->printPreview(); });
    QVERIFY(!modal.seen);
    QVERIFY(!excel->previewAction()->isEnabled());

    QAxWidget *ocx = openCurrent(QStringLiteral("t1"));
    ocx->dynamicCall("PrintSetOrient(int)", orient);
    QVERIFY(!QApplication::activeWindow());
    modal = runModal([&] { excel->printPreview(); });
    QVERIFY(modal.seen);
    QCOMPARE(modal.title, QStringLiteral("打印预览"));
    QTEST(modal.size.width(), "width");
    QCOMPARE(modal.size.height(), QGuiApplication::primaryScreen()->availableGeometry().height() - 40);
    QCOMPARE(modal.pos, QPoint(20, 20));
    QCOMPARE(m_printArgs.size(), 1);
    QCOMPARE(m_printArgs.at(0).at(2).toString(), m_project->cachePath());
    QVERIFY(m_records.isEmpty());

    // Inside a project window the window's height counts.
    QWidget window;
    window.resize(800, 700);
    m_excel.reset();
    m_ribbon.reset();
    makeRibbon();
    m_excel = std::make_unique<YDKProjWidgetExcel>(
        m_project.get(), m_tree.get(), m_container.get(), &m_page->treeItems(), m_ribbon.get(), true, &window);
    modal = runModal([&] { m_excel->printPreview(); });
    QCOMPARE(modal.size.height(), 660);
    m_excel.reset();
}

void tst_ProjWidgetExcel::realPrintWindows()
{
    registerWindowMakers();
    YDKProjWidgetExcel *excel = makeExcel();
    openCurrent(QStringLiteral("t1"));
    QCOMPARE(runModal([&] { excel->printCurPage(); }).content, QStringLiteral("YDKPrintDlg"));
    QCOMPARE(runModal([&] { excel->printPreview(); }).content, QStringLiteral("YDKPrintPreviewDlg"));
    QPointer<QWidget> frame;
    const Modal nest = runModal([&] { excel->doNestPrint(); },
        [&frame](QWidget *f) {
            frame = f;
            f->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        });
    QCOMPARE(nest.content, QStringLiteral("YDKNestPrintDlg"));
    QVERIFY(!frame);
}

// 打印预览 clicked while a value is being typed into a cell (no Return): the page shows the
// value, and the cell holds it afterwards.
void tst_ProjWidgetExcel::previewWhileTypingShowsTheValue()
{
    registerWindowMakers();
    YDKProjWidgetExcel *excel = makeExcel();
    // As the tree enables it when a table is chosen.
    excel->setPrintActionsEnabled(true);
    QAxWidget *ocx = openCurrent(QStringLiteral("t1"));
    QVERIFY(ocx);
    m_container->resize(1200, 900);
    m_container->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_container.get(), 10000));
    auto *cell = static_cast<CellControl *>(ocx->controlObject());
    auto *view = qobject_cast<CellView *>(cell->view());
    QVERIFY(view);
    // The first empty cell of the form a user may type into.
    QPoint at;
    const CellSheet &s = cell->workbook().sheets[0];
    for (int r = 1; r <= s.rows && at.isNull(); ++r) {
        for (int c = 1; c <= s.cols && at.isNull(); ++c) {
            if (s.cell(c, r).text.isEmpty() && s.mergeAt(c, r) < 0 && !view->cellRect(c, r).isEmpty()
                && ocx->dynamicCall("GetCellInput(int, int, int)", c, r, 0).toInt() == 0)
                at = QPoint(c, r);
        }
    }
    QVERIFY(!at.isNull());
    // The preview's first page, and what its table holds at the cell.
    auto previewed = [&](QString *inCell) {
        QImage page;
        runModal([&] { excel->previewAction()->trigger(); },
            [&](QWidget *frame) {
                auto *preview = frame->findChild<YDKPrintPreviewDlg *>();
                if (preview && !preview->paperWidgets().isEmpty()
                    && !preview->paperWidgets().first()->pages().isEmpty()) {
                    page = preview->paperWidgets().first()->pages().first();
                    *inCell = preview->previewControl()
                                  ->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0)
                                  .toString();
                }
                frame->close();
            });
        return page;
    };
    QVERIFY(excel->previewAction()->isEnabled());
    QString before;
    const QImage untyped = previewed(&before);
    QVERIFY(!untyped.isNull());
    QCOMPARE(before, QString());

    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(at.x(), at.y()).center());
    QTest::keyClicks(view, QStringLiteral("4"));
    QVERIFY(view->editor()->isVisible());
    QTest::keyClicks(view->editor(), QStringLiteral("711"));
    QVERIFY(cell->editorOpen());
    YDKMessageBoxScript quiet;
    QString typing;
    const QImage typed = previewed(&typing);
    QCOMPARE(typing, QStringLiteral("4711"));
    QVERIFY(!typed.isNull() && typed.size() == untyped.size());
    QVERIFY(typed != untyped);
    QCOMPARE(quiet.texts(), QStringList());
    QVERIFY(!cell->editorOpen());
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString(), QStringLiteral("4711"));
}

void tst_ProjWidgetExcel::nestPrintShowsTheTypedValue_data()
{
    QTest::addColumn<bool>("withReturn");
    QTest::newRow("still typing") << false;
    QTest::newRow("confirmed with Return") << true;
}

// 套打 opened after a reading of a lot was typed over (confirmed or still in the cell's editor):
// the window's copy holds the new value, and so does the paper once that cell is marked and
// printed; the reading the file held before is nowhere.
void tst_ProjWidgetExcel::nestPrintShowsTheTypedValue()
{
    QFETCH(bool, withReturn);
    registerWindowMakers();
    QTemporaryDir pdfs;
    QVERIFY(pdfs.isValid());
    CellControl::setPrintPdfFolder(pdfs.path());
    YDKProjWidgetExcel *excel = makeExcel();
    excel->setPrintActionsEnabled(true);
    QAxWidget *ocx = openCurrent(QStringLiteral("lot1"), {}, QStringLiteral("demo-tpl-01"));
    QVERIFY(ocx);
    // The first reading of the measured rows, written to the table's file as a save leaves it.
    const QPoint at(7, 10);
    ocx->dynamicCall("SetCellString(int,int,int,QString)", at.x(), at.y(), 0, QStringLiteral("1.01"));
    QCOMPARE(m_container->saveTab(m_container->getCurrentIndex(), false), 1);
    m_container->resize(1400, 1000);
    m_container->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_container.get(), 10000));
    auto *cell = static_cast<CellControl *>(ocx->controlObject());
    auto *view = qobject_cast<CellView *>(cell->view());
    QVERIFY(view);
    QVERIFY(!view->cellRect(at.x(), at.y()).isEmpty());

    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(at.x(), at.y()).center());
    QTest::keyClicks(view, QStringLiteral("1"));
    QVERIFY(view->editor()->isVisible());
    QTest::keyClicks(view->editor(), QStringLiteral(".04"));
    if (withReturn) {
        QTest::keyClick(view->editor(), Qt::Key_Return);
        QCOMPARE(
            ocx->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString(), QStringLiteral("1.04"));
    }
    QCOMPARE(cell->editorOpen(), !withReturn);

    YDKMessageBoxScript boxes;
    QString copied;
    bool marked = false;
    const Modal modal = runModal([&] { excel->nestPrintAction()->trigger(); },
        [&](QWidget *frame) {
            auto *nest = frame->findChild<YDKNestPrintDlg *>();
            if (!nest || !nest->nestControl()) {
                frame->close();
                return;
            }
            copied = nest->nestControl()->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString();
            auto *copyView
                = qobject_cast<CellView *>(static_cast<CellControl *>(nest->nestControl()->controlObject())->view());
            if (copyView && QTest::qWaitForWindowExposed(frame, 10000)) {
                QTest::mouseDClick(copyView, Qt::LeftButton, {}, copyView->cellRect(at.x(), at.y()).center());
                marked = nest->markedCells() == QList<QPair<int, int>>({qMakePair(at.x(), at.y())});
                QTest::mouseClick(nest->okButton(), Qt::LeftButton);
            }
            nest->cancelButton()->click();
        });
    CellControl::setPrintPdfFolder(QString());
    QVERIFY(modal.seen);
    QCOMPARE(modal.content, QStringLiteral("YDKNestPrintDlg"));
    QCOMPARE(copied, QStringLiteral("1.04"));
    QVERIFY(marked);
    const QStringList printed = QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QCOMPARE(printed.size(), 1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QDir(pdfs.path()).filePath(printed.first()), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(10000) && text.exitCode() == 0);
    QCOMPARE(QString::fromUtf8(text.readAllStandardOutput())
                 .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts),
        QStringList {QStringLiteral("1.04")});
    // The tab shows the value it showed, and its file holds it too.
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString(), QStringLiteral("1.04"));
    QVERIFY(!m_container->getCurrentTabInfo().modified);
}

// 套打 on a tab whose edits cannot be written: the box says so and no window offers the file's
// older values for printing; the tab keeps its edits.
void tst_ProjWidgetExcel::nestPrintOfATableThatCannotBeSaved()
{
    registerWindowMakers();
    YDKProjWidgetExcel *excel = makeExcel();
    excel->setPrintActionsEnabled(true);
    QAxWidget *ocx = openCurrent(QStringLiteral("lot1"), {}, QStringLiteral("demo-tpl-01"));
    QVERIFY(ocx);
    editCell(ocx, QStringLiteral("1.04"));
    QByteArray before, config;
    QVERIFY(readTableFile(edited(QStringLiteral("lot1")), before, config));
    static_cast<CellControl *>(ocx->controlObject())->setFailingSaves(-1);
    YDKMessageBoxScript boxes;
    const Modal modal = runModal([&] { excel->nestPrintAction()->trigger(); });
    QVERIFY(!modal.seen);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("表格保存失败")});
    QByteArray after;
    QVERIFY(readTableFile(edited(QStringLiteral("lot1")), after, config));
    QCOMPARE(after, before);
    QVERIFY(m_container->getCurrentTabInfo().modified);
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), QStringLiteral("1.04"));
    static_cast<CellControl *>(ocx->controlObject())->setFailingSaves(0);
}

void tst_ProjWidgetExcel::newTableDialog()
{
    // The city's construction-log template is "施工日志".
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    QFile ini(m_dir->path() + QStringLiteral("/ConstructLogConf.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[mapTab1]\ncity=" + gbk->fromUnicode(QStringLiteral("北京"))
        + "\nlogFile=" + gbk->fromUnicode(QStringLiteral("施工日志")) + "\n");
    ini.close();
    YDKProjectDetails details;
    details.projectCity = QStringLiteral("北京");
    m_project->projectData()->setProjectDetails(details);

    QTreeWidgetItem *templ
        = makeItem(QStringLiteral("n1"), QStringLiteral("钢筋检验批"), QString(), 1, QStringLiteral("tpl-1"));
    QTreeWidgetItem *log
        = makeItem(QStringLiteral("n2"), QStringLiteral("施工日志"), QString(), 1, QStringLiteral("tpl-log"));
    m_tree->addTopLevelItems({templ, log});
    m_page->treeItems().insert(QStringLiteral("n1"), templ);
    m_page->treeItems().insert(QStringLiteral("n2"), log);

    YDKProjWidgetExcel *excel = makeExcel();
    QVERIFY(!runModal([&] { excel->projNewExcel(); }).seen);
    m_tree->setCurrentItem(templ);
    const Modal modal = runModal([&] { excel->projNewExcel(); });
    QVERIFY(modal.seen);
    QCOMPARE(modal.objectName, QStringLiteral("newtable"));
    QCOMPARE(modal.title, QStringLiteral("新建表格"));
    QCOMPARE(modal.size, QSize(580, 550));
    QCOMPARE(modal.content, QStringLiteral("YDKNewTableFrm"));

    QVERIFY(runModal([&] { excel->onTemplateDoubleClicked(QStringLiteral("TPL-1")); }).seen);
    QVERIFY(!runModal([&] { excel->onTemplateDoubleClicked(QStringLiteral("tpl-log")); }).seen);
    QVERIFY(!runModal([&] { excel->onTemplateDoubleClicked(QStringLiteral("tpl-none")); }).seen);
    QVERIFY(runModal([&] { emit m_container->templateDClicked(QStringLiteral("tpl-1")); }).seen);

    m_ribbon.reset();
    excel = makeExcel(false);
    QVERIFY(!runModal([&] { excel->projNewExcel(); }).seen);
    QVERIFY(!runModal([&] { excel->onTemplateDoubleClicked(QStringLiteral("tpl-1")); }).seen);
}

void tst_ProjWidgetExcel::deletionQuestion_data()
{
    QTest::addColumn<QString>("templateId");
    QTest::addColumn<QString>("question");
    QTest::newRow("table") << "tpl-5"
                           << "是否确定删除该表";
    QTest::newRow("imported file") << "is_user_import_file.pdf"
                                   << "是否确定删除该文件";
}

void tst_ProjWidgetExcel::deletionQuestion()
{
    QFETCH(QString, templateId);
    addStoreTable(QStringLiteral("t1"), QStringLiteral("t1,t2"));
    addStoreTable(QStringLiteral("t2"), QStringLiteral("t1,t2"));
    QTreeWidgetItem *item = addTableItem(QStringLiteral("t1"));
    item->setData(0, TemplateIdRole, templateId);
    m_tree->setCurrentItem(item);
    YDKProjWidgetExcel *excel = makeExcel();
    openCurrent(QStringLiteral("t1"));

    YDKMessageBoxScript cancel({4194304});
    QCOMPARE(excel->deleteTable(), -1);
    QTEST(cancel.texts().value(0), "question");
    QVERIFY(cancel.shown().at(0).cancelVisible);
    QCOMPARE(m_records, QStringList {QStringLiteral("删除表格")});
    QVERIFY(m_double.document().calls().isEmpty());
    QVERIFY(QFile::exists(edited(QStringLiteral("t1"))));
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_page->treeItems().value(QStringLiteral("t1")), item);
    QCOMPARE(m_tree->topLevelItemCount(), 1);

    // Without a current item nothing is asked.
    m_tree->setCurrentItem(nullptr);
    QCOMPARE(excel->deleteTable(), -1);
    QCOMPARE(excel->deleteExcelOfItemFromTool(nullptr), -1);
    QCOMPARE(cancel.texts().size(), 1);
}

// The project's copy of an imported file goes with it, and so does the preview showing it.
void tst_ProjWidgetExcel::deletingAnImportedFile()
{
    const QString templateId = QStringLiteral("is_user_import_file.png");
    addStoreTable(QStringLiteral("t1"), QStringLiteral("t1"));
    QTreeWidgetItem *item = addTableItem(QStringLiteral("t1"));
    item->setData(0, TemplateIdRole, templateId);
    const QString copy = m_project->editPath() + QStringLiteral("t1.png");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(copy, "PNG"));
    YDKProjWidgetExcel *excel = makeExcel();
    QVERIFY(m_container->openTable(copy, QStringLiteral("照片.png"), nullptr, templateId, false, false, true) >= 0);
    QCOMPARE(m_container->getTabInfoList().size(), 1);

    YDKMessageBoxScript ok({1024});
    QCOMPARE(excel->deleteExcelOfItemFromTool(item), 1);
    QVERIFY(!QFile::exists(copy));
    QVERIFY(m_container->getTabInfoList().isEmpty());
    QVERIFY(!m_page->treeItems().contains(QStringLiteral("t1")));
}

void tst_ProjWidgetExcel::deletionRelations_data()
{
    QTest::addColumn<QString>("relations");
    QTest::addColumn<int>("saves");
    QTest::addColumn<QString>("firstOther");
    QTest::addColumn<QString>("firstOtherRelations");
    // The relation save's reply; empty: the store's own, which takes it.
    QTest::addColumn<QByteArray>("groupReply");
    QTest::newRow("sole member") << "t1" << 0 << ""
                                 << "" << QByteArray();
    QTest::newRow("no list") << "" << 0 << ""
                             << "" << QByteArray();
    QTest::newRow("main of three") << "t1,t2,t3" << 1 << "t2"
                                   << "t2,t3" << QByteArray();
    QTest::newRow("middle of three") << "t2,t1,t3" << 1 << "t2"
                                     << "t2,t3" << QByteArray();
    // The table is gone all the same; its group keeps naming it, and the user is told.
    QTest::newRow("main of three, group refused") << "t1,t2,t3" << 1 << "t2"
                                                  << "old" << QByteArray("500");
}

void tst_ProjWidgetExcel::deletionRelations()
{
    QFETCH(QString, relations);
    QFETCH(QString, firstOther);
    addStoreTable(QStringLiteral("t1"), relations);
    addStoreTable(QStringLiteral("t2"), QStringLiteral("old"));
    addStoreTable(QStringLiteral("t3"), QStringLiteral("old"));
    QTreeWidgetItem *item = addTableItem(QStringLiteral("t1"));
    YDKProjWidgetExcel *excel = makeExcel();
    QFETCH(QByteArray, groupReply);
    if (!groupReply.isEmpty())
        m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/saveTableRelationsUsr"), groupReply);
    YDKMessageBoxScript ok({1024});
    QCOMPARE(excel->deleteExcelOfItemFromTool(item), 1);
    QStringList said {QStringLiteral("是否确定删除该表")};
    if (!groupReply.isEmpty())
        said << QStringLiteral("表格关联关系保存失败,请检查网络后重试");
    QCOMPARE(ok.texts(), said);
    QVERIFY(m_records.isEmpty());
    QTEST(callsTo(QStringLiteral("saveTableRelationsUsr")), "saves");
    QVERIFY(m_store->table(QStringLiteral("t1"))->deleted);
    if (!firstOther.isEmpty())
        QTEST(m_store->table(firstOther)->userRelations, "firstOtherRelations");
}

void tst_ProjWidgetExcel::refusedDeletion()
{
    addStoreTable(QStringLiteral("t1"), QStringLiteral("t1,t2"));
    addStoreTable(QStringLiteral("t2"), QStringLiteral("t1,t2"));
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/delTable"), "500");
    QTreeWidgetItem *item = addTableItem(QStringLiteral("t1"));
    YDKProjWidgetExcel *excel = makeExcel();
    openCurrent(QStringLiteral("t1"));
    QVERIFY(QFile::copy(edited(QStringLiteral("t1")), cached(QStringLiteral("t1"))));

    bool thrown = false;
    try {
        excel->deleteTableOfItem(item, true);
    } catch (const YDKException &e) {
        thrown = e.message() == QStringLiteral("删除失败");
    }
    QVERIFY(thrown);
    QCOMPARE(callsTo(QStringLiteral("saveTableRelationsUsr")), 0);
    QCOMPARE(m_store->table(QStringLiteral("t2"))->userRelations, QStringLiteral("t1,t2"));
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QVERIFY(QFile::exists(edited(QStringLiteral("t1"))));
    QVERIFY(QFile::exists(cached(QStringLiteral("t1"))));
    QCOMPARE(m_page->treeItems().value(QStringLiteral("t1")), item);
    QCOMPARE(m_tree->topLevelItemCount(), 1);
}

void tst_ProjWidgetExcel::deletionRemovesEverything()
{
    addStoreTable(QStringLiteral("t1"), QStringLiteral("t1"));
    QTreeWidgetItem *item = addTableItem(QStringLiteral("t1"));
    // An imported file filed below the table, and a folder below that.
    QTreeWidgetItem *child = addTableItem(QStringLiteral("c1"), item);
    QTreeWidgetItem *grandChild = makeItem(QStringLiteral("g1"), QStringLiteral("g1"));
    child->addChild(grandChild);
    m_page->treeItems().insert(QStringLiteral("g1"), grandChild);
    QTreeWidgetItem *other = addTableItem(QStringLiteral("t9"));
    m_tree->setCurrentItem(item);
    YDKProjWidgetExcel *excel = makeExcel();
    QAxWidget *ocx = openCurrent(QStringLiteral("t1"));
    editCell(ocx, QStringLiteral("未保存"));
    QVERIFY(QFile::copy(edited(QStringLiteral("t1")), cached(QStringLiteral("t1"))));
    QSignalSpy closed(m_container.get(), &YDKExcelWidget::closeFile);

    YDKMessageBoxScript ok({1024});
    QCOMPARE(excel->deleteTable(), 1);
    QCOMPARE(closed.count(), 1);
    QVERIFY(m_container->getTabInfoList().isEmpty());
    QVERIFY(!QFile::exists(edited(QStringLiteral("t1"))));
    QVERIFY(!QFile::exists(cached(QStringLiteral("t1"))));
    QCOMPARE(m_page->treeItems().keys(), QStringList {QStringLiteral("t9")});
    QCOMPARE(m_tree->topLevelItemCount(), 1);
    QCOMPARE(m_tree->topLevelItem(0), other);
    QVERIFY(m_store->table(QStringLiteral("t1"))->deleted);
}

void tst_ProjWidgetExcel::busDeletion()
{
    addStoreTable(QStringLiteral("t1"), QStringLiteral("t1,t2"));
    addStoreTable(QStringLiteral("t2"), QStringLiteral("t1,t2"));
    addTableItem(QStringLiteral("t1"));
    addTableItem(QStringLiteral("t2"));
    makeExcel();
    editCell(openCurrent(QStringLiteral("t2")), QStringLiteral("保存了"));
    editCell(openCurrent(QStringLiteral("t1")), QStringLiteral("也保存"));

    YDKMessageBoxScript none;
    publishTopic("ProjWorkEdit/delWork", {QStringLiteral("t1")});
    QVERIFY(none.texts().isEmpty());
    QVERIFY(m_container->getTabInfoList().isEmpty());
    // The related table was saved before its tab closed, and stays.
    QCOMPARE(clltest::savedCellText(edited(QStringLiteral("t2")), 2, 2), QStringLiteral("保存了"));
    QVERIFY(!m_store->table(QStringLiteral("t2"))->deleted);
    QVERIFY(m_store->table(QStringLiteral("t1"))->deleted);
    QVERIFY(!QFile::exists(edited(QStringLiteral("t1"))));
    QCOMPARE(m_page->treeItems().keys(), QStringList {QStringLiteral("t2")});
    QCOMPARE(m_store->table(QStringLiteral("t2"))->userRelations, QStringLiteral("t2"));
}

void tst_ProjWidgetExcel::busCloseOnly()
{
    addStoreTable(QStringLiteral("t1"), QStringLiteral("t1,t2"));
    addStoreTable(QStringLiteral("t2"), QStringLiteral("t1,t2"));
    addTableItem(QStringLiteral("t1"));
    makeExcel();
    editCell(openCurrent(QStringLiteral("t1")), QStringLiteral("关前保存"));
    openCurrent(QStringLiteral("t2"));
    openCurrent(QStringLiteral("t3"));

    publishTopic("ProjWorkEdit/closeBeforeTable", {QStringLiteral("t1")});
    QCOMPARE(m_container->getTabInfoList().size(), 1);
    QCOMPARE(m_container->getTabInfoList().at(0).tableName, QStringLiteral("t3"));
    QCOMPARE(clltest::savedCellText(edited(QStringLiteral("t1")), 2, 2), QStringLiteral("关前保存"));
    QVERIFY(!m_store->table(QStringLiteral("t1"))->deleted);
    QCOMPARE(callsTo(QStringLiteral("delTable")), 0);
    QVERIFY(m_page->treeItems().contains(QStringLiteral("t1")));
}

void tst_ProjWidgetExcel::busUnknownId()
{
    addStoreTable(QStringLiteral("tx"), QStringLiteral("tx,t2"));
    makeExcel();
    openCurrent(QStringLiteral("tx"));
    openCurrent(QStringLiteral("t2"));
    publishTopic("ProjWorkEdit/delWork", {QStringLiteral("tx")});
    QVERIFY(m_container->getTabInfoList().isEmpty());
    QCOMPARE(callsTo(QStringLiteral("delTable")), 0);
    QVERIFY(QFile::exists(edited(QStringLiteral("tx"))));
}

void tst_ProjWidgetExcel::projectInformation_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("editable") << true;
    QTest::newRow("read-only") << false;
}

void tst_ProjWidgetExcel::projectInformation()
{
    QFETCH(bool, editable);
    makeRibbon();
    YDKProjWidgetInfo info(m_project.get(), &m_page->treeItems(), m_ribbon.get(), editable);
    const QStringList texts {QStringLiteral("工程概况"), QStringLiteral("项目流水"), QStringLiteral("通讯录")};
    QCOMPARE(m_ribbon->page(1)->groupCount(), 1);
    for (ribbon::RibbonGroup *group : {m_ribbon->page(1)->group(0), m_ribbon->page(0)->group(0)}) {
        QCOMPARE(groupTexts(group), texts);
        for (QObject *child : group->children()) {
            if (auto *a = qobject_cast<QAction *>(child)) {
                QCOMPARE(a->isEnabled(), editable);
                QCOMPARE(qobject_cast<QToolButton *>(group->widgetForAction(a))->toolButtonStyle(),
                    Qt::ToolButtonTextUnderIcon);
            }
        }
    }
    QSignalSpy shown(m_mainWindow.get(), &FakeMainWindow::showProjWnd);
    bool accept = true;
    emit m_ribbon->page(1)->activating(accept);
    QCOMPARE(shown.count(), 1);
    // The start page's "项目流水" reaches the main window's project-works slot.
    for (QObject *child : m_ribbon->page(0)->group(0)->children()) {
        auto *a = qobject_cast<QAction *>(child);
        if (a && a->text() == texts.at(1))
            a->trigger();
    }
    QCOMPARE(m_mainWindow->worksShown, 1);
}

void tst_ProjWidgetExcel::projectInformationWindows()
{
    registerWindowMakers();
    makeRibbon();
    QWidget window;
    YDKProjWidgetInfo info(m_project.get(), &m_page->treeItems(), m_ribbon.get(), true, &window);
    Modal modal = runModal([&] { info.showOverview(); });
    QCOMPARE(modal.title, QStringLiteral("工程概况"));
    QCOMPARE(modal.content, QStringLiteral("YDKProjectOverview"));
    QVERIFY(modal.tool);
    modal = runModal([&] { info.showContacts(); });
    QCOMPARE(modal.title, QStringLiteral("通讯录"));
    QCOMPARE(modal.content, QStringLiteral("YDKContactsDlg"));
    QCOMPARE(modal.size, QSize(900, 460));
    QCOMPARE(m_records, QStringList({QStringLiteral("工程信息"), QStringLiteral("通讯录")}));
}

QTEST_MAIN(tst_ProjWidgetExcel)
#include "tst_projwidgetexcel.moc"
