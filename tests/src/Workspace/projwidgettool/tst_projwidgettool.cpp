// The tools group over a real ribbon, a tab container with a table made by our control and the
// service double: its actions, the windows it opens, attachments, the test ledger's requests and
// the construction-log lookups and copies.
#include "CellControl.h"
#include "DocumentStore.h"
#include "FirstFrame.h"
#include "LumoObserver.h"
#include "ProcessStart.h"
#include "ProjTreeRole.h"
#include "QObserver.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "ServiceDouble.h"
#include "WorkspaceFixture.h"
#include "YDKContextCreator.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKFileButton.h"
#include "YDKMessageBox.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetTool.h"
#include "YDKTableFile.h"
#include "YDKTitleWidget.h"
#include "YDKUserSession.h"
#include "YDKWeatherCache.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

// Handed to the user session as the main window in init. The ledger and log actions reach it as
// signals, which the tools test counts with spies.
class FakeMainWindow : public QObject
{
    Q_OBJECT
signals:
    void showProjWnd();
    void showTestAccountWnd();
    void showConstructLogWnd();
};

// The empty create is enough, since the ledger test compares just the creator's address and makes
// no table through it.
class FakeCreator : public YDKContextCreator
{
public:
    void create(const QString &, QAxWidget *) override { }
};
// Stands for the ledger's own creator type, which comes as itself in the request.
class LedgerCreator : public FakeCreator
{
};

// Reads the captions of the actions among the group's direct children, in child order, so the
// expected lists depend on the order in which the actions were added. Other children, such as
// widgets, fail the cast and are skipped.
QStringList groupTexts(ribbon::RibbonGroup *group)
{
    QStringList texts;
    for (QObject *child : group->children()) {
        if (auto *a = qobject_cast<QAction *>(child))
            texts.append(a->text());
    }
    return texts;
}

// A node counts as a table exactly when it gets a table id, so an item made with just an id, a
// name and a tag is a folder.
QTreeWidgetItem *makeItem(const QString &id, const QString &name, const QString &tag = QString(),
    const QString &templateId = QString(), const QString &tableId = QString())
{
    auto *item = new QTreeWidgetItem(QStringList {name});
    item->setData(0, NodeIdRole, id);
    item->setData(0, NodeNameRole, name);
    item->setData(0, SearchTagRole, tag);
    item->setData(0, TemplateIdRole, templateId);
    item->setData(0, TableIdRole, tableId);
    item->setData(0, IsTableRole, !tableId.isEmpty());
    return item;
}

} // namespace

// Lets a QVariant hold the pointer under its own type instead of the base's. The macro specialises
// a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(LedgerCreator *)

class tst_ProjWidgetTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pages_data();
    void pages();
    void attachmentEnabling_data();
    void attachmentEnabling();
    void tools();
    void windows();
    void ledgerLifetime();
    void attachments();
    void ledgerRequests_data();
    void ledgerRequests();
    void findLogTableItem_data();
    void findLogTableItem();
    void copyLogTable();
    void copyLogTableRefused();
    void copyLogTableWithoutPlace_data();
    void copyLogTableWithoutPlace();

private:
    YDKProjWidgetTool *makeTool(bool editable = true);
    QTreeWidgetItem *add(QTreeWidgetItem *item, QTreeWidgetItem *parent = nullptr);
    QString writeTable(const QString &id);

    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    std::unique_ptr<ribbon::RibbonBar> m_ribbon;
    std::unique_ptr<YDKProjWidget> m_page;
    std::unique_ptr<QTreeWidget> m_tree;
    std::unique_ptr<YDKExcelWidget> m_container;
    // Null until a test calls makeTool. The tool gets no parent, so this pointer is its one owner.
    std::unique_ptr<YDKProjWidgetTool> m_tool;
    std::unique_ptr<FakeMainWindow> m_mainWindow;
    // Node id to item, without ownership: the items belong to m_tree. The tool gets the map's
    // address and adds the copies it makes to it.
    YDKProjectTreeItems m_items;
    // One entry per edit record: the function's name, with "/" and the sub-function after it when
    // there is one.
    QStringList m_records;
    QStringList m_ledger;
    // One entry per start: the program first, then its arguments.
    QList<QStringList> m_starts;
};

// Installs what lasts for the whole run. The two handlers capture this and append to the member
// lists, which is why cleanup has to empty those after each row.
void tst_ProjWidgetTool::initTestCase()
{
    QVERIFY(m_double.start());
    CellControl::registerControl();
    YDKEditRecords::setWriter([this](const QString &, const QString &function, const QString &sub) {
        m_records.append(sub.isEmpty() ? function : function + QLatin1Char('/') + sub);
    });
    // Answering true makes the caller believe the program started, though the handler does no more
    // than note it.
    platform::setDetachedStartHandler([this](const QString &program, const QStringList &arguments) {
        m_starts.append(QStringList {program} + arguments);
        return true;
    });
}

void tst_ProjWidgetTool::init()
{
    // The store begins with table t1 of project p1; the attachments test opens its table under
    // that same id.
    QVERIFY(m_fixture.setUp(m_double, [](DocumentStore &store) {
        DocumentStore::Table table;
        table.id = QStringLiteral("t1");
        table.projectId = QStringLiteral("p1");
        store.addTable(table);
    }));
    m_page = std::make_unique<YDKProjWidget>(m_fixture.project.get());
    m_tree = std::make_unique<QTreeWidget>();
    m_container = std::make_unique<YDKExcelWidget>(m_fixture.project.get(), m_page.get());
    m_mainWindow = std::make_unique<FakeMainWindow>();
    YDKUserSession::current()->setMainWindow(m_mainWindow.get());
    // The hooks have to be set before makeTool, as the tool calls ledgerInit while it is being
    // built. The ledgerLifetime test relies on this.
    YDKProjWidgetTool::Services services;
    services.ledgerInit
        = [this](const QString &projectId, YDKProject *) { m_ledger.append(QStringLiteral("init ") + projectId); };
    services.ledgerRelease = [this] { m_ledger.append(QStringLiteral("release")); };
    YDKProjWidgetTool::setServices(services);
    m_ribbon = std::make_unique<ribbon::RibbonBar>();
    ribbon::RibbonPage *start = m_ribbon->addPage(QStringLiteral("开始"));
    // Six groups go on page 0, so the tools group has index 5, where the pages test looks for the
    // start page's three actions.
    for (const char *caption : {"工程信息", "表格操作", "字体对齐", "表格设置", "打印查找", "工具"})
        start->addGroup(QString::fromUtf8(caption));
    // These become pages 1 to 5 after the start page: tables are page 2 and tools page 4. The
    // tools page is left without groups, as the tool adds its own.
    for (const char *caption : {"工程信息", "表格", "编辑", "工具", "帮助反馈"})
        m_ribbon->addPage(QString::fromUtf8(caption));
    // Two unnamed groups, because the attachment action is expected in the one with index 1 on the
    // table page.
    m_ribbon->page(2)->addGroup(QString());
    m_ribbon->page(2)->addGroup(QString());
}

// The order matters. The ribbon goes before the tool, as in the program, so the tool's destructor
// runs with its actions already deleted. The tool goes before the container and the tree, whose
// raw pointers it was given.
void tst_ProjWidgetTool::cleanup()
{
    m_ribbon.reset();
    m_tool.reset();
    {
        // Takes any message box raised while the container is torn down, so that none waits for a
        // click.
        YDKMessageBoxScript quiet;
        m_container.reset();
    }
    m_tree.reset();
    m_page.reset();
    m_mainWindow.reset();
    // The tree's deletion took the items with it, so the map is left with dangling pointers and
    // must be empty before the next row.
    m_items.clear();
    m_fixture.tearDown();
    m_records.clear();
    m_ledger.clear();
    m_starts.clear();
}

// Builds the tool over the objects from init. The pointer returned stays valid until m_tool is
// reset, which ledgerLifetime does itself and cleanup does otherwise.
YDKProjWidgetTool *tst_ProjWidgetTool::makeTool(bool editable)
{
    m_tool = std::make_unique<YDKProjWidgetTool>(
        m_fixture.project.get(), m_tree.get(), m_container.get(), &m_items, m_ribbon.get(), editable, nullptr);
    return m_tool.get();
}

// Hands the item to the parent, or to the tree when there is none, and enters it in the map under
// its node id. The ids in a test must differ, or a later item would take the earlier one's entry.
QTreeWidgetItem *tst_ProjWidgetTool::add(QTreeWidgetItem *item, QTreeWidgetItem *parent)
{
    if (parent)
        parent->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    m_items.insert(item->data(0, NodeIdRole).toString(), item);
    return item;
}

// Makes a real table file by repacking a template's document and configuration under the given id
// in the project's edit folder. Returns an empty string when writing fails, so callers test for
// that before they go on.
QString tst_ProjWidgetTool::writeTable(const QString &id)
{
    QByteArray document, config;
    readTableFile(kTemplates + QStringLiteral("/demo-tpl-05.ydk"), document, config);
    const QString path = m_fixture.project->editPath() + id + QStringLiteral(".ydk");
    return writeTableFile(document, config, path) ? path : QString();
}

void tst_ProjWidgetTool::pages_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("editable") << true;
    QTest::newRow("read-only") << false;
}

void tst_ProjWidgetTool::pages()
{
    QFETCH(bool, editable);
    YDKProjWidgetTool *tool = makeTool(editable);
    ribbon::RibbonPage *page = m_ribbon->page(4);
    // init left this page without groups, so a count of 1 shows that the tool added exactly one.
    QCOMPARE(page->groupCount(), 1);
    ribbon::RibbonGroup *group = page->group(0);
    QCOMPARE(groupTexts(group),
        QStringList({QStringLiteral("计算器"), QStringLiteral("试验台账"), QStringLiteral(" 天气 "),
            QStringLiteral("施工日志"), YDKProjWidgetTool::kPartnerShortName}));
    for (QAction *a : {tool->calculatorAction(), tool->testAccountAction(), tool->weatherAction(),
             tool->constructLogAction(), tool->partnerAction()}) {
        // A null button means that the action is in the group but has no tool button of its own
        // there.
        auto *button = qobject_cast<QToolButton *>(group->widgetForAction(a));
        QVERIFY2(button, qPrintable(a->text()));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
    }
    QVERIFY(tool->calculatorAction()->isEnabled());
    QVERIFY(tool->weatherAction()->isEnabled());
    QVERIFY(tool->partnerAction()->isEnabled());
    // The ledger and the construction log follow the editable flag, while the calculator, the
    // weather and the partner window stay available in a read-only project.
    QCOMPARE(tool->testAccountAction()->isEnabled(), editable);
    QCOMPARE(tool->constructLogAction()->isEnabled(), editable);

    QCOMPARE(groupTexts(m_ribbon->page(0)->group(5)),
        QStringList({QStringLiteral("试验台账"), QStringLiteral("施工日志"), QStringLiteral("天气预报")}));
    QCOMPARE(tool->startTestAccountAction()->isEnabled(), editable);
    QCOMPARE(tool->startConstructLogAction()->isEnabled(), editable);
    QVERIFY(tool->startWeatherAction()->isEnabled());

    QCOMPARE(groupTexts(m_ribbon->page(2)->group(1)), QStringList {QStringLiteral("添加附件")});
    // Off in both rows, even the editable one: the action waits for the ExcelWidget/AttEnable
    // topic.
    QVERIFY(!tool->attachmentAction()->isEnabled());
    QVERIFY(!tool->attachmentAction()->icon().isNull());

    // The workspace clears the pages first; the group lets go of its actions.
    m_ribbon.reset();
    // The action died with the ribbon, and the accessor has to answer null here, not a stale
    // address.
    QVERIFY(!tool->attachmentAction());
    // The tool is still alive with its attachment action gone, and publishing the topic must not
    // make it touch that action.
    publishTopic(QByteArrayLiteral("ExcelWidget/AttEnable"), {true});
}

// An empty value list counts as a withdrawal, just like false, and a read-only window ignores even
// true.
void tst_ProjWidgetTool::attachmentEnabling_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("offered") << true << QVariantList {true} << true;
    QTest::newRow("withdrawn") << true << QVariantList {false} << false;
    QTest::newRow("no value") << true << QVariantList {} << false;
    QTest::newRow("read-only window") << false << QVariantList {true} << false;
}

void tst_ProjWidgetTool::attachmentEnabling()
{
    QFETCH(bool, editable);
    QFETCH(QVariantList, values);
    QFETCH(bool, enabled);
    YDKProjWidgetTool *tool = makeTool(editable);
    // Switches the action on first, so that a disabled result in an editable window comes from the
    // second message. In the "no value" row the state goes from on to off; without this line it
    // would have been off all along.
    publishTopic(QByteArrayLiteral("ExcelWidget/AttEnable"), {true});
    publishTopic(QByteArrayLiteral("ExcelWidget/AttEnable"), values);
    QCOMPARE(tool->attachmentAction()->isEnabled(), enabled);
}

void tst_ProjWidgetTool::tools()
{
    YDKProjWidgetTool *tool = makeTool();
    tool->calculatorAction()->trigger();
    QCOMPARE(m_records, QStringList {QStringLiteral("计算器")});
    QCOMPARE(m_starts.size(), 1);
    // Checks that some program was named, without fixing which one.
    QVERIFY(!m_starts.at(0).at(0).isEmpty());

    QSignalSpy ledger(m_mainWindow.get(), &FakeMainWindow::showTestAccountWnd);
    QSignalSpy log(m_mainWindow.get(), &FakeMainWindow::showConstructLogWnd);
    tool->testAccountAction()->trigger();
    tool->startTestAccountAction()->trigger();
    tool->constructLogAction()->trigger();
    tool->startConstructLogAction()->trigger();
    // Two each, one from the tools page's button and one from its twin on the start page.
    QCOMPARE(ledger.count(), 2);
    QCOMPARE(log.count(), 2);
}

void tst_ProjWidgetTool::windows()
{
    YDKProjWidgetTool *tool = makeTool();
    QList<QVariantList> made;
    // This replaces the hooks from init after the tool was built, so the forecast hook must be
    // looked up at the click. The ledger hooks are left empty from here on, and the tool's
    // destruction has to cope with that.
    YDKProjWidgetTool::Services services;
    // Pointers are stored as void pointers so that QVariant needs no registered type for them;
    // they are cast the same way for the comparison below.
    services.forecastWindow = [&made](YDKProject *project, YDKWeatherCache *cache, QWidget *parent) {
        made.append({QVariant::fromValue<void *>(project), QVariant::fromValue<void *>(cache),
            QVariant::fromValue<QObject *>(parent)});
        return new QDialog;
    };
    YDKProjWidgetTool::setServices(services);

    // The forecast: centred across the screen's width at 120, each time a new window.
    QSize size;
    QPoint pos;
    for (QAction *action : {tool->weatherAction(), tool->startWeatherAction()}) {
        // The trigger does not return while the modal window is open, so size and position are
        // copied out in the second callback, before the window is gone.
        withFirstModal([action] { action->trigger(); },
            [&](QWidget *w) {
                size = w->size();
                pos = w->pos();
            });
        QCOMPARE(size, QSize(956, 727));
        const int width = QGuiApplication::primaryScreen()->geometry().width();
        // On a screen 1920 wide the left edge is (1920 - 956) / 2 = 482. The height of the screen
        // plays no part.
        QCOMPARE(pos, QPoint((width - 956) / 2, 120));
    }
    QCOMPARE(made.size(), 2);
    QCOMPARE(made.at(0).at(0).value<void *>(), static_cast<void *>(m_fixture.project.get()));
    QCOMPARE(made.at(0).at(1).value<void *>(), static_cast<void *>(tool->weatherCache()));
    // Both windows get the tool's own cache, so weather fetched for one can serve the other.
    QCOMPARE(made.at(1).at(1).value<void *>(), static_cast<void *>(tool->weatherCache()));
    QCOMPARE(made.at(0).at(2).value<QObject *>(), tool);

    QString title;
    QSize panel;
    withFirstModal([tool] { tool->partnerAction()->trigger(); },
        [&](QWidget *w) {
            title = static_cast<YDKDialog *>(w)->titleWidget()->titleLabel()->text().trimmed();
            // If the panel is missing, the size keeps its invalid default and the comparison with
            // 740 by 570 fails, instead of a null pointer being read.
            if (QWidget *content = w->findChild<QWidget *>(QStringLiteral("partnerPanel")))
                panel = content->size();
            // Qt::Tool consists of several bits, and testFlag asks for all of them, so a plain
            // dialog does not pass.
            QVERIFY(w->windowFlags().testFlag(Qt::Tool));
        });
    QCOMPARE(title, YDKProjWidgetTool::kPartnerFullName);
    QCOMPARE(panel, QSize(740, 570));

    QSize frame;
    bool typeRowHidden = false, nameRowShown = false;
    // Starts with a mode other than the expected one, so the check fails if the callback never
    // gets to set it.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    withFirstModal([tool] { tool->showAttachmentDialog(); },
        [&](QWidget *w) {
            title = static_cast<YDKDialog *>(w)->titleWidget()->titleLabel()->text().trimmed();
            frame = w->size();
            auto *files = w->findChild<QFileDialog *>();
            // Inside a lambda QVERIFY leaves just the lambda. That keeps the lines below from
            // using a null pointer, and the outer comparisons still run.
            QVERIFY(files);
            mode = files->fileMode();
            // fileTypeCombo and fileNameEdit are the object names in Qt's own file dialog, so this
            // works with the widget-based dialog and not with a native one. isHidden tells whether
            // the widget itself was hidden, whatever its parents do.
            typeRowHidden = files->findChild<QWidget *>(QStringLiteral("fileTypeCombo"))->isHidden();
            nameRowShown = !files->findChild<QWidget *>(QStringLiteral("fileNameEdit"))->isHidden();
        });
    QCOMPARE(title, QStringLiteral("上传附件"));
    QCOMPARE(frame, QSize(743, 599));
    QCOMPARE(mode, QFileDialog::ExistingFiles);
    QVERIFY(typeRowHidden);
    QVERIFY(nameRowShown);

    // Both weather buttons record the same name, although their captions differ. The attachment
    // record appears even though the dialog was opened by a direct call and not by its action.
    QCOMPARE(m_records,
        QStringList({QStringLiteral("天气预报"), QStringLiteral("天气预报"), YDKProjWidgetTool::kPartnerShortName,
            QStringLiteral("附件")}));
}

// The counts are taken relative to the start, since other observers may already be registered. The
// tool adds one observer and runs ledgerInit when built, and undoes both when destroyed.
void tst_ProjWidgetTool::ledgerLifetime()
{
    const int before = QObserver::observers().size();
    makeTool();
    QCOMPARE(m_ledger, QStringList {QStringLiteral("init p1")});
    QCOMPARE(QObserver::observers().size(), before + 1);
    m_tool.reset();
    QCOMPARE(m_ledger, QStringList({QStringLiteral("init p1"), QStringLiteral("release")}));
    QCOMPARE(QObserver::observers().size(), before);
    // A request after the window went reaches nobody.
    QObserver::notifyAll(QVariant(), QStringLiteral("t"), QStringLiteral("n"));
}

void tst_ProjWidgetTool::attachments()
{
    YDKProjWidgetTool *tool = makeTool();
    const QString path = writeTable(QStringLiteral("t1"));
    // openTable gives the tab's index, and a negative one means failure. The tab is then made
    // current, so that the attachments have a table to go to.
    QVERIFY(m_container->openTable(path, QStringLiteral("t1")) >= 0);
    m_container->setCurrentIndex(0);

    // Sets the length with resize instead of writing content, as only name and size matter here.
    // An empty string stands for a file that could not be made.
    const auto make = [this](const QString &name, qint64 size) {
        const QString file = m_fixture.dir->filePath(name);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            return QString();
        return file;
    };
    // The second file is 10 * 1024 * 1024 + 1 = 10485761 bytes, one more than 10 MiB, and draws
    // the "too large" box.
    const QStringList files {make(QStringLiteral("a.pdf"), 2048), make(QStringLiteral("b.pdf"), 10485761),
        make(QStringLiteral("c.pdf"), 10)};
    QVERIFY(!files.contains(QString()));
    YDKMessageBoxScript boxes;
    tool->doImportAttFiles(files);
    QCOMPARE(boxes.texts().join(','), QStringLiteral("附件过大"));
    QCOMPARE(boxes.shown().at(0).parent, nullptr);
    // The first file was stored before the large one was met, and the small third file is missing
    // too: the import ends at the first file that is too large and does not skip over it.
    QCOMPARE(m_fixture.store->attachments().size(), 1);
    QCOMPARE(m_fixture.store->attachments().at(0).name, QStringLiteral("a.pdf"));

    const YDKExcelTabInfo info = m_container->getTabInfoList().at(0);
    QList<YDKFileButton *> buttons;
    for (int i = 0; i < info.attachmentLayout->count(); ++i) {
        // Layout entries such as spacers have no widget; the cast turns their null into null
        // again, so they are passed over.
        if (auto *b = qobject_cast<YDKFileButton *>(info.attachmentLayout->itemAt(i)->widget()))
            buttons.append(b);
    }
    QCOMPARE(buttons.size(), 1);
    // 2048 / 1024 = 2.00, written with two decimals.
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("a.pdf (2.00KB)"));
    // The button opens the project's copy of the picked file.
    QCOMPARE(buttons.at(0)->filePath(), m_fixture.project->attFilePath() + QStringLiteral("a.pdf"));
    QCOMPARE(QFileInfo(buttons.at(0)->filePath()).size(), 2048);
    QVERIFY(!buttons.at(0)->icon().isNull());
}

// A request needs exactly three values: the creator, the new table's name and the name of the node
// that supplies the template. With two or four nothing is emitted. The name 汇总 does not match
// 汇总模板, so part of a node's name is not enough.
void tst_ProjWidgetTool::ledgerRequests_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("throws"); // the table creation throws, as a failing creator does
    QTest::newRow("two values") << 2 << QStringLiteral("汇总模板") << QString() << false;
    QTest::newRow("four values") << 4 << QStringLiteral("汇总模板") << QString() << false;
    QTest::newRow("three values") << 3 << QStringLiteral("汇总模板")
                                  << QStringLiteral("creator;new 汇总表 tpl-sum;null") << false;
    QTest::newRow("no matching node") << 3 << QStringLiteral("汇总") << QStringLiteral("creator;null") << false;
    QTest::newRow("creation throws") << 3 << QStringLiteral("汇总模板")
                                     << QStringLiteral("creator;new 汇总表 tpl-sum;null") << true;
}

// Follows one request through the tool's signals. The creator is announced, the table is asked for
// with the template id of the matching node, and the creator is withdrawn with null. That last
// step must come even when the creation throws, or the creator would stay announced after the
// request; the exception still reaches the caller.
void tst_ProjWidgetTool::ledgerRequests()
{
    QFETCH(int, count);
    QFETCH(QString, node);
    QFETCH(QString, events);
    QFETCH(bool, throws);
    add(makeItem(QStringLiteral("n1"), QStringLiteral("汇总模板"), QString(), QStringLiteral("tpl-sum")));
    YDKProjWidgetTool *tool = makeTool();
    LedgerCreator creator;
    qRegisterMetaType<LedgerCreator *>();
    // Lets a variant holding the derived pointer be read as a base pointer. Converters last for
    // the whole process and Qt warns about a second registration, so later rows skip it.
    if (!QMetaType::hasRegisteredConverterFunction<LedgerCreator *, YDKContextCreator *>())
        QMetaType::registerConverter<LedgerCreator *, YDKContextCreator *>();
    QStringList seen;
    connect(tool, &YDKProjWidgetTool::createContextCreator, this, [&](YDKContextCreator *c) {
        seen.append(c == &creator ? QStringLiteral("creator") : c ? QStringLiteral("other") : QStringLiteral("null"));
    });
    connect(tool, &YDKProjWidgetTool::doNewExcel, this,
        [&](const QString &name, const QString &templateId, QStringList &values, QString &ids, const QString &date) {
            // The remaining arguments must arrive empty. If they do not, the lambda returns here
            // and the "new" event is missing from the list as well.
            QVERIFY(values.isEmpty() && ids.isEmpty() && date.isEmpty());
            seen.append(QStringLiteral("new %1 %2").arg(name, templateId));
            if (throws)
                throw YDKException(QStringLiteral("下标错误"));
        });
    // Always four values; the row's count cuts the list down with mid, so one list serves every
    // length.
    QVariantList values {QVariant::fromValue(&creator), QStringLiteral("汇总表"), node, QStringLiteral("x")};
    if (throws)
        QVERIFY_EXCEPTION_THROWN(tool->onTestAccountCount(values.mid(0, count)), YDKException);
    else
        tool->onTestAccountCount(values.mid(0, count));
    QCOMPARE(seen.join(QLatin1Char(';')), events);
}

void tst_ProjWidgetTool::findLogTableItem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("excluded");
    QTest::addColumn<QString>("found"); // node id, empty for none
    // The part before the first "_" is compared: "2026-12-01_晴" gives "2026-12-01". With log1
    // excluded, the same date leads on to log3, whose name starts alike.
    QTest::newRow("date before the first _") << "2026-12-01" << QString() << "log1";
    QTest::newRow("excluded table id") << "2026-12-01"
                                       << "log1"
                                       << "log3";
    QTest::newRow("name without _") << "2026-12-02" << QString() << "log2";
    // log3 bears exactly this name but is compared by its "2026-12-01" part, so it is not found.
    QTest::newRow("whole name with _ is no match") << "2026-12-01_复制" << QString() << QString();
    // The id belongs to a table two levels below log2. The answer is the folder's direct child
    // above it, not the nested item.
    QTest::newRow("descendant's table id") << "deep" << QString() << "log2";
    QTest::newRow("no match") << "2026-12-09" << QString() << QString();
}

void tst_ProjWidgetTool::findLogTableItem()
{
    QFETCH(QString, name);
    QFETCH(QString, excluded);
    QFETCH(QString, found);
    // Builds a root with the log folder under it, three logs in the folder and a table nested in
    // the second log.
    QTreeWidgetItem *root = add(makeItem(QStringLiteral("root"), QStringLiteral("P")));
    QTreeWidgetItem *folder
        = add(makeItem(QStringLiteral("logs"), QStringLiteral("施工日志"), QStringLiteral("xLogTable")), root);
    add(makeItem(QStringLiteral("log1"), QStringLiteral("2026-12-01_晴"), QString(), QStringLiteral("tpl"),
            QStringLiteral("log1")),
        folder);
    QTreeWidgetItem *second = add(makeItem(QStringLiteral("log2"), QStringLiteral("2026-12-02"), QString(),
                                      QStringLiteral("tpl"), QStringLiteral("log2")),
        folder);
    QTreeWidgetItem *inner = add(makeItem(QStringLiteral("in"), QStringLiteral("in")), second);
    add(makeItem(QStringLiteral("deep"), QStringLiteral("d"), QString(), QString(), QStringLiteral("deep")), inner);
    add(makeItem(QStringLiteral("log3"), QStringLiteral("2026-12-01_复制"), QString(), QStringLiteral("tpl"),
            QStringLiteral("log3")),
        folder);
    // Tables made from the log template carry its tag as well; the logs live under the folder
    // whatever order the node map hands the tagged items out in.
    for (int k = 0; k < 40; ++k) {
        // With the folder, 41 items share the tag and the caption. The folder is the one that is
        // no table and has the logs as children, so taking just any tagged item would give a wrong
        // answer.
        const QString id = QStringLiteral("tagged%1").arg(k);
        add(makeItem(id, QStringLiteral("施工日志"), QStringLiteral("xLogTable"), QStringLiteral("tpl"), id), root);
    }
    YDKProjWidgetTool *tool = makeTool();
    QTreeWidgetItem *item = tool->findLogTableItem(name, excluded);
    // A null result becomes an empty string, which is how the rows write "none".
    QCOMPARE(item ? item->data(0, NodeIdRole).toString() : QString(), found);
}

// Copies one table file under two new dates and checks the tree item, the node map, the store's
// entry and the file on disk for the newest copy.
void tst_ProjWidgetTool::copyLogTable()
{
    QTreeWidgetItem *folder
        = add(makeItem(QStringLiteral("logs"), QStringLiteral("施工日志"), QStringLiteral("xLogTable")));
    add(makeItem(QStringLiteral("old"), QStringLiteral("2026-12-01"), QString(), QStringLiteral("tpl-log"),
            QStringLiteral("old")),
        folder);
    QVERIFY(!writeTable(QStringLiteral("src")).isEmpty());
    YDKProjWidgetTool *tool = makeTool();
    // The template id and the log node are set beforehand, since copyLogTable is given just the
    // source id and the dates. They come back below as the copy's template and parent.
    tool->setLogTemplateID(QStringLiteral("tpl-log"));
    tool->logNodeId = QStringLiteral("logs");
    tool->copyLogTable(QStringLiteral("src"), {QStringLiteral("2026-12-02"), QStringLiteral("2026-12-03")});

    QCOMPARE(folder->childCount(), 3);
    // Each copy is put in at the top, so the date handed over last comes first and the old log
    // moves down to index 2.
    QCOMPARE(folder->child(0)->text(0), QStringLiteral("2026-12-03_复制"));
    QCOMPARE(folder->child(1)->text(0), QStringLiteral("2026-12-02_复制"));
    QTreeWidgetItem *item = folder->child(0);
    // One new id serves as node id, table id, key in the map and in the store, and name of the
    // file.
    const QString id = item->data(0, NodeIdRole).toString();
    QCOMPARE(item->data(0, TableIdRole).toString(), id);
    QCOMPARE(item->data(0, TableCounterRole).toInt(), 1);
    QCOMPARE(item->data(0, NodeNameRole).toString(), QStringLiteral("2026-12-03_复制"));
    QCOMPARE(item->data(0, TableNameRole).toString(), QStringLiteral("2026-12-03_复制"));
    QCOMPARE(item->data(0, TemplateIdRole).toString(), QStringLiteral("tpl-log"));
    QCOMPARE(item->data(0, IsTableRole).toBool(), true);
    QCOMPARE(item->data(0, ParentIdRole).toString(), QStringLiteral("logs"));
    QCOMPARE(item->data(0, OrderIndexRole).toInt(), 1);
    QVERIFY(!item->icon(0).isNull());
    QCOMPARE(m_items.value(id), item);

    const DocumentStore::Table *stored = m_fixture.store->table(id);
    QVERIFY(stored);
    QCOMPARE(stored->name, QStringLiteral("2026-12-03_复制"));
    QCOMPARE(stored->templateId, QStringLiteral("tpl-log"));
    QCOMPARE(stored->parentId, QStringLiteral("logs"));
    QCOMPARE(stored->counter, 1);
    QFile source(m_fixture.project->editPath() + QStringLiteral("src.ydk"));
    QFile copy(m_fixture.project->editPath() + id + QStringLiteral(".ydk"));
    QVERIFY(source.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    // The copy is the same byte for byte; the new name is kept in the tree and the store, not in
    // the file.
    QCOMPARE(copy.readAll(), source.readAll());
}

// The service refuses the upload. Two names are passed but one call is counted, so the first
// refusal ends the run. No item is added, and the file already copied for it is gone from the edit
// folder again.
void tst_ProjWidgetTool::copyLogTableRefused()
{
    QTreeWidgetItem *folder
        = add(makeItem(QStringLiteral("logs"), QStringLiteral("施工日志"), QStringLiteral("xLogTable")));
    QVERIFY(!writeTable(QStringLiteral("src")).isEmpty());
    YDKProjWidgetTool *tool = makeTool();
    tool->logNodeId = QStringLiteral("logs");
    m_double.document().setReply(QStringLiteral("/api/v2/interface/table/uploadTable"), QJsonObject {{"state", "500"}},
        DocumentServiceDouble::Encoding::Aes128);
    YDKMessageBoxScript boxes;
    tool->copyLogTable(QStringLiteral("src"), {QStringLiteral("a"), QStringLiteral("b")});
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("文件生成失败")});
    // This box belongs to the tool, unlike the one for a large attachment, which is shown without
    // a parent.
    QCOMPARE(boxes.shown().at(0).parent, tool);
    QCOMPARE(folder->childCount(), 0);
    QCOMPARE(QDir(m_fixture.project->editPath()).entryList(QDir::Files), QStringList {QStringLiteral("src.ydk")});
    QCOMPARE(WorkspaceFixture::callsTo(m_double, QStringLiteral("uploadTable")), 1);
}

// Each row takes away one thing the copy needs: the log node's id, an item for that id, or the
// source file.
void tst_ProjWidgetTool::copyLogTableWithoutPlace_data()
{
    QTest::addColumn<QString>("logNode");
    QTest::addColumn<bool>("withSource");
    QTest::newRow("log node unset") << QString() << true;
    QTest::newRow("log node without item") << QStringLiteral("gone") << true;
    QTest::newRow("source missing") << QStringLiteral("logs") << false;
}

// These cases end in an exception, where a refused upload ends in a message box. They have to fail
// before anything is uploaded or left on disk.
void tst_ProjWidgetTool::copyLogTableWithoutPlace()
{
    QFETCH(QString, logNode);
    QFETCH(bool, withSource);
    QTreeWidgetItem *folder
        = add(makeItem(QStringLiteral("logs"), QStringLiteral("施工日志"), QStringLiteral("xLogTable")));
    if (withSource)
        QVERIFY(!writeTable(QStringLiteral("src")).isEmpty());
    YDKProjWidgetTool *tool = makeTool();
    tool->logNodeId = logNode;
    // Stays empty if nothing is thrown, and the comparison below then fails.
    QString message;
    try {
        tool->copyLogTable(QStringLiteral("src"), {QStringLiteral("a")});
    } catch (const YDKException &e) {
        message = e.message();
    }
    QCOMPARE(message, QStringLiteral("文件生成失败"));
    QCOMPARE(folder->childCount(), 0);
    QCOMPARE(WorkspaceFixture::callsTo(m_double, QStringLiteral("uploadTable")), 0);
    // With a source its own file is the one left; without one the folder stays empty, so no
    // half-made copy remains.
    QCOMPARE(QDir(m_fixture.project->editPath()).entryList(QDir::Files).size(), withSource ? 1 : 0);
}

QTEST_MAIN(tst_ProjWidgetTool)
#include "tst_projwidgettool.moc"
