// Related tables printed through the print dialog's "关联表" without ever being opened carry
// what opening them shows: the request form's project, unit and people fields and the original
// record, filled by the same code the tab runs, compared field by field (pdftotext) with the
// same table opened in a tab.
#include "../DemoFill.h"
#include "../PrintCheck.h"

#include "ContainerFixture.h"
#include "TemplateCopy.h"

#include "YDKConstants.h"
#include "YDKExcelWidgetOwner.h"
#include "YDKPrintDlg.h"
#include "YDKProjectData.h"
#include "YDKTableFile.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

class FakePage : public QWidget, public YDKExcelWidgetOwner
{
public:
    QString templateNameOfTable(const QString &tableId) const override { return tableId; }
    QString nodeNameById(const QString &id) const override { return QStringLiteral("表") + id; }
    void recordButtonEnable(const QVariantList &) override { }
};

QString pdfText(const QString &path)
{
    QString text;
    for (const printcheck::Word &w : printcheck::readWords(path).words)
        text += w.text;
    return text;
}

QString squeezed(const QString &text)
{
    return printcheck::squeezed(text);
}

} // namespace

class tst_LinkedPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void unopenedPrintsAsOpened_data();
    void unopenedPrintsAsOpened();
    void eachTablePrintedOnce_data();
    void eachTablePrintedOnce();

private:
    QString writeTable(const QString &id, const QString &templ);
    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<FakePage> m_page;
    std::unique_ptr<YDKExcelWidget> m_container;
};

void tst_LinkedPrint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed");
    m_project = makeOfflineProject(m_dir.path());
    YDKProjectDetails details;
    details.projectName = QStringLiteral("演示住宅楼工程");
    details.constructionCompany = QStringList {QStringLiteral("北京城建建设工程有限公司")};
    details.supervisorCompany = QStringList {QStringLiteral("北京建工监理有限公司")};
    m_project->projectData()->setProjectDetails(details);
    auto contacts = YDKContactListPtr::create();
    for (const auto &[position, name] :
        {std::pair<QString, QString> {QStringLiteral("项目经理"), QStringLiteral("张建国")},
            {QStringLiteral("专业监理工程师"), QStringLiteral("李振华")}}) {
        auto *contact = new YDKContactInfo;
        contact->position = position;
        contact->contactName = name;
        contacts->append(contact);
    }
    m_project->projectData()->setContacts(contacts);
}

void tst_LinkedPrint::cleanup()
{
    closeQuietly(m_container);
    m_page.reset();
    CellControl::setPrintPdfFolder(QString());
}

QString tst_LinkedPrint::writeTable(const QString &id, const QString &templ)
{
    return writeTemplateCopy(
        kTemplates + QLatin1Char('/') + templ + kTableFileExtension, m_project->editPath() + id + kTableFileExtension);
}

void tst_LinkedPrint::unopenedPrintsAsOpened_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("filled"); // texts the opened table must show, and print

    QTest::newRow("request form") << "demo-tpl-05"
                                  << QStringList {"演示住宅楼工程", "北京建工监理有限公司", "北京城建建设工程有限公司",
                                         "张建国", "李振华"};
    QTest::newRow("original record") << "demo-tpl-02" << QStringList();
}

void tst_LinkedPrint::unopenedPrintsAsOpened()
{
    QFETCH(QString, templ);
    QFETCH(QStringList, filled);
    m_page = std::make_unique<FakePage>();
    m_container = std::make_unique<YDKExcelWidget>(m_project.get(), m_page.get());
    const QString lot = writeTable(QStringLiteral("lot"), QStringLiteral("demo-tpl-01"));
    const QString related = writeTable(QStringLiteral("rel"), templ);
    const QString opened = writeTable(QStringLiteral("shown"), templ);
    QVERIFY(!lot.isEmpty() && !related.isEmpty() && !opened.isEmpty());

    // What opening the table shows: its named cells as the tab fills them.
    QCOMPARE(m_container->openTable(opened, QStringLiteral("表shown")), 1);
    QByteArray document, config;
    QVERIFY(readTableFile(opened, document, config));
    QAxWidget *shownControl = m_container->getCurrentOcx();
    QStringList fields;
    for (const demofill::NamedCell &n : demofill::namedCells(config)) {
        const QString text
            = shownControl->dynamicCall("GetCellString(int, int, int)", n.col, n.row, n.sheet).toString();
        if (!squeezed(text).isEmpty())
            fields << text;
    }
    for (const QString &text : filled)
        QVERIFY2(fields.contains(text), qPrintable(fields.join(QLatin1Char('|'))));
    m_container->closeTab(m_container->getCurrentIndex(), false, false);

    // The lot table is open; its related table never was.
    QStringList relations {QStringLiteral("lot"), QStringLiteral("rel")};
    QCOMPARE(m_container->openTable(lot, QStringLiteral("表lot"), &relations), 1);
    const int lotTab = m_container->getCurrentIndex();
    const QByteArray relatedBefore = contents(related);
    const QString pdfFolder = m_dir.path() + QStringLiteral("/pdf-") + templ;
    CellControl::setPrintPdfFolder(pdfFolder);
    YDKPrintDlg dialog(
        m_container->getCurrentFilePath(), m_project->cacheFolderFor(lot), m_container->getCurrentOcx(), nullptr);
    dialog.setLinkTableList(m_container->getRelationTablePaths(lotTab));
    YDKExcelWidget *tabs = m_container.get();
    dialog.setLinkedTableLoader(
        [tabs](const QString &path, QByteArray *part) { return tabs->loadTableAsOpened(path, part); });
    dialog.findChild<QCheckBox *>(QStringLiteral("PrintCurrentPageCheckBox"))->setChecked(false);
    dialog.findChild<QCheckBox *>(QStringLiteral("LinkTableCheckBox"))->setChecked(true);
    YDKMessageBoxScript boxes({1024, 1024});
    dialog.findChild<QPushButton *>(QStringLiteral("printButton"))->click();

    const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    QVERIFY(!pdfs.isEmpty());
    QString printed;
    for (const QString &pdf : pdfs)
        printed += pdfText(QDir(pdfFolder).filePath(pdf));
    // Field by field: every text the opened table shows in a named cell is on the paper.
    for (const QString &text : qAsConst(fields))
        QVERIFY2(
            printed.contains(squeezed(text)), qPrintable(QStringLiteral("\"%1\" not printed: %2").arg(text, printed)));
    // The print names its files; the lot table's tab saw nothing of the filling.
    QVERIFY2(!boxes.texts().isEmpty() && boxes.texts().constLast().contains(QDir::toNativeSeparators(pdfFolder)),
        qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QVERIFY(!m_container->getTabInfoList().value(lotTab).modified);
    // Saved as a print from its tab saves it: the filled document, the file still readable.
    QVERIFY(contents(related) != relatedBefore || filled.isEmpty());
    QVERIFY(readTableFile(related, document, config));
}

void tst_LinkedPrint::eachTablePrintedOnce_data()
{
    QTest::addColumn<QStringList>("listed"); // the current tab's relation list
    QTest::newRow("current first") << QStringList {"cur", "rel"};
    QTest::newRow("current last") << QStringList {"rel", "cur"};
    QTest::newRow("each named twice") << QStringList {"cur", "rel", "cur", "rel"};
}

// 当前表 and 关联表 ticked put the current table and each other table of its relation list on
// paper once, wherever the list names the current table and however often it names either;
// counted by a mark each table carries on its sheet.
void tst_LinkedPrint::eachTablePrintedOnce()
{
    QFETCH(QStringList, listed);
    m_page = std::make_unique<FakePage>();
    m_container = std::make_unique<YDKExcelWidget>(m_project.get(), m_page.get());
    // Each table's 检验批名称 label gives way to a mark of its own, saved.
    for (const QString &id : {QStringLiteral("rel"), QStringLiteral("cur")}) {
        const QString path = writeTable(id, QStringLiteral("demo-tpl-02"));
        QVERIFY(!path.isEmpty());
        QStringList relations = listed;
        QCOMPARE(m_container->openTable(path, QStringLiteral("表") + id, &relations), 1);
        QAxWidget *control = m_container->getCurrentOcx();
        bool marked = false;
        for (int row = 1; row < 12 && !marked; ++row) {
            for (int col = 1; col < 12 && !marked; ++col) {
                marked = control->dynamicCall("GetCellString(int, int, int)", col, row, 0).toString()
                    == QStringLiteral("检验批名称");
                if (marked)
                    control->dynamicCall(
                        "SetCellString(int, int, int, QString)", col, row, 0, QString(id + QStringLiteral("印记")));
            }
        }
        QVERIFY(marked);
        QVERIFY(m_container->saveTab(m_container->getCurrentIndex(), false) != 0);
        if (id == QLatin1String("rel"))
            m_container->closeTab(m_container->getCurrentIndex(), false, false);
    }
    const QString current = m_container->getCurrentFilePath();
    const QString pdfFolder
        = m_dir.path() + QStringLiteral("/once-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    QDir(pdfFolder).removeRecursively();
    CellControl::setPrintPdfFolder(pdfFolder);
    {
        YDKPrintDlg dialog(m_container->getCurrentFilePath(), m_project->cacheFolderFor(current),
            m_container->getCurrentOcx(), nullptr);
        dialog.setLinkTableList(m_container->getRelationTablePaths(m_container->getCurrentIndex()));
        YDKExcelWidget *tabs = m_container.get();
        dialog.setLinkedTableLoader(
            [tabs](const QString &path, QByteArray *part) { return tabs->loadTableAsOpened(path, part); });
        dialog.findChild<QCheckBox *>(QStringLiteral("PrintCurrentPageCheckBox"))->setChecked(true);
        dialog.findChild<QCheckBox *>(QStringLiteral("LinkTableCheckBox"))->setChecked(true);
        YDKMessageBoxScript boxes({1024, 1024});
        dialog.findChild<QPushButton *>(QStringLiteral("printButton"))->click();
    }
    int currentSheets = 0;
    int relatedSheets = 0;
    const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    for (const QString &pdf : pdfs) {
        const QString text = pdfText(QDir(pdfFolder).filePath(pdf));
        currentSheets += text.contains(QStringLiteral("cur印记")) ? 1 : 0;
        relatedSheets += text.contains(QStringLiteral("rel印记")) ? 1 : 0;
    }
    // Both tables are copies of one template: as many sheets of each, and nothing else.
    QVERIFY2(currentSheets >= 1, qPrintable(pdfs.join(QLatin1Char(' '))));
    QCOMPARE(relatedSheets, currentSheets);
    QCOMPARE(pdfs.size(), currentSheets + relatedSheets);
}

QTEST_MAIN(tst_LinkedPrint)
#include "tst_linkedprint.moc"
