// The page's disclosure and standards requests: the standard check, the division tree fetched
// once, the chooser dialog, the refusals and the two topics' payloads.
#include "DocumentStore.h"
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "ServiceDouble.h"
#include "TopicSink.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKSelecteSubItemWidget.h"
#include "YDKTitleWidget.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QByteArray kDivisionTree = R"({"state":"200","data":[
 {"id":1,"jyp_name":"主体结构","jyp_pid":0,"flood_type":0},
 {"id":2,"jyp_name":"混凝土","jyp_pid":1,"flood_type":1},
 {"id":3,"jyp_name":"钢筋","jyp_pid":2,"flood_type":2}
]})";

struct Modal
{
    bool seen = false;
    QString title;
    QSize size;
    bool tool = false;
    bool chooser = false;
    QWidget *parent = nullptr;
};

// Runs fn and records, then closes, the first frame that is not a message box.
Modal runModal(const std::function<void()> &fn)
{
    Modal modal;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *frame = qobject_cast<YDKDialog *>(QApplication::activeModalWidget());
        if (!frame || qobject_cast<YDKMessageBox *>(frame))
            return;
        poll.stop();
        modal.seen = true;
        modal.title = frame->titleWidget()->titleLabel()->text().trimmed();
        modal.size = frame->size();
        modal.tool = frame->windowFlags().testFlag(Qt::Tool);
        modal.chooser = !frame->findChildren<YDKSelecteSubItemWidget *>().isEmpty();
        modal.parent = frame->parentWidget();
        frame->close();
    });
    poll.start();
    fn();
    return modal;
}

int jypCalls(DocumentServiceDouble &service)
{
    int n = 0;
    for (const DocumentCall &call : service.calls())
        n += call.request.path.contains("getJyp") ? 1 : 0;
    return n;
}

QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &name)
{
    auto *item = parent ? new QTreeWidgetItem(parent, QStringList {name}) : new QTreeWidgetItem(QStringList {name});
    item->setData(0, NodeIdRole, name);
    item->setData(0, NodeNameRole, name);
    return item;
}

} // namespace

class tst_RecordActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void disclosureNeedsTheNationalStandard_data();
    void disclosureNeedsTheNationalStandard();
    void divisionTreeIsDownloadedOnce();
    void failedDownloadShowsNoChooser();
    void disclosureRequest();
    void standardPayload();

private:
    YDKProjWidget *makePage(const QStringList &standards);

    ServiceDouble m_double;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<YDKProjWidget> m_page;
};

void tst_RecordActions::initTestCase()
{
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
}

void tst_RecordActions::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    platform::setProgramFolderOverride(m_folder->path());
    m_store = std::make_unique<DocumentStore>();
    m_store->install(m_double.document());
    m_store->setDivisionTree(1, QStringLiteral("全国"), kDivisionTree);
    m_double.document().clearCalls();
}

void tst_RecordActions::cleanup()
{
    {
        YDKMessageBoxScript quiet;
        m_page.reset();
    }
    m_project.reset();
}

YDKProjWidget *tst_RecordActions::makePage(const QStringList &standards)
{
    YDKProjectInfo info;
    info.userId = QStringLiteral("u");
    info.proId = QStringLiteral("p");
    info.proName = QStringLiteral("综合楼工程");
    info.location = 2;
    for (const QString &name : standards)
        info.roots.append(YDKProjectRoot {QStringLiteral("r"), name, {}});
    m_project = std::make_unique<YDKProject>(info);
    m_page = std::make_unique<YDKProjWidget>(m_project.get(), nullptr, true, nullptr);
    return m_page.get();
}

void tst_RecordActions::disclosureNeedsTheNationalStandard_data()
{
    QTest::addColumn<QStringList>("standards");
    QTest::addColumn<bool>("chooser");
    QTest::newRow("contained") << QStringList {QStringLiteral("DB13 x"), QStringLiteral("《GB50300-2013》统一标准")}
                               << true;
    QTest::newRow("lower case") << QStringList {QStringLiteral("gb50300-2013")} << false;
    QTest::newRow("none") << QStringList {} << false;
}

void tst_RecordActions::disclosureNeedsTheNationalStandard()
{
    QFETCH(QStringList, standards);
    QFETCH(bool, chooser);
    YDKProjWidget *page = makePage(standards);
    YDKMessageBoxScript boxes;
    const Modal modal = runModal([page] { page->disclosureTable(); });
    QCOMPARE(modal.seen, chooser);
    QCOMPARE(boxes.texts(), chooser ? QStringList {} : QStringList {QStringLiteral("没有分部-分项数据")});
    if (!chooser) {
        QCOMPARE(boxes.shown().first().parent, nullptr);
        QCOMPARE(jypCalls(m_double.document()), 0);
    }
}

void tst_RecordActions::divisionTreeIsDownloadedOnce()
{
    YDKProjWidget *page = makePage({QStringLiteral("GB50300-2013")});
    YDKMessageBoxScript boxes;
    const Modal first = runModal([page] { page->disclosureTable(); });
    QVERIFY(first.seen);
    QCOMPARE(first.title, QStringLiteral("选择分部-分项"));
    QCOMPARE(first.size, QSize(680, 590));
    QVERIFY(first.tool);
    QVERIFY(first.chooser);
    QCOMPARE(first.parent, page);
    QCOMPARE(jypCalls(m_double.document()), 1);
    QVERIFY(QFile::exists(page->divisionTreePath()));
    QVERIFY(page->divisionTreePath().startsWith(m_project->editPath()));
    QVERIFY(page->divisionTreePath().endsWith(QStringLiteral("projectWorkDivision全国StandardTree.txt")));

    m_double.document().clearCalls();
    QVERIFY(runModal([page] { page->disclosureTable(); }).seen);
    QCOMPARE(jypCalls(m_double.document()), 0);
    QVERIFY(boxes.texts().isEmpty());
}

void tst_RecordActions::failedDownloadShowsNoChooser()
{
    m_store->setDivisionTree(1, QStringLiteral("全国"), R"({"state":"500"})");
    YDKProjWidget *page = makePage({QStringLiteral("GB50300-2013")});
    YDKMessageBoxScript boxes;
    QVERIFY(!runModal([page] { page->disclosureTable(); }).seen);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("文件下载失败")});
    QCOMPARE(boxes.shown().first().parent, page);
    QVERIFY(!QFile::exists(page->divisionTreePath()));
}

void tst_RecordActions::disclosureRequest()
{
    YDKProjWidget *page = makePage({});
    TopicSink sink;
    subscribeTopic(LumoTopics::CreateDisclosurTable, &sink, SLOT(take(QVariantList)));
    QTreeWidgetItem *existing = node(nullptr, QStringLiteral("钢筋技术交底"));
    page->projectTree()->addTopLevelItem(existing);
    page->treeItems().insert(QStringLiteral("n1"), existing);

    YDKMessageBoxScript boxes;
    page->doNewDisclosurTable(QStringLiteral("主体结构"), QStringLiteral("混凝土"), QString());
    existing->setData(0, NodeNameRole, QStringLiteral("模板技术交底"));
    page->doNewDisclosurTable(QStringLiteral("主体结构"), QStringLiteral("混凝土"), QStringLiteral("模板"));
    existing->setData(0, NodeNameRole, QStringLiteral("abc技术交底"));
    page->doNewDisclosurTable(QStringLiteral("主体结构"), QStringLiteral("混凝土"), QStringLiteral("ABC"));
    QCOMPARE(boxes.texts(),
        (QStringList {QStringLiteral("请选择分项"), QStringLiteral("该表格的技术交底已经创建"),
            QStringLiteral("该表格的技术交底已经创建")}));
    QCOMPARE(boxes.shown().at(1).parent, nullptr);
    QVERIFY(sink.received.isEmpty());

    // The project tree had no disclosure folder: the template id stays empty.
    page->doNewDisclosurTable(QStringLiteral("主体结构"), QStringLiteral("混凝土"), QStringLiteral("钢筋"));
    QCOMPARE(sink.received,
        (QList<QVariantList> {{QStringLiteral("钢筋技术交底"), QString(), QStringLiteral("钢筋"),
            QStringLiteral("主体结构"), QStringLiteral("混凝土")}}));
}

void tst_RecordActions::standardPayload()
{
    YDKProjWidget *page = makePage({});
    TopicSink sink;
    subscribeTopic(LumoTopics::ProjWidgetShowStandard, &sink, SLOT(take(QVariantList)));
    QTreeWidgetItem *folder = node(nullptr, QStringLiteral("地基与基础"));
    QTreeWidgetItem *table = node(folder, QStringLiteral("土方开挖检验批"));
    page->projectTree()->addTopLevelItem(folder);

    page->showStandard(); // no current item
    page->projectTree()->setCurrentItem(folder);
    page->showStandard(); // a top-level item has no folder
    page->projectTree()->setCurrentItem(table);
    page->showStandard();
    QCOMPARE(sink.received,
        (QList<QVariantList> {{false, QString()}, {false, QString()}, {true, QStringLiteral("地基与基础")}}));
}

QTEST_MAIN(tst_RecordActions)
#include "tst_recordactions.moc"
