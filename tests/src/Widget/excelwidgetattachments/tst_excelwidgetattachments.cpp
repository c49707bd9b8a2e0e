// The attachment row of table tabs against the service double's attachment store: buttons of
// listed attachments and their local copies, failed lists and downloads, deleting, adding the
// user's files to the current tab's table, and opening the copies.
#include "CellControl.h"
#include "ContainerFixture.h"
#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "ShellOpen.h"
#include "TemplateCopy.h"
#include "YDKConstants.h"
#include "YDKExcelWidget.h"
#include "YDKFileButton.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKServerManager.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"
#include "YDKUtils.h"

#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

const QString kTemplate = QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-05.ydk");
// Tests append the bare operation name, such as "download", so the trailing slash has to stay.
const QString kApi = QStringLiteral("/api/v2/interface/table/");
// These texts are compared whole with what the message boxes show, so a change of wording in the
// program has to be made here too.
const QString kDownloadFailed = QStringLiteral("文件下载失败");
const QString kUploadFailed = QStringLiteral("附件上传不成功");
const QString kOriginalRecord = QStringLiteral("原始记录表不能添加附件");

// Reads the layout the record points to at the moment of the call, so a second call with the same
// record sees buttons added or removed since. The stretch has no widget, and the cast turns that
// null into a skip. A record without a layout gives an empty list.
QList<YDKFileButton *> buttonsOf(const YDKExcelTabInfo &info)
{
    QList<YDKFileButton *> buttons;
    for (int i = 0; info.attachmentLayout && i < info.attachmentLayout->count(); ++i) {
        if (auto *button = qobject_cast<YDKFileButton *>(info.attachmentLayout->itemAt(i)->widget()))
            buttons.append(button);
    }
    return buttons;
}

QStringList textsOf(const QList<YDKFileButton *> &buttons)
{
    QStringList texts;
    for (const YDKFileButton *button : buttons)
        texts.append(button->text());
    return texts;
}

// QIcon has no comparison of its own, so icons are rendered at one fixed size and compared pixel
// by pixel.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

} // namespace

// Each test runs against a fresh store, temporary folder and project, while the service double
// lives for the whole run. A test first fills the store with attach(), then open() writes a table
// file and opens it in the container, which fetches the attachment list and builds the row. After
// that the test works the buttons and checks three places: the tab's layout, the store together
// with the double's recorded calls, and the URLs collected in m_opened.
class tst_ExcelWidgetAttachments : public QObject
{
    Q_OBJECT

public slots:
    // The desktop's handler of file URLs while a test watches.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    // Qt Test runs the private slots below as tests, in the order declared, with init() and
    // cleanup() around every data row. openUrl() is a public slot and the helpers are plain
    // methods, so none of them is taken for a test.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void listedButtons();
    void noAttachments_data();
    void noAttachments();
    void failedDownloadKeepsButtonsMade();
    void serverNameStaysInFolder();
    void remove_data();
    void remove();
    void refusedDelete();
    void addToCurrentTab_data();
    void addToCurrentTab();
    void failedUpload_data();
    void failedUpload();
    void originalRecordRefused_data();
    void originalRecordRefused();
    void openCopy_data();
    void openCopy();
    void failedOpen();

private:
    QString writeTable(const QString &id);
    YDKExcelWidget *container();
    void attach(const QString &tableId, const QString &id, const QString &name, const QByteArray &bytes);
    // Opens the table and answers its tab's record.
    YDKExcelTabInfo open(const QString &id);
    int requestsTo(const QString &operation);

    // Declared before the store, project and container, so it is destroyed after them.
    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<QWidget> m_page;
    std::unique_ptr<YDKExcelWidget> m_container;
    // Targets handed to the shell's open, in order; init() empties it for each test.
    QList<QUrl> m_opened;
};

void tst_ExcelWidgetAttachments::initTestCase()
{
    QVERIFY(m_double.start());
    // The double's address is read only once it has started, and the variable is set before the
    // first project or container exists.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    CellControl::registerControl();
}

void tst_ExcelWidgetAttachments::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Set before the project is built and taken back in cleanup() only after the project is gone.
    platform::setProgramFolderOverride(m_dir->path());
    m_store = std::make_unique<DocumentStore>();
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    project.userId = QStringLiteral("u1");
    m_store->addProject(project);
    // t1 carries most tests and t2 is the neighbour whose row must stay untouched. The third id
    // contains the marker that makes the container refuse attachments.
    for (const char *id : {"t1", "t2", "t9originalRecordTable"}) {
        DocumentStore::Table table;
        table.id = QLatin1String(id);
        table.projectId = project.id;
        m_store->addTable(table);
    }
    m_store->install(m_double.document());
    // requestsTo() counts from here on, so nothing from an earlier test or from the setup leaks
    // into its numbers.
    m_double.document().clearCalls();
    m_project = std::make_unique<YDKProject>(testProjectInfo());
    m_opened.clear();
    // What the shell's open hands to the desktop, as the desktop would get it.
    platform::setShellOpenHandler([this](const QString &target) {
        openUrl(QUrl::fromLocalFile(target));
        // True tells the caller that the file was opened; failedOpen() swaps in a handler that
        // answers false.
        return true;
    });
}

// Also runs after a failed check, so it can't rely on how far the test got. The order is the
// reverse of construction: the container goes before the page it stands on, and both go before the
// project they were built with. The handler captures this object and is taken off as well.
void tst_ExcelWidgetAttachments::cleanup()
{
    closeQuietly(m_container);
    m_page.reset();
    m_project.reset();
    platform::setShellOpenHandler(nullptr);
    platform::setProgramFolderOverride(QString());
}

void tst_ExcelWidgetAttachments::cleanupTestCase()
{
    // The instance is shared by all tests, so it is released once, after the last of them.
    YDKServerManager::releaseInstance();
}

// The path is joined without a separator, so editPath() has to end with one; the tests rely on the
// same for attFilePath().
QString tst_ExcelWidgetAttachments::writeTable(const QString &id)
{
    return writeTemplateCopy(kTemplate, m_project->editPath() + id + kTableFileExtension);
}

// The page and container are kept in the members, so repeated calls within a test reach the same
// container and its open tabs. The tests count on that when they call open() twice or open() and
// then container().
YDKExcelWidget *tst_ExcelWidgetAttachments::container()
{
    return containerOnPage(m_project.get(), m_page, m_container);
}

// Only puts the attachment in the store. The row is built when the table opens, so this has to
// come before open() for the button to be listed.
void tst_ExcelWidgetAttachments::attach(
    const QString &tableId, const QString &id, const QString &name, const QByteArray &bytes)
{
    DocumentStore::Attachment a;
    a.id = id;
    a.tableId = tableId;
    a.name = name;
    a.bytes = bytes;
    m_store->addAttachment(a);
}

YDKExcelTabInfo tst_ExcelWidgetAttachments::open(const QString &id)
{
    YDKExcelWidget *w = container();
    const QString path = writeTable(id);
    // Any answer but 1 counts as a failed open and gives a default record, which the callers catch
    // by checking attachmentWidget or the buttons.
    if (w->openTable(path, id) != 1)
        return YDKExcelTabInfo();
    // The record is a copy, but its widget and layout pointers lead to the live tab, so tests can
    // keep it and watch later changes through it.
    return w->getTabInfoList().value(w->findTab(path));
}

// Counts calls whose path equals the operation's exactly; the double keeps query values such as
// attid apart from the path.
int tst_ExcelWidgetAttachments::requestsTo(const QString &operation)
{
    int n = 0;
    for (const DocumentCall &call : m_double.document().calls())
        n += call.request.path == (kApi + operation).toLatin1() ? 1 : 0;
    return n;
}

void tst_ExcelWidgetAttachments::listedButtons()
{
    // Stored out of order: the row follows the ids.
    attach(QStringLiteral("t1"), QStringLiteral("b2"), QStringLiteral("照片.png"), QByteArray(300, 'p'));
    // The size is picked for its label: 12800 / 1024 = 12.5, shown as 12.50KB, while the 300 bytes
    // above stay in Bytes.
    attach(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("报告.docx"), QByteArray(12800, 'd'));
    // Belongs to another table, so it must give neither a button nor a local copy here.
    attach(QStringLiteral("t2"), QStringLiteral("c3"), QStringLiteral("别的.xlsx"), QByteArray(10, 'x'));
    YDKMessageBoxScript boxes;
    const YDKExcelTabInfo info = open(QStringLiteral("t1"));
    QVERIFY(info.attachmentWidget);
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(!info.attachmentWidget->isHidden());
    const QList<YDKFileButton *> buttons = buttonsOf(info);
    QCOMPARE(
        textsOf(buttons), QStringList({QStringLiteral("报告.docx(12.50KB)"), QStringLiteral("照片.png(300.00Bytes)")}));
    // The listed buttons stand before the stretch.
    QCOMPARE(info.attachmentLayout->count(), 3);
    QVERIFY(info.attachmentLayout->itemAt(2)->spacerItem());
    const QString folder = m_project->attFilePath();
    QCOMPARE(buttons.at(0)->attachmentId(), QStringLiteral("a1"));
    QCOMPARE(buttons.at(1)->attachmentId(), QStringLiteral("b2"));
    QCOMPARE(buttons.at(0)->filePath(), folder + QStringLiteral("报告.docx"));
    QCOMPARE(buttons.at(1)->filePath(), folder + QStringLiteral("照片.png"));
    QCOMPARE(contents(buttons.at(0)->filePath()), QByteArray(12800, 'd'));
    QCOMPARE(contents(buttons.at(1)->filePath()), QByteArray(300, 'p'));
    // Exactly the two listed copies: t2's file was not fetched and nothing else was left in the
    // folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    QCOMPARE(iconImage(buttons.at(0)->icon()), iconImage(QIcon(attachmentIconPath(QStringLiteral("docx")))));
    QCOMPARE(iconImage(buttons.at(1)->icon()), iconImage(QIcon(attachmentIconPath(QStringLiteral("png")))));
    // Without this, the two comparisons above would also pass if both icons were drawn blank.
    QVERIFY(iconImage(buttons.at(0)->icon()) != iconImage(buttons.at(1)->icon()));
    QCOMPARE(buttons.at(0)->objectName(), QStringLiteral("attFile"));
    QCOMPARE(buttons.at(0)->contextMenuPolicy(), Qt::CustomContextMenu);
    QStringList entries;
    // The order is part of the check, as other tests trigger entry 0 to open and entry 1 to
    // delete.
    for (const QAction *action : buttons.at(0)->menu()->actions())
        entries.append(action->text());
    QCOMPARE(entries, QStringList({QStringLiteral("打开"), QStringLiteral("删除")}));
}

void tst_ExcelWidgetAttachments::noAttachments_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("none stored") << "";
    QTest::newRow("HTTP 500") << "500";
    QTest::newRow("state 300") << "300";
}

// An empty list, an HTTP error and a refusing state must all look the same to the user: a hidden
// row, no message and no download.
void tst_ExcelWidgetAttachments::noAttachments()
{
    QFETCH(QString, failure);
    // Keeps the store from being empty, so the first row shows that the list is filtered by table.
    attach(QStringLiteral("t2"), QStringLiteral("c3"), QStringLiteral("别的.xlsx"), "x");
    if (failure == "500") {
        m_double.document().setRawReply(kApi + "getAttid", "{}", 500);
    } else if (failure == "300") {
        m_double.document().setReply(
            kApi + "getAttid", QJsonObject {{"state", "300"}}, DocumentServiceDouble::Encoding::Aes128);
    }
    YDKMessageBoxScript boxes;
    const YDKExcelTabInfo info = open(QStringLiteral("t1"));
    QVERIFY(info.attachmentWidget);
    QVERIFY(info.attachmentWidget->isHidden());
    // Only the stretch is left in the layout.
    QCOMPARE(info.attachmentLayout->count(), 1);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(requestsTo("download"), 0);
}

void tst_ExcelWidgetAttachments::failedDownloadKeepsButtonsMade()
{
    for (const char *id : {"a1", "b2", "c3"})
        attach(QStringLiteral("t1"), QLatin1String(id), QLatin1String(id) + QStringLiteral(".txt"), id);
    // Takes the place of the store's download. Each attachment's body is its own id, so a1 gives 2
    // bytes and the label a1.txt(2.00Bytes), while b2 answers 404.
    m_double.document().setHandler(kApi + "download", [](const DocumentCall &call) {
        const QString id = call.request.queryValue(QStringLiteral("attid"));
        return id == QLatin1String("b2") ? DoubleHttpResponse::withBody("gone", 404)
                                         : DoubleHttpResponse::withBody(id.toLatin1());
    });
    YDKMessageBoxScript boxes;
    const YDKExcelTabInfo info = open(QStringLiteral("t1"));
    QCOMPARE(boxes.texts(), QStringList {kDownloadFailed});
    QCOMPARE(boxes.shown().at(0).parent, nullptr);
    QCOMPARE(textsOf(buttonsOf(info)), QStringList {QStringLiteral("a1.txt(2.00Bytes)")});
    QVERIFY(!info.attachmentWidget->isHidden());
    // The rest of the list is not tried.
    QCOMPARE(requestsTo("download"), 2);
}

// A name from the server may carry a path. Both the label and the local copy must use only its
// last part, so "../逃逸.txt" ends up as 逃逸.txt inside the attachment folder, and nothing appears
// one level above.
void tst_ExcelWidgetAttachments::serverNameStaysInFolder()
{
    attach(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("../逃逸.txt"), "out");
    const YDKExcelTabInfo info = open(QStringLiteral("t1"));
    const QList<YDKFileButton *> buttons = buttonsOf(info);
    QCOMPARE(textsOf(buttons), QStringList {QStringLiteral("逃逸.txt(3.00Bytes)")});
    const QString inside = m_project->attFilePath() + QStringLiteral("逃逸.txt");
    QCOMPARE(buttons.at(0)->filePath(), inside);
    QCOMPARE(contents(inside), QByteArray("out"));
    QVERIFY(!QFile::exists(m_project->attFilePath() + QStringLiteral("../逃逸.txt")));
}

void tst_ExcelWidgetAttachments::remove_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("the only one") << 1;
    QTest::newRow("one of two") << 2;
}

// Deletes through the button's menu. With one attachment the row has to hide afterwards; with two,
// f1.txt stays and keeps the row visible.
void tst_ExcelWidgetAttachments::remove()
{
    QFETCH(int, count);
    for (int i = 0; i < count; ++i)
        attach(QStringLiteral("t1"), QStringLiteral("a%1").arg(i), QStringLiteral("f%1.txt").arg(i), "bytes");
    const YDKExcelTabInfo info = open(QStringLiteral("t1"));
    // value(0) gives null on an empty list, where at(0) would assert. The QPointer turns null once
    // the button is destroyed, which is how the test sees the removal.
    const QPointer<YDKFileButton> first = buttonsOf(info).value(0);
    QVERIFY(first);
    const QString copy = first->filePath();
    YDKMessageBoxScript boxes;
    first->menu()->actions().at(1)->trigger();
    // Waits with the event loop running, since the button need not be gone as soon as the action
    // returns.
    QTRY_VERIFY_WITH_TIMEOUT(!first, 10000);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(info.attachmentWidget->isHidden(), count == 1);
    QCOMPARE(buttonsOf(info).size(), count - 1);
    QCOMPARE(m_store->attachments().size(), count - 1);
    // The local copy stays until the last tab closes.
    QVERIFY(QFile::exists(copy));
}

void tst_ExcelWidgetAttachments::refusedDelete()
{
    attach(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("f.txt"), "bytes");
    const YDKExcelTabInfo info = open(QStringLiteral("t1"));
    // Set after the table is open, so only the delete is refused.
    m_double.document().setReply(
        kApi + "delete", QJsonObject {{"state", "500"}}, DocumentServiceDouble::Encoding::Plain);
    const QPointer<YDKFileButton> button = buttonsOf(info).value(0);
    QVERIFY(button);
    YDKMessageBoxScript boxes;
    button->removeFile();
    // Carries out any pending deleteLater() now. Without it, a button already scheduled for
    // deletion would still be alive at the next check and the test would pass wrongly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(button);
    QCOMPARE(buttonsOf(info).size(), 1);
    QVERIFY(!info.attachmentWidget->isHidden());
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(m_store->attachments().size(), 1);
}

void tst_ExcelWidgetAttachments::addToCurrentTab_data()
{
    QTest::addColumn<bool>("listed");
    QTest::newRow("empty row") << false;
    QTest::newRow("row with a button") << true;
}

void tst_ExcelWidgetAttachments::addToCurrentTab()
{
    QFETCH(bool, listed);
    if (listed)
        attach(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("f.txt"), "bytes");
    const YDKExcelTabInfo first = open(QStringLiteral("t1"));
    // Built later, but not the tab the user looks at.
    const YDKExcelTabInfo second = open(QStringLiteral("t2"));
    // t1 was opened first and so stands at index 0; opening t2 had moved on from it.
    container()->setCurrentIndex(0);
    // The # would cut the name short if the path were ever parsed as URL text.
    const QString picked = m_dir->filePath(QStringLiteral("新照片#1.png"));
    QFile file(picked);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("picture") == 7);
    file.close();
    auto *button = new YDKFileButton;
    button->setFilePath(picked);
    YDKMessageBoxScript boxes;
    container()->addAttachmentButton(button);

    QCOMPARE(boxes.texts(), QStringList());
    // New attachments go to the end of the store, so this is the upload even when f.txt is stored
    // before it.
    const DocumentStore::Attachment stored = m_store->attachments().last();
    QCOMPARE(stored.tableId, QStringLiteral("t1"));
    QCOMPARE(stored.name, QStringLiteral("新照片#1.png"));
    QCOMPARE(stored.bytes, QByteArray("picture"));
    QCOMPARE(button->attachmentId(), stored.id);
    QVERIFY(!first.attachmentWidget->isHidden());
    // Appended after the stretch, stretching, on the left.
    const int at = first.attachmentLayout->indexOf(button);
    // With an empty row the layout is stretch, button, so the index is 1; with f.txt listed it is
    // f.txt, stretch, button, and the index is 2. Either way the stretch comes right before the
    // new button.
    QCOMPARE(at, first.attachmentLayout->count() - 1);
    QCOMPARE(first.attachmentLayout->stretch(at), 1);
    QCOMPARE(first.attachmentLayout->itemAt(at)->alignment(), Qt::AlignLeft);
    QVERIFY(first.attachmentLayout->itemAt(at - 1)->spacerItem());
    QVERIFY(second.attachmentWidget->isHidden());
    QCOMPARE(second.attachmentLayout->count(), 1);

    // It opens the project's copy, which outlives the picked file.
    const QString copy = m_project->attFilePath() + QStringLiteral("新照片#1.png");
    QCOMPARE(button->filePath(), copy);
    // With the picked file gone, the click below can succeed only through the project's copy.
    QVERIFY(QFile::remove(picked));
    m_opened.clear();
    button->click();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.at(0).toLocalFile(), copy);
    QCOMPARE(contents(copy), QByteArray("picture"));

    // Its delete works like a listed one's.
    const QPointer<YDKFileButton> watched = button;
    button->removeFile();
    QTRY_VERIFY_WITH_TIMEOUT(!watched, 10000);
    // When f.txt was listed, its button remains and keeps the row visible.
    QCOMPARE(first.attachmentWidget->isHidden(), !listed);
}

void tst_ExcelWidgetAttachments::failedUpload_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("refused") << "refused";
    QTest::newRow("file unreadable") << "unreadable";
    QTest::newRow("no tab") << "no tab";
}

// A refused upload, an unreadable file and a container without tabs must end alike: one message,
// the handed-over button destroyed, and the store still holding only f.txt.
void tst_ExcelWidgetAttachments::failedUpload()
{
    QFETCH(QString, failure);
    attach(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("f.txt"), "bytes");
    YDKExcelTabInfo info;
    if (failure != "no tab") {
        info = open(QStringLiteral("t1"));
        QVERIFY(!info.attachmentWidget->isHidden());
    } else {
        // Builds the container without opening a table. The record stays default, so the row
        // checks further down are skipped.
        container();
    }
    QString picked = m_dir->filePath(QStringLiteral("p.txt"));
    if (failure == "unreadable") {
        // Never created, so reading it fails.
        picked = m_dir->filePath(QStringLiteral("missing.txt"));
    } else {
        QFile file(picked);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("p") == 1);
    }
    if (failure == "refused")
        m_double.document().setReply(
            kApi + "upload", QJsonObject {{"state", "500"}}, DocumentServiceDouble::Encoding::Plain);
    QPointer<YDKFileButton> button = new YDKFileButton;
    button->setFilePath(picked);
    YDKMessageBoxScript boxes;
    container()->addAttachmentButton(button);
    QCOMPARE(boxes.texts(), QStringList {kUploadFailed});
    QCOMPARE(boxes.shown().at(0).parent, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!button, 10000);
    QCOMPARE(m_store->attachments().size(), 1);
    // The listed button is still in the layout, though the row as a whole is hidden.
    if (info.attachmentWidget) {
        QVERIFY(info.attachmentWidget->isHidden());
        QCOMPARE(buttonsOf(info).size(), 1);
    }
    // Only the refused case gets as far as the service; the other two fail before a request is
    // sent.
    QCOMPARE(requestsTo("upload"), failure == "refused" ? 1 : 0);
}

// The marker has to be recognised in any letter case, with or without an id in front of it. The
// ordinary table runs through the same steps and must accept the file, which shows that the
// refusal depends on the id alone.
void tst_ExcelWidgetAttachments::originalRecordRefused_data()
{
    QTest::addColumn<QString>("tableId");
    QTest::addColumn<bool>("refused");
    QTest::newRow("lot id in front") << "t9originalRecordTable" << true;
    QTest::newRow("other case") << "t9ORIGINALrecordtable" << true;
    QTest::newRow("bare") << "originalRecordTable" << true;
    QTest::newRow("ordinary table") << "t2" << false;
}

void tst_ExcelWidgetAttachments::originalRecordRefused()
{
    QFETCH(QString, tableId);
    QFETCH(bool, refused);
    // Two of these ids are not in the store that init() fills, yet their tabs must open with an
    // attachment row all the same.
    const YDKExcelTabInfo info = open(tableId);
    QVERIFY(info.attachmentWidget);
    const QString picked = m_dir->filePath(QStringLiteral("p.txt"));
    QFile file(picked);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("p") == 1);
    file.close();
    QPointer<YDKFileButton> button = new YDKFileButton;
    button->setFilePath(picked);
    YDKMessageBoxScript boxes;
    container()->addAttachmentButton(button);
    if (!refused) {
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(buttonsOf(info).size(), 1);
        return;
    }
    QCOMPARE(boxes.texts(), QStringList {kOriginalRecord});
    QCOMPARE(boxes.shown().at(0).pixelSize, 16);
    // The refusal comes before anything is sent.
    QCOMPARE(requestsTo("upload"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!button, 10000);
}

void tst_ExcelWidgetAttachments::openCopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byMenu");
    // Names that change if a path is treated as URL text: # starts a fragment, % starts an escape,
    // and %23 would decode to #. They are passed to addRow() as arguments, not as the format, so
    // their percent signs are left alone.
    for (const char *name : {"a#b.txt", "50%.txt", "%23 报告.docx"}) {
        QTest::addRow("%s, click", name) << QString::fromUtf8(name) << false;
        QTest::addRow("%s, menu", name) << QString::fromUtf8(name) << true;
    }
}

void tst_ExcelWidgetAttachments::openCopy()
{
    QFETCH(QString, name);
    QFETCH(bool, byMenu);
    attach(QStringLiteral("t1"), QStringLiteral("a1"), name, "bytes");
    const YDKExcelTabInfo info = open(QStringLiteral("t1"));
    YDKFileButton *button = buttonsOf(info).value(0);
    QVERIFY(button);
    const QString path = m_project->attFilePath() + name;
    QCOMPARE(button->filePath(), path);
    YDKMessageBoxScript boxes;
    if (byMenu)
        button->menu()->actions().at(0)->trigger();
    else
        button->click();
    // The click and the menu entry must lead to the same single open, with the path exactly as the
    // button holds it and the file's bytes behind it.
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(m_opened.size(), 1);
    QVERIFY(m_opened.at(0).isLocalFile());
    QCOMPARE(m_opened.at(0).toLocalFile(), path);
    QCOMPARE(contents(m_opened.at(0).toLocalFile()), QByteArray("bytes"));
    QCOMPARE(button->filePath(), path);
}

void tst_ExcelWidgetAttachments::failedOpen()
{
    attach(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("f.dwg"), "bytes");
    const YDKExcelTabInfo info = open(QStringLiteral("t1"));
    YDKFileButton *button = buttonsOf(info).value(0);
    QVERIFY(button);
    QStringList asked;
    // Replaces the handler from init() and holds a reference to a local, so it must not be called
    // after this test returns; cleanup() takes it off.
    platform::setShellOpenHandler([&](const QString &target) {
        asked.append(target);
        return false;
    });
    YDKMessageBoxScript boxes;
    button->click();
    // One attempt with the copy's path, and then the message; a failed open is not tried again.
    QCOMPARE(asked, QStringList {button->filePath()});
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("文件未打开")});
    QCOMPARE(boxes.shown().at(0).parent, nullptr);
}

// The tests build widgets, so they need the application object this macro creates. The moc file is
// included below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(tst_ExcelWidgetAttachments)
#include "tst_excelwidgetattachments.moc"
