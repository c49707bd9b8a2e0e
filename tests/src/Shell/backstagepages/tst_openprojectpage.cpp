/*
 * Drives the page that lists projects for opening, with doubles standing in for the document and
 * member services. A typical test refills the store, shows a page so that it loads its rows,
 * enters a row through setButtonShow and clicks the buttons of that row's widget. It then compares
 * the message boxes, the calls the doubles recorded and the rows left in the table. The project
 * manager and the user session are reached through static accessors and outlive a single page, so
 * each test resets the fixture before it builds one. Replies, handlers and message box scripts
 * have to be in place before the click or show that uses them, as the results are read straight
 * after it returns.
 */
#include "BackstageFixture.h"
#include "YDKCustomWaitingBox.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKOpenProjectBackstagePage.h"
#include "YDKProgressDialog.h"
#include "YDKProjWidgetItem.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>

#include <stdexcept>

namespace {

// Captions are compared as whole strings, so the trailing space belongs to the expected text.
const QString kShare = QStringLiteral("项目共享账号: ");
const QString kCopy = QStringLiteral("复制项目名称: ");

// "name|region|discipline|date" of every row, in row order.
QStringList rowTexts(const YDKOpenProjectBackstagePage &page)
{
    QStringList rows;
    for (int row = 0; row < page.tableWidget()->rowCount(); ++row) {
        const YDKProjWidgetItem *item = page.rowWidget(row);
        // A row without a widget yields a marker text, so a comparison fails with a readable
        // difference instead of a crash on a null pointer.
        rows << (item ? QStringList {item->nameLabel()->text(), item->regionLabel()->text(),
                     item->disciplineLabel()->text(), item->dateLabel()->text()}
                            .join('|')
                      : QStringLiteral("<no widget>"));
    }
    return rows;
}

// One flag per row, taken from the share button. isHidden() reads the button's own state, so the
// answer does not depend on whether the page is on screen. Each row must have a widget, because
// item is used without a null check.
QList<bool> buttonsShown(const YDKOpenProjectBackstagePage &page)
{
    QList<bool> shown;
    for (int row = 0; row < page.tableWidget()->rowCount(); ++row) {
        const YDKProjWidgetItem *item = page.rowWidget(row);
        const bool share = !item->shareButton()->isHidden();
        // The three buttons always go together.
        if (share != !item->copyButton()->isHidden() || share != !item->deleteButton()->isHidden())
            qWarning() << "row" << row << "shows only some buttons";
        shown << share;
    }
    return shown;
}

// Whether any busy box of the page is on screen.
bool busyBoxShown(const QWidget &page)
{
    // The search covers all descendants, so a box whose parent is a widget deep inside the page is
    // found too.
    for (const YDKProgressDialog *box : page.findChildren<YDKProgressDialog *>()) {
        if (box->isVisible())
            return true;
    }
    return false;
}

} // namespace

class tst_OpenProjectPage : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the private slots in the order of declaration. A slot ending in _data supplies
    // the rows for the test of the same name, and cleanup() runs after each of those rows, not
    // once per test.
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void rowsFollowTheList();
    void emptyPanel_data();
    void emptyPanel();
    void rowButtons();
    void copyAreaToggles();
    void copyAreaCancelAndEmptyOk();
    void copy_data();
    void copy();
    void share_data();
    void share();
    void exceptionStopsTheBusyBox_data();
    void exceptionStopsTheBusyBox();
    void copyNeedsLogin();
    void deleting_data();
    void deleting();
    void toolTips();
    void doubleClickOpens();

private:
    void resetWithTwoProjects();
    QModelIndex index(const YDKOpenProjectBackstagePage &page, int row) const
    {
        return page.tableWidget()->model()->index(row, 0);
    }

    // Shared by all tests of the class: what one of them puts into it stays until finish() or the
    // next reset.
    BackstageFixture m_fixture;
};

void tst_OpenProjectPage::initTestCase()
{
    // If the fixture does not start, the failure here makes Qt Test skip all the test functions.
    QVERIFY(m_fixture.start());
}

void tst_OpenProjectPage::cleanup()
{
    // The tool tip belongs to the application, not to a page, so one left by a test that failed
    // halfway would still be there for the next test.
    QToolTip::hideText();
    m_fixture.finish();
}

void tst_OpenProjectPage::cleanupTestCase()
{
    BackstageFixture::finishAll();
}

void tst_OpenProjectPage::resetWithTwoProjects()
{
    DocumentStore::Project first = BackstageFixture::project("p1", "一号楼");
    // The update time is the date the row shows: 2026-03-04 here. The second project is given only
    // a creation time, and its row shows that instead: 2026-02-03.
    first.updated = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The detail name differs from the list name on purpose, so that toolTips() can tell which of
    // the two was used.
    first.infos << qMakePair(QStringLiteral("projectName"), QStringLiteral("一号楼（概况）"));
    // A province and discipline the program does not know: the service sent no usable code.
    DocumentStore::Project second = BackstageFixture::project("p2", "二号楼", "火星", "航天工程");
    second.created = QDateTime(QDate(2026, 2, 3), QTime(1, 0));
    m_fixture.reset({first, second});
}

void tst_OpenProjectPage::rowsFollowTheList()
{
    resetWithTwoProjects();
    YDKOpenProjectBackstagePage page;
    // Loading happens inside show(), so the spies must be connected before it to count the one
    // start and the one end.
    QSignalSpy started(page.waitingBox(), &YDKCustomWaitingBox::start);
    QSignalSpy ended(page.waitingBox(), &YDKCustomWaitingBox::end);
    page.show();
    QCOMPARE(rowTexts(page), (QStringList {"一号楼|河北省|建筑工程|2026-03-04", "二号楼|||2026-02-03"}));
    QCOMPARE(page.rowWidget(1)->projectId(), QStringLiteral("p2"));
    QCOMPARE(page.tableWidget()->rowHeight(0), 91);
    QVERIFY(page.tableWidget()->isVisible());
    QVERIFY(!page.busyPanel()->isVisible());
    QVERIFY(!page.emptyPanel()->isVisible());
    QCOMPARE(started.count(), 1);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(buttonsShown(page), (QList<bool> {false, false}));

    // A record added while the program runs has no update time: its creation date shows.
    YDKProjectInfo *added = new YDKProjectInfo;
    added->proId = QStringLiteral("p3");
    added->proName = QStringLiteral("三号楼");
    added->createDateStr = QDateTime(QDate(2026, 5, 6), QTime(7, 8));
    // The rows are built from the manager's list, so appending to that list is enough for a third
    // row at the next show, without any service call.
    YDKProjectManager::instance()->projectList()->append(added);
    // Calling show() on a visible widget causes no new show event, so the page must be hidden
    // first.
    page.hide();
    page.show();
    QCOMPARE(rowTexts(page).value(2), QStringLiteral("三号楼|||2026-05-06"));
    // Every show rebuilds from the cache: the service was asked once.
    QCOMPARE(m_fixture.callsTo(BackstageFixture::apiPath("getProjList")), 1);
}

void tst_OpenProjectPage::emptyPanel_data()
{
    QTest::addColumn<bool>("fetchFails");
    QTest::addColumn<int>("fetchesAfterTwoShows");
    // An empty list is still a successful answer and is kept, so two shows make one call.
    QTest::newRow("no projects") << false << 1;
    QTest::newRow("failed fetch") << true << 2;
}

void tst_OpenProjectPage::emptyPanel()
{
    QFETCH(bool, fetchFails);
    QFETCH(int, fetchesAfterTwoShows);
    m_fixture.reset({});
    YDKOpenProjectBackstagePage page;
    bool busyWhileFetching = false;
    const QString listPath = BackstageFixture::apiPath("getProjList");
    // The handler runs while show() is still waiting for the list, the one moment at which the
    // busy panel can be observed; by the time show() returns, the empty panel has replaced it.
    m_fixture.m_double.document().setHandler(listPath, [&](const DocumentCall &) {
        busyWhileFetching = page.busyPanel()->isVisible() && !page.emptyPanel()->isVisible();
        if (fetchFails)
            return DoubleHttpResponse::withBody("{}", 500);
        return DoubleHttpResponse::withBody(
            DocumentServiceDouble::encode(QJsonObject {{"state", "200"}, {"sum", "0"}, {"data", QJsonArray()}},
                DocumentServiceDouble::Encoding::Aes128));
    });
    page.show();
    QVERIFY(busyWhileFetching);
    QVERIFY(page.emptyPanel()->isVisible());
    QVERIFY(!page.busyPanel()->isVisible());
    QVERIFY(!page.tableWidget()->isVisible());
    page.hide();
    page.show();
    QVERIFY(page.emptyPanel()->isVisible());
    // A failed fetch is not kept: the next show asks again.
    QCOMPARE(m_fixture.callsTo(listPath), fetchesAfterTwoShows);
}

void tst_OpenProjectPage::rowButtons()
{
    m_fixture.reset({BackstageFixture::project("p1", "一号楼")});
    {
        // The only row shows its buttons every time it is entered.
        YDKOpenProjectBackstagePage page;
        page.show();
        page.setButtonShow(index(page, 0));
        page.setButtonShow(index(page, 0));
        QCOMPARE(buttonsShown(page), QList<bool> {true});
        // Hides the buttons behind the page's back and enters row 0 again. With a single row this
        // shows them again; with two rows, entering the current row again does not, as the end of
        // this test checks.
        page.rowWidget(0)->setButtonsVisible(false);
        page.setButtonShow(index(page, 0));
        QCOMPARE(buttonsShown(page), QList<bool> {true});
    }

    // The block above has destroyed the first page, so no page with the old rows is alive when the
    // store is refilled.
    resetWithTwoProjects();
    YDKOpenProjectBackstagePage page;
    page.show();
    page.setButtonShow(index(page, 0));
    QCOMPARE(buttonsShown(page), (QList<bool> {true, false}));
    page.setButtonShow(index(page, 1));
    QCOMPARE(buttonsShown(page), (QList<bool> {false, true}));
    // Going from row 0 to row 1 makes 1 the current row and 0 the previous one; the buttons moved
    // along with it.
    QCOMPARE(page.currentRow(), 1);
    QCOMPARE(page.previousRow(), 0);
    // Current and previous row survive a reload: the current row shows nothing until another
    // row is entered.
    page.loadProjects();
    QCOMPARE(buttonsShown(page), (QList<bool> {false, false}));
    page.setButtonShow(index(page, 1));
    QCOMPARE(buttonsShown(page), (QList<bool> {false, false}));
    // The current row is still 1 from before the reload, so entering row 0 is a real change and
    // shows its buttons.
    page.setButtonShow(index(page, 0));
    QCOMPARE(buttonsShown(page), (QList<bool> {true, false}));
}

void tst_OpenProjectPage::copyAreaToggles()
{
    resetWithTwoProjects();
    YDKOpenProjectBackstagePage page;
    page.show();
    page.setButtonShow(index(page, 1));
    YDKProjWidgetItem *item = page.rowWidget(1);
    QSignalSpy shown(item, &YDKProjWidgetItem::signalShowCopyWidget);
    // Joins area, caption, widget height and row height into one text, so that one comparison
    // covers all four. The row is 30 higher than its widget in both states: 61 and 91 closed, 145
    // and 175 open.
    auto state = [&] {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(item->copyArea()->isVisible() ? "open" : "closed", item->captionLabel()->text())
            .arg(item->height())
            .arg(page.tableWidget()->rowHeight(1));
    };

    item->shareButton()->click();
    QCOMPARE(state(), QStringLiteral("open %1 145 175").arg(kShare));
    QVERIFY(item->okButton()->isVisible() && item->cancelButton()->isVisible() && item->textField()->isVisible());
    item->shareButton()->click();
    QCOMPARE(state(), QStringLiteral("closed %1 61 91").arg(kShare));
    // Each click sends the signal once, with the new state as its argument: first open, then
    // closed.
    QCOMPARE(shown.count(), 2);
    QCOMPARE(shown.at(1).at(0).toBool(), false);

    // Copy while open in share mode: it stays open in copy mode, and copy's toggle says open.
    item->shareButton()->click();
    item->textField()->setText(QStringLiteral("kept"));
    item->copyButton()->click();
    QCOMPARE(state(), QStringLiteral("open %1 145 175").arg(kCopy));
    // The button carries no checked state of its own, so whether the area is open cannot be read
    // from isChecked().
    QVERIFY(!item->copyButton()->isCheckable());
    QCOMPARE(item->textField()->text(), QStringLiteral("kept"));
    item->copyButton()->click();
    QCOMPARE(state(), QStringLiteral("closed %1 61 91").arg(kCopy));
}

void tst_OpenProjectPage::copyAreaCancelAndEmptyOk()
{
    resetWithTwoProjects();
    YDKOpenProjectBackstagePage page;
    page.show();
    page.setButtonShow(index(page, 0));
    YDKProjWidgetItem *item = page.rowWidget(0);
    // Both signals are watched, so a sum of zero proves that OK started neither a copy nor a
    // share.
    QSignalSpy copies(item, &YDKProjWidgetItem::signalCopyProj);
    QSignalSpy shares(item, &YDKProjWidgetItem::signalShareProj);

    item->copyButton()->click();
    // OK with an empty field does nothing and leaves the area open.
    item->okButton()->click();
    QVERIFY(item->copyArea()->isVisible());
    QCOMPARE(copies.count() + shares.count(), 0);

    // Cancel leaves copy's toggle at open: the next click closes (nothing changes), the one
    // after opens again.
    item->cancelButton()->click();
    QVERIFY(!item->copyArea()->isVisible());
    // The row has to shrink together with the area: the height goes from 175 back to 91.
    QCOMPARE(page.tableWidget()->rowHeight(0), 91);
    item->copyButton()->click();
    QVERIFY(!item->copyArea()->isVisible());
    item->copyButton()->click();
    QVERIFY(item->copyArea()->isVisible());
    QCOMPARE(page.tableWidget()->rowHeight(0), 175);
}

void tst_OpenProjectPage::copy_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QByteArray>("checkReply"); // empty: the store answers
    // checkStatus is used only together with a checkReply that is not empty; otherwise the 200 in
    // the row has no effect.
    QTest::addColumn<int>("checkStatus");
    QTest::addColumn<QByteArray>("copyReply"); // empty: the store answers
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("copyAsked");
    QTest::addColumn<QStringList>("rows");
    const QStringList before {"一号楼", "二号楼"};
    // The first three rows end at the name check, so no copy is asked for. From "copied" on, the
    // name passes and copyProject is called once.
    QTest::newRow("name taken (0)") << "二号楼" << QByteArray() << 200 << QByteArray() << "该工程名称已存在,请重新输入"
                                    << false << before;
    QTest::newRow("check unreachable (2)")
        << "新楼" << QByteArray("{}") << 500 << QByteArray() << "对不起,网络连接存在问题" << false << before;
    // A single space is not an empty field: OK goes ahead and ends in a message, whereas an empty
    // field does nothing at all.
    QTest::newRow("name not valid (3)") << " " << QByteArray() << 200 << QByteArray() << "对不起,您输入的工程名称无效"
                                        << false << before;
    // With no canned reply the store carries out the copy itself, so the reloaded list really has
    // a third row.
    QTest::newRow("copied (1)") << "一号楼 副本" << QByteArray() << 200 << QByteArray() << "复制成功" << true
                                << QStringList {"一号楼", "二号楼", "一号楼 副本"};
    // This row and "refused" both answer state 300; only the text in errorMsg leads to a different
    // message.
    QTest::newRow("still being created (2)")
        << "新楼" << QByteArray() << 200 << QByteArray(R"({"state":"300","errorMsg":"the project is being created"})")
        << "源工程创建中，请稍后复制" << true << before;
    QTest::newRow("refused (0)") << "新楼" << QByteArray() << 200 << QByteArray(R"({"state":"300","errorMsg":"quota"})")
                                 << "复制失败" << true << before;
    QTest::newRow("not JSON (-1)") << "新楼" << QByteArray() << 200 << QByteArray("<html>") << "复制失败" << true
                                   << before;
}

void tst_OpenProjectPage::copy()
{
    QFETCH(QString, newName);
    QFETCH(QByteArray, checkReply);
    QFETCH(int, checkStatus);
    QFETCH(QByteArray, copyReply);
    QFETCH(QString, message);
    QFETCH(bool, copyAsked);
    QFETCH(QStringList, rows);
    resetWithTwoProjects();
    if (!checkReply.isEmpty())
        m_fixture.m_double.document().setRawReply(BackstageFixture::apiPath("checkName"), checkReply, checkStatus);
    if (!copyReply.isEmpty())
        m_fixture.m_double.document().setRawReply(BackstageFixture::apiPath("copyProject"), copyReply);
    YDKOpenProjectBackstagePage page;
    page.show();
    page.setButtonShow(index(page, 0));
    YDKProjWidgetItem *item = page.rowWidget(0);
    item->copyButton()->click();
    item->textField()->setText(newName);

    // The click runs the name check, the copy and the message box before it returns, so the script
    // must exist first and the results can be compared right after.
    YDKMessageBoxScript boxes;
    item->okButton()->click();
    QCOMPARE(boxes.texts(), QStringList {message});
    // The name-check messages have no parent window, the outcome messages the page.
    QCOMPARE(boxes.shown().at(0).parent, copyAsked ? static_cast<QWidget *>(&page) : nullptr);
    const QList<DocumentCall> copies = m_fixture.callsOf(BackstageFixture::apiPath("copyProject"));
    QCOMPARE(copies.size(), copyAsked ? 1 : 0);
    if (copyAsked) {
        // A copy goes to the user's own account, u1; in share() the same parameter carries the
        // other account's id.
        QCOMPARE(copies.at(0).request.queryValue("userid"), QStringLiteral("u1"));
        QCOMPARE(copies.at(0).request.queryValue("projid"), QStringLiteral("p1"));
    }
    // Only the first field of each row text matters here: "一号楼|河北省|建筑工程|2026-03-04" gives "一号楼".
    QStringList names;
    for (const QString &row : rowTexts(page))
        names << row.section('|', 0, 0);
    QCOMPARE(names, rows);
    QVERIFY(page.findChildren<YDKProgressDialog *>().isEmpty());
    // After a successful copy the rows have been rebuilt, so item may point to a deleted widget
    // and must not be used.
    if (message != QStringLiteral("复制成功")) {
        // Nothing reloaded: the open area keeps the typed name.
        QVERIFY(item->copyArea()->isVisible());
        QCOMPARE(item->textField()->text(), newName);
    }
}

void tst_OpenProjectPage::share_data()
{
    QTest::addColumn<QByteArray>("memberReply");
    QTest::addColumn<QByteArray>("copyReply");
    QTest::addColumn<QString>("message");
    const QByteArray member(R"({"statusCode":"200","id":"m-9"})");
    // The empty copyReply marks that no copy may be asked for: share() derives the expected number
    // of calls from it.
    QTest::newRow("unknown account") << QByteArray(R"({"statusCode":"404"})") << QByteArray()
                                     << "获取分享用户信息失败！";
    QTest::newRow("shared (1)") << member << QByteArray(R"({"state":"200","new_pro_id":"p8"})") << "分享成功";
    // The next three rows all answer state 300 and are told apart by errorMsg alone; a text that
    // is not recognised counts as a plain failure.
    QTest::newRow("still being created (2)")
        << member << QByteArray(R"({"state":"300","errorMsg":"the project is being created"})")
        << "源工程创建中，请稍后复制";
    QTest::newRow("name exists there (3)")
        << member << QByteArray(R"({"state":"300","errorMsg":"the project name is repeated"})")
        << "分享用户已存在相同名称的工程";
    QTest::newRow("refused (0)") << member << QByteArray(R"({"state":"300","errorMsg":"no"})") << "分享失败";
    QTest::newRow("other state (-1)") << member << QByteArray(R"({"state":"500"})") << "分享失败";
}

void tst_OpenProjectPage::share()
{
    QFETCH(QByteArray, memberReply);
    QFETCH(QByteArray, copyReply);
    QFETCH(QString, message);
    resetWithTwoProjects();
    // Sharing takes two steps: the member service turns the typed account into an id, and
    // copyProject is then called with that id as userid. Typing "lisi" thus ends in a copy for
    // m-9.
    m_fixture.m_double.member().setReply(QStringLiteral("/api/GetMemberID"), memberReply);
    m_fixture.m_double.document().setRawReply(BackstageFixture::apiPath("copyProject"), copyReply);
    YDKOpenProjectBackstagePage page;
    page.show();
    page.setButtonShow(index(page, 0));
    YDKProjWidgetItem *item = page.rowWidget(0);
    item->shareButton()->click();
    item->textField()->setText(QStringLiteral("lisi"));

    YDKMessageBoxScript boxes;
    item->okButton()->click();
    QCOMPARE(boxes.texts(), QStringList {message});
    QCOMPARE(boxes.shown().at(0).parent, static_cast<QWidget *>(&page));
    QCOMPARE(m_fixture.m_double.member().calls().size(), 1);
    QCOMPARE(m_fixture.m_double.member().calls().at(0).json, QByteArray(R"({"parameter":"lisi"})"));
    // The copy keeps the source's name; no own-account name check is made for a share.
    QCOMPARE(m_fixture.callsTo(BackstageFixture::apiPath("checkName")), 0);
    const QList<DocumentCall> copies = m_fixture.callsOf(BackstageFixture::apiPath("copyProject"));
    QCOMPARE(copies.size(), copyReply.isEmpty() ? 0 : 1);
    if (!copies.isEmpty()) {
        QCOMPARE(copies.at(0).request.queryValue("userid"), QStringLiteral("m-9"));
        QCOMPARE(copies.at(0).request.queryValue("projName"), QStringLiteral("一号楼"));
    }
    // The copy belongs to the other account: the list stays.
    QCOMPARE(page.tableWidget()->rowCount(), 2);
    QCOMPARE(YDKProjectManager::instance()->projectList()->count(), 2);
    QVERIFY(page.findChildren<YDKProgressDialog *>().isEmpty());
}

void tst_OpenProjectPage::exceptionStopsTheBusyBox_data()
{
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("ourException");
    QTest::addColumn<QString>("shown");
    // A YDKException is reported with its own text. Any other exception is reported with a fixed
    // text that names the operation, so "broken" does not reach the user.
    QTest::newRow("copy, our exception") << false << true << "连接中断";
    QTest::newRow("copy, other exception") << false << false << "CopyProject error";
    QTest::newRow("share, our exception") << true << true << "连接中断";
    QTest::newRow("share, other exception") << true << false << "ShareProject error";
}

void tst_OpenProjectPage::exceptionStopsTheBusyBox()
{
    QFETCH(bool, sharing);
    QFETCH(bool, ourException);
    QFETCH(QString, shown);
    resetWithTwoProjects();
    // Both replies are set for every row: the member lookup succeeds and the copy fails, so
    // copying and sharing alike get as far as their outcome message.
    m_fixture.m_double.member().setReply(QStringLiteral("/api/GetMemberID"), R"({"statusCode":"200","id":"m-9"})");
    m_fixture.m_double.document().setRawReply(BackstageFixture::apiPath("copyProject"), R"({"state":"500"})");
    YDKOpenProjectBackstagePage page;
    page.show();
    page.setButtonShow(index(page, 0));
    YDKProjWidgetItem *item = page.rowWidget(0);
    (sharing ? item->shareButton() : item->copyButton())->click();
    // The same text serves as the new project's name when copying and as the account when sharing.
    item->textField()->setText(QStringLiteral("新楼"));

    // The outcome's message box is where the operation breaks off.
    QStringList texts;
    // Starts as true, so the check below cannot pass if the handler is never called.
    bool busyDuringMessage = true;
    YDKMessageBox::setScriptHandler([&](YDKMessageBox &box) -> int {
        texts << box.text();
        // Overwritten at each box, so the value left describes the second one, the report of the
        // exception. The busy box must be gone by then, or it would stay up while the user reads
        // the message.
        busyDuringMessage = busyBoxShown(page);
        // Only the first box throws. The second has to return normally, or the report itself would
        // break off as well.
        if (texts.size() == 1) {
            if (ourException)
                throw YDKException(QStringLiteral("连接中断"));
            throw std::runtime_error("broken");
        }
        return 1024;
    });
    item->okButton()->click();
    // The handler refers to local variables, so it is removed before the checks: a failing check
    // returns from the test at once and would leave it installed.
    YDKMessageBox::setScriptHandler(nullptr);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.at(1), shown);
    QVERIFY(!busyDuringMessage);
    QVERIFY(page.findChildren<YDKProgressDialog *>().isEmpty());
    QCOMPARE(page.tableWidget()->rowCount(), 2);
}

void tst_OpenProjectPage::copyNeedsLogin()
{
    resetWithTwoProjects();
    YDKOpenProjectBackstagePage page;
    page.show();
    page.setButtonShow(index(page, 0));
    YDKProjWidgetItem *item = page.rowWidget(0);
    item->copyButton()->click();
    item->textField()->setText(QStringLiteral("新楼"));
    // Logging out this late lets the page load and the name be typed normally, so only the click
    // on OK meets the missing login.
    YDKUserSession::current()->logout();
    // The session's exception goes on to the application's handler before anything is asked.
    YDKMessageBoxScript boxes;
    // Here the exception leaves click(), unlike one thrown at the outcome message, which the page
    // catches and turns into a message box.
    QVERIFY_EXCEPTION_THROWN(item->okButton()->click(), YDKException);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(m_fixture.callsTo(BackstageFixture::apiPath("checkName")), 0);
    QCOMPARE(m_fixture.callsTo(BackstageFixture::apiPath("copyProject")), 0);
    // A show while nobody is logged in lists nothing instead of throwing out of the show.
    page.hide();
    // The cached projects would otherwise fill the rows without a fetch, and the show would not
    // run into the missing login.
    YDKProjectManager::instance()->clearProjects();
    page.show();
    QVERIFY(page.emptyPanel()->isVisible());
}

void tst_OpenProjectPage::deleting_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("serviceRefuses");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("cancel") << 4194304 << false << QStringList() << QStringList {"一号楼", "二号楼"};
    QTest::newRow("ok") << 1024 << false << QStringList {"p1"} << QStringList {"二号楼"};
    // The signal goes out as soon as the user agrees, so the id counts as asked for even though
    // the project stays in the list.
    QTest::newRow("ok, service refuses") << 1024 << true << QStringList {"p1"} << QStringList {"一号楼", "二号楼"};
}

void tst_OpenProjectPage::deleting()
{
    QFETCH(int, answer);
    QFETCH(bool, serviceRefuses);
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, rows);
    resetWithTwoProjects();
    if (serviceRefuses)
        m_fixture.m_double.document().setRawReply(BackstageFixture::apiPath("delProj"), R"({"state":"500"})");
    YDKOpenProjectBackstagePage page;
    page.show();
    page.setButtonShow(index(page, 0));
    // The main window's part: delete through the project manager before the signal returns.
    QStringList asked;
    // Sender and receiver live in the same thread, so the lambda runs inside the emit. The project
    // is therefore already gone from the manager, or still there after a refusal, when the page
    // carries on.
    connect(&page, &YDKOpenProjectBackstagePage::signalDeleted, this, [&](QString &projectId) {
        asked << projectId;
        YDKProjectManager::instance()->deleteProject(projectId);
    });

    YDKMessageBoxScript boxes({answer});
    page.rowWidget(0)->deleteButton()->click();
    QCOMPARE(boxes.texts(), QStringList {"是否要删除该工程?"});
    QVERIFY(boxes.shown().at(0).cancelVisible);
    QCOMPARE(asked, deleted);
    // Asked or not, the click is recorded.
    QCOMPARE(m_fixture.records.size(), 1);
    // Only the first two fields, the user and the action, are compared.
    QCOMPARE(m_fixture.records.at(0).mid(0, 2), (QStringList {"zhang", "删除工程"}));
    QStringList names;
    for (const QString &row : rowTexts(page))
        names << row.section('|', 0, 0);
    QCOMPARE(names, rows);
    QVERIFY(page.findChildren<YDKProgressDialog *>().isEmpty());
}

void tst_OpenProjectPage::toolTips()
{
    resetWithTwoProjects();
    // A project with neither id nor name gives a third row for which no tool tip may appear.
    YDKProjectManager::instance()->projectList()->append(new YDKProjectInfo);
    // The open project, its id spelt in another case.
    YDKProjectManager::instance()->setCurrentProjectId(QStringLiteral("P1"));
    YDKOpenProjectBackstagePage page;
    page.show();
    const QString detailsPath = BackstageFixture::apiPath("getProjInfos");

    // For the open project the tip comes from the fetched details, which costs one call. Row 1 is
    // not open, so its tip is the name from the list, and the count is still one at the end.
    page.showToolTip(index(page, 0));
    QCOMPARE(QToolTip::text(), QStringLiteral("一号楼（概况）"));
    QCOMPARE(m_fixture.callsTo(detailsPath), 1);
    QToolTip::hideText();
    // hideText() does not take the tip away at once. Without the wait, the old tip could still be
    // up when the next one is asked for or when its absence is checked.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 10000);
    page.showToolTip(index(page, 1));
    QCOMPARE(QToolTip::text(), QStringLiteral("二号楼"));
    QToolTip::hideText();
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 10000);
    page.showToolTip(index(page, 2));
    page.showToolTip(QModelIndex());
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(m_fixture.callsTo(detailsPath), 1);
    // The manager outlives this test, so the open project is cleared for the tests that follow.
    YDKProjectManager::instance()->setCurrentProjectId(QString());
}

void tst_OpenProjectPage::doubleClickOpens()
{
    resetWithTwoProjects();
    YDKOpenProjectBackstagePage page;
    page.show();
    QStringList opened;
    connect(&page, &YDKOpenProjectBackstagePage::signalOpenProject, this,
        [&](YDKProjectInfo &info, bool isNew) { opened << info.proId + (isNew ? " new" : " existing"); });
    // Sending the table's own signal checks that the page is connected to it; the direct call with
    // an invalid index must add no entry.
    emit page.tableWidget()->doubleClicked(index(page, 1));
    page.openProject(QModelIndex());
    QCOMPARE(opened, QStringList {"p2 existing"});
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_OpenProjectPage)
#include "tst_openprojectpage.moc"
