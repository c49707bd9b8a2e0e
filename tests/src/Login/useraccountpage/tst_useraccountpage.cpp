// The user centre against the member double: its navigation, the user-data page's nickname and
// password changes, and the account switch with a stand-in main window that records the return
// to its backstage.
#include "CZLUserAccountPage.h"
#include "LumoObserver.h"
#include "MemberPageFixture.h"
#include "TopicSink.h"
#include "YDKAcctWidgetItem.h"
#include "YDKChangeAccountPage.h"
#include "YDKLoginThread.h"
#include "YDKMessageBox.h"
#include "YDKSubscriberDataPage.h"
#include "YDKUserManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <stdexcept>

namespace {

const QString kInfoPath = MemberPageFixture::kInfoPath;
const QString kEditPath = MemberPageFixture::kEditPath;
// The password and login paths are spelled here, while the two above come from the fixture. A
// reply is used only if the page asks for exactly the same path.
const QString kPasswordPath = QStringLiteral("/api/ChangePassword");
const QString kLoginPath = QStringLiteral("/api/LoginAndDataInter");
const QByteArray kFailed = MemberPageFixture::kFailed;
const QByteArray kAccepted = MemberPageFixture::kAccepted;

// The signed-in member of all tests. The address, title and duties stay unset, and the e-mail and
// station are there to be found again in the edit requests.
YDKMemberInfo storedMember()
{
    YDKMemberInfo m;
    m.id = QStringLiteral("U42");
    m.nickName = QStringLiteral("小王");
    m.phone = QStringLiteral("13800000000");
    m.email = QStringLiteral("wang@example.com");
    m.name = QStringLiteral("王小明");
    m.gender = 1;
    m.age = 30;
    m.workingYears = 5;
    m.station = QStringLiteral("资料员");
    return m;
}

// Builds a service reply from a record; the bytes are independent of the record afterwards, so the
// tables can go on altering the same one.
QByteArray infoReply(const YDKMemberInfo &m)
{
    return MemberPageFixture::infoReply(m);
}

// Stands in for the main window: the user centre disables it and asks it by name to return to
// its backstage.
class FakeMainWindow : public QWidget
{
    Q_OBJECT
public:
    // Counts the calls, so a test can demand exactly one return after a switch and none after a
    // failure.
    int returns = 0;
    // Keeps the window's state at the moment of the call. Looking at it afterwards could not tell
    // whether the window was enabled before or after the return was requested.
    bool enabledOnReturn = false;
    // Q_INVOKABLE enters the method in the meta-object, without which a call by name would not
    // find it. Its name is therefore part of the contract with the user centre.
    Q_INVOKABLE void returnToBackstage()
    {
        ++returns;
        enabledOnReturn = isEnabled();
    }
};

} // namespace

// The user centre is built on first use by centre(), not in init(), so a test can script replies
// or change the stored member before the pages load. Most tests then act through mouse clicks on
// named widgets.
class tst_UserAccountPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void opensOnUserData();
    void rowsSwitchPages();
    void backRowKeepsTheCurrentRow();

    void nicknameChange_data();
    void nicknameChange();
    void nicknameSentAsTyped_data();
    void nicknameSentAsTyped();
    void reselectingReplacesTypedNickname();
    void passwordChange_data();
    void passwordChange();
    void passwordPanelOpensEmpty();

    void switchRefusedLocally_data();
    void switchRefusedLocally();
    void switchFails_data();
    void switchFails();
    void switchWaitsWithTheWindowDisabled();
    void switchSucceeds();
    void cancelKeepsTheMessage();

private:
    CZLUserAccountPage *centre();
    // Searches below a given widget, so an object name need be unique only within one page of the
    // centre.
    template<typename T> T *find(QWidget *in, const char *name) const
    {
        T *w = in->findChild<T *>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }
    // Creates the centre if it does not exist yet. Pages are numbered like the rows 0 to 2 of the
    // table; row 3 is the way back.
    QWidget *page(int i) { return centre()->pages().at(i); }
    QTableWidget *table() { return find<QTableWidget>(centre(), "tableWidget"); }
    void press(int row);
    void click(int row);
    QList<MemberCall> callsTo(const QString &path) { return m_fixture.callsTo(path); }
    QJsonObject sentTo(const QString &path) { return m_fixture.sentTo(path); }
    // The switch page with the typed account and password, switched in; waits for the outcome.
    void switchTo(const QString &account, const QString &password);

    MemberPageFixture m_fixture;
    // Declared before the centre and therefore destroyed after it. The user manager holds its
    // address from init() on.
    FakeMainWindow m_mainWindow;
    std::unique_ptr<CZLUserAccountPage> m_centre;
};

void tst_UserAccountPage::initTestCase()
{
    QVERIFY(m_fixture.start());
}

void tst_UserAccountPage::init()
{
    m_fixture.member().clearCalls();
    m_mainWindow.returns = 0;
    m_mainWindow.setEnabled(true);
    YDKUserManager *users = MemberPageFixture::signIn(storedMember());
    users->setPassword(QStringLiteral("old-pw"));
    users->setUserId(QStringLiteral("U42"));
    users->setMainWindow(&m_mainWindow);
}

// The centre goes first, so no page is left to react while the session is taken down. The scripted
// login call is removed for the next test, and the thread is waited for before signing out so that
// no login ends in a signed-out manager.
void tst_UserAccountPage::cleanup()
{
    m_centre.reset();
    YDKLoginThread::setLoginCall(nullptr);
    YDKUserManager::instance()->loginThread()->wait();
    MemberPageFixture::signOut();
}

void tst_UserAccountPage::cleanupTestCase()
{
    m_fixture.finish();
}

// Builds and shows the centre on the first call and returns the same one afterwards, so the order
// in which a test calls its helpers does not matter.
CZLUserAccountPage *tst_UserAccountPage::centre()
{
    if (!m_centre) {
        m_centre = std::make_unique<CZLUserAccountPage>();
        // A fixed size with room for the four rows of 80 pixels each, since the mouse helpers aim
        // at the rows' positions.
        m_centre->resize(1400, 900);
        m_centre->show();
        // Offscreen windows may never report active; the page works either way.
        static_cast<void>(QTest::qWaitForWindowActive(m_centre.get(), 10000));
    }
    return m_centre.get();
}

// visualRect() is in viewport coordinates, so the event goes to the viewport and not to the table.
// Kept apart from the release so that a test can look at the state in between.
void tst_UserAccountPage::press(int row)
{
    const QRect cell = table()->visualRect(table()->model()->index(row, 0));
    QTest::mousePress(table()->viewport(), Qt::LeftButton, {}, cell.center());
}

// Press and release together. The cell's position is asked for again because the page has handled
// the press in the meantime.
void tst_UserAccountPage::click(int row)
{
    press(row);
    const QRect cell = table()->visualRect(table()->model()->index(row, 0));
    QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, cell.center());
}

// Checks the state right after showing: the first row is current, alone selected and highlighted,
// and its page is the one visible.
void tst_UserAccountPage::opensOnUserData()
{
    QCOMPARE(centre()->currentRow(), 0);
    QCOMPARE(table()->rowCount(), 4);
    QCOMPARE(table()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table()->selectionModel()->selectedRows().first().row(), 0);
    const QStringList texts {" 用户资料", " 个人信息", " 切换账户", "返      回"};
    // The current row has its highlighted picture, the other three their plain ones.
    const QStringList pictures {":res/Images/userdata_hover_press.png", ":res/Images/personalinfo.png",
        ":res/Images/changeaccount.png", ":res/Images/back.png"};
    for (int i = 0; i < 4; ++i) {
        auto *row = centre()->rows().at(i);
        QCOMPARE(row->text(), texts.at(i));
        QCOMPARE(row->picturePath(), pictures.at(i));
        QCOMPARE(row->textColor(), i == 0 ? QColor(75, 117, 162) : QColor(88, 88, 88));
        QCOMPARE(table()->rowHeight(i), 80);
        // A picture that cannot be loaded gives a null pixmap, so this also proves that the
        // resource exists under that path.
        QVERIFY(!QPixmap(row->picturePath()).isNull());
    }
    QVERIFY(page(0)->isVisible());
    QVERIFY(!page(1)->isVisible());
    QVERIFY(!page(2)->isVisible());
    // Every page was loaded once: each shows the stored nickname.
    QCOMPARE(find<QLabel>(page(0), "labelUserName")->text(), QStringLiteral("小王"));
    QCOMPARE(find<QLabel>(page(1), "labelNickName")->text(), QStringLiteral("小王"));
    QCOMPARE(find<QLabel>(page(2), "labelName")->text(), QStringLiteral("小王"));
}

// Shows when a page loads its data: on changing to its row, and not on clicking the row that is
// already current.
void tst_UserAccountPage::rowsSwitchPages()
{
    centre();
    YDKMemberInfo changed = storedMember();
    changed.nickName = QStringLiteral("新名");
    // Changes the record behind the pages' backs, so a label shows the new name only if its page
    // was loaded again.
    YDKUserManager::instance()->setMemberInfo(changed);

    // Row 0 is already current, so the click does nothing and the old nickname stays.
    click(0);
    QCOMPARE(find<QLabel>(page(0), "labelUserName")->text(), QStringLiteral("小王"));

    click(2);
    QCOMPARE(centre()->currentRow(), 2);
    QVERIFY(!page(0)->isVisible());
    QVERIFY(page(2)->isVisible());
    QCOMPARE(find<QLabel>(page(2), "labelName")->text(), QStringLiteral("新名"));
    QCOMPARE(centre()->rows().at(0)->picturePath(), QStringLiteral(":res/Images/userdata.png"));
    QCOMPARE(centre()->rows().at(2)->picturePath(), QStringLiteral(":res/Images/changeaccount_hover.png"));
    QCOMPARE(centre()->rows().at(2)->textColor(), QColor(75, 117, 162));

    // Coming back from another row does load the page, and the name ignored by the first click now
    // appears.
    click(0);
    QVERIFY(page(0)->isVisible());
    QVERIFY(!page(2)->isVisible());
    QCOMPARE(find<QLabel>(page(0), "labelUserName")->text(), QStringLiteral("新名"));
}

// The last row acts as a button: pressing highlights it, releasing emits the signal, and the row
// that was current before is restored.
void tst_UserAccountPage::backRowKeepsTheCurrentRow()
{
    centre();
    click(1);
    QSignalSpy back(centre(), &CZLUserAccountPage::backFromUserWnd);

    // Only the press is sent, so the highlight in between can be checked: row 3 has it, row 1 has
    // lost it, and no signal has been emitted yet.
    press(3);
    QCOMPARE(centre()->rows().at(3)->picturePath(), QStringLiteral(":res/Images/back_selected.png"));
    QCOMPARE(centre()->rows().at(3)->textColor(), QColor(75, 117, 162));
    QCOMPARE(centre()->rows().at(1)->picturePath(), QStringLiteral(":res/Images/personalinfo.png"));
    QCOMPARE(back.count(), 0);

    const QRect cell = table()->visualRect(table()->model()->index(3, 0));
    QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(back.count(), 1);
    // The back row does not become current, so the centre can reopen on the page it was left on.
    QCOMPARE(centre()->currentRow(), 1);
    QCOMPARE(table()->selectionModel()->selectedRows().first().row(), 1);
    QCOMPARE(centre()->rows().at(3)->picturePath(), QStringLiteral(":res/Images/back.png"));
    QCOMPARE(centre()->rows().at(1)->picturePath(), QStringLiteral(":res/Images/personalinfo_hover.png"));
    // Shown again, the window is where it was left.
    centre()->hide();
    centre()->show();
    QVERIFY(page(1)->isVisible());
    QVERIFY(!page(0)->isVisible());
    QVERIFY(!page(2)->isVisible());
}

// A nickname change first reads the record and then sends it back edited. The rows stop it at the
// read, at the edit, or let it through.
void tst_UserAccountPage::nicknameChange_data()
{
    QTest::addColumn<QByteArray>("infoReply");
    QTest::addColumn<QByteArray>("editReply");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("saved");

    YDKMemberInfo fresh = storedMember();
    fresh.id = QStringLiteral("U42");
    // The edit would be accepted here, so the expected lack of an edit call shows that the page
    // gives up after the failed read.
    QTest::newRow("fresh read fails") << kFailed << kAccepted << "网络异常！" << false << false;
    QTest::newRow("service refuses") << infoReply(fresh) << kFailed << "修改昵称失败！" << true << false;
    QTest::newRow("saved") << infoReply(fresh) << kAccepted << "修改昵称成功！" << true << true;
    // Two blanks count as no e-mail. The earlier rows hold reply bytes already built, so changing
    // the record does not affect them.
    fresh.email = QStringLiteral("  ");
    QTest::newRow("saved, fresh record without e-mail")
        << infoReply(fresh) << kAccepted << "修改昵称成功！" << true << true;
}

void tst_UserAccountPage::nicknameChange()
{
    // From here on the name means the fetched reply and hides the infoReply() function, so the
    // function cannot be called in this test.
    QFETCH(QByteArray, infoReply);
    QFETCH(QByteArray, editReply);
    QFETCH(QString, tip);
    QFETCH(bool, sent);
    QFETCH(bool, saved);

    m_fixture.member().setReply(kInfoPath, infoReply);
    m_fixture.member().setReply(kEditPath, editReply);
    TopicSink sink;
    // Has to precede the click, since the new name is published while the save is being handled.
    subscribeTopic("RefreshNickName", &sink, SLOT(take(QVariantList)));
    QWidget *p = page(0);
    QTest::mouseClick(find<QPushButton>(p, "btnModNickName"), Qt::LeftButton);
    QLineEdit *edit = find<QLineEdit>(p, "editNickName");
    QVERIFY(edit->isEnabled());
    QVERIFY(find<QPushButton>(p, "btnModNickOK")->isVisible());
    QVERIFY(!find<QPushButton>(p, "btnModNickName")->isVisible());
    edit->setText(QStringLiteral("老王"));

    YDKMessageBoxScript boxes;
    QTest::mouseClick(find<QPushButton>(p, "btnModNickOK"), Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList {tip});
    QCOMPARE(boxes.shown().first().parent, nullptr);
    // A failed read must not lead to an edit; a refused edit was still sent once.
    QCOMPARE(callsTo(kEditPath).size(), sent ? 1 : 0);
    YDKMemberInfo *stored = YDKUserManager::instance()->memberInfo();
    // On failure the input stays open with the typed name for another try, while the stored record
    // is unchanged and nothing is published.
    if (!saved) {
        QVERIFY(edit->isEnabled());
        QCOMPARE(edit->text(), QStringLiteral("老王"));
        QVERIFY(find<QPushButton>(p, "btnModNickOK")->isVisible());
        QCOMPARE(stored->nickName, QStringLiteral("小王"));
        QVERIFY(sink.received.isEmpty());
        return;
    }
    // The request carries the whole record and not just the nickname: the station comes from the
    // fresh read and must not be lost by the edit.
    const QJsonObject json = sentTo(kEditPath);
    QCOMPARE(json.value("ticket").toString(), QStringLiteral("TK"));
    QCOMPARE(json.value("nickName").toString(), QStringLiteral("老王"));
    // A fresh record without an e-mail takes the stored one.
    QCOMPARE(json.value("email").toString(), QStringLiteral("wang@example.com"));
    QCOMPARE(json.value("station").toString(), QStringLiteral("资料员"));
    QCOMPARE(stored->nickName, QStringLiteral("老王"));
    QCOMPARE(stored->email, QStringLiteral("wang@example.com"));
    // One publication with one argument; a second one would make the lists differ.
    QCOMPARE(sink.received, QList<QVariantList> {QVariantList {QStringLiteral("老王")}});
    QVERIFY(!edit->isEnabled());
    QCOMPARE(edit->text(), QStringLiteral("老王"));
    QVERIFY(find<QPushButton>(p, "btnModNickName")->isVisible());
    QVERIFY(!find<QPushButton>(p, "btnModNickOK")->isVisible());
    QVERIFY(!find<QPushButton>(p, "btnModNickCancel")->isVisible());
    QCOMPARE(find<QLabel>(p, "labelUserName")->text(), QStringLiteral("老王"));
    // The user manager's own nickname is the login's, not the page's.
    QCOMPARE(YDKUserManager::instance()->getUserId(), QStringLiteral("U42"));
}

// No trimming and no ban on empty names: the typed text is sent and stored as it is. An empty
// nickname just makes the label fall back to the login name.
void tst_UserAccountPage::nicknameSentAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownName");

    QTest::newRow("empty") << ""
                           << "wangxm";
    QTest::newRow("surrounding blanks") << "  小 王 "
                                        << "  小 王 ";
    QTest::newRow("quotes, backslash and line break") << "say \"hi\" \\ back\nslash"
                                                      << "say \"hi\" \\ back\nslash";
}

// Calls the page's methods directly instead of clicking its buttons, which the previous test
// already covers.
void tst_UserAccountPage::nicknameSentAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shownName);

    m_fixture.member().setReply(kInfoPath, infoReply(storedMember()));
    m_fixture.member().setReply(kEditPath, kAccepted);
    auto *p = qobject_cast<YDKSubscriberDataPage *>(page(0));
    p->modNickName();
    find<QLineEdit>(p, "editNickName")->setText(typed);
    YDKMessageBoxScript boxes;
    p->okModNick();
    QCOMPARE(boxes.texts(), QStringList {"修改昵称成功！"});
    // The raw bytes are parsed on their own first, so a quote or line break left unescaped shows
    // up as a broken document and not merely as a different name.
    const QByteArray raw = callsTo(kEditPath).last().json;
    QVERIFY2(!QJsonDocument::fromJson(raw).isNull(), raw.constData());
    QCOMPARE(sentTo(kEditPath).value("nickName").toString(), typed);
    QCOMPARE(YDKUserManager::instance()->memberInfo()->nickName, typed);
    QCOMPARE(find<QLabel>(p, "labelUserName")->text(), shownName);
}

// Unlike a typed password, a half-typed nickname is replaced by the stored one on coming back to
// the page, yet the input stays open until it is cancelled.
void tst_UserAccountPage::reselectingReplacesTypedNickname()
{
    centre();
    QTest::mouseClick(find<QPushButton>(page(0), "btnModNickName"), Qt::LeftButton);
    QLineEdit *edit = find<QLineEdit>(page(0), "editNickName");
    edit->setText(QStringLiteral("正在输入"));
    click(1);
    click(0);
    QVERIFY(edit->isEnabled());
    QCOMPARE(edit->text(), QStringLiteral("小王"));

    QTest::mouseClick(find<QPushButton>(page(0), "btnModNickCancel"), Qt::LeftButton);
    QVERIFY(!edit->isEnabled());
    QVERIFY(find<QPushButton>(page(0), "btnModNickName")->isVisible());
}

// The rows fix the order of the page's checks: empty input, then a confirmation that differs, then
// a new password equal to the current one. The typed current password is not compared with the
// stored old-pw; even c is sent, and the service decides.
void tst_UserAccountPage::passwordChange_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("affirm");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("state"); // open-kept, open-emptied, closed

    QTest::newRow("current empty") << ""
                                   << "n1"
                                   << "n1" << kAccepted << "密码信息不能为空！" << false << "open-kept";
    QTest::newRow("confirmation empty") << "c"
                                        << "n1"
                                        << "" << kAccepted << "密码信息不能为空！" << false << "open-kept";
    QTest::newRow("confirmation differs") << "c"
                                          << "n1"
                                          << "n2" << kAccepted << "确认密码有误！" << false << "open-kept";
    // Breaks two rules at once, and the message for the differing confirmation must win.
    QTest::newRow("differs before equal to current") << "c"
                                                     << "c"
                                                     << "n2" << kAccepted << "确认密码有误！" << false << "open-kept";
    // The one refusal that empties the three inputs; the others keep what was typed so that it can
    // be corrected.
    QTest::newRow("same as current") << "c"
                                     << "c"
                                     << "c" << kAccepted << "新密码不能与当前密码相同！" << false << "open-emptied";
    // The comparison with the current password respects letter case, so Pass and pass are two
    // passwords.
    QTest::newRow("differs only in case") << "Pass"
                                          << "pass"
                                          << "pass" << kAccepted << "修改密码成功！" << true << "closed";
    // A trailing blank belongs to the password: it is neither trimmed nor ignored in the
    // comparison.
    QTest::newRow("differs only in blanks") << "pass"
                                            << "pass "
                                            << "pass " << kAccepted << "修改密码成功！" << true << "closed";
    QTest::newRow("service refuses") << "c"
                                     << "n1"
                                     << "n1" << kFailed << "修改密码失败！" << true << "open-kept";
}

// One body serves all rows. It types the three values, confirms, and then derives the expected
// panel and inputs from the state column.
void tst_UserAccountPage::passwordChange()
{
    QFETCH(QString, current);
    QFETCH(QString, fresh);
    QFETCH(QString, affirm);
    QFETCH(QByteArray, reply);
    QFETCH(QString, tip);
    QFETCH(bool, sent);
    QFETCH(QString, state);

    m_fixture.member().setReply(kPasswordPath, reply);
    QWidget *p = page(0);
    QTest::mouseClick(find<QPushButton>(p, "btnModPassword"), Qt::LeftButton);
    QWidget *panel = find<QWidget>(p, "widgetModPwd");
    QVERIFY(panel->isVisible());
    QVERIFY(!find<QLabel>(p, "lblPasswd")->isVisible());
    // Order of the inputs: current, new, confirmation. The checks below rely on these indexes.
    QLineEdit *edits[] = {find<QLineEdit>(p, "editCurPasswd"), find<QLineEdit>(p, "editNewPasswd"),
        find<QLineEdit>(p, "editAffirmPasswd")};
    QVERIFY(edits[0]->hasFocus());
    edits[0]->setText(current);
    edits[1]->setText(fresh);
    edits[2]->setText(affirm);

    YDKMessageBoxScript boxes;
    QTest::mouseClick(find<QPushButton>(p, "btnModPasswdOK"), Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList {tip});
    QCOMPARE(callsTo(kPasswordPath).size(), sent ? 1 : 0);
    if (sent) {
        const QByteArray raw = callsTo(kPasswordPath).first().json;
        // The order is checked in the raw bytes because a parsed QJsonObject sorts its keys and
        // would put newPwd before oldPwd. That the keys are present follows from the values
        // compared below.
        QVERIFY2(raw.indexOf("loginName") < raw.indexOf("oldPwd") && raw.indexOf("oldPwd") < raw.indexOf("newPwd"),
            raw.constData());
        const QJsonObject json = sentTo(kPasswordPath);
        QCOMPARE(json.value("loginName").toString(), QStringLiteral("wangxm"));
        QCOMPARE(json.value("oldPwd").toString(), current);
        // For a request that was sent, the confirmation equals the new password, as a difference
        // is refused before sending.
        QCOMPARE(json.value("newPwd").toString(), affirm);
    }
    // The focus moves to the field that has to be corrected.
    if (tip == QStringLiteral("确认密码有误！"))
        QVERIFY(edits[2]->hasFocus());

    const bool changed = state == QStringLiteral("closed");
    // The manager takes the new password only once the service has accepted it; until then the old
    // one stays valid for the session.
    QCOMPARE(YDKUserManager::instance()->getPassword(), changed ? fresh : QStringLiteral("old-pw"));
    QCOMPARE(panel->isVisible(), !changed);
    QCOMPARE(find<QLabel>(p, "lblPasswd")->isVisible(), changed);
    QCOMPARE(find<QPushButton>(p, "btnModPassword")->isVisible(), changed);
    // Closing the panel and refusing an unchanged password both leave the inputs empty; the state
    // open-kept alone preserves them.
    const bool kept = state == QStringLiteral("open-kept");
    QCOMPARE(edits[0]->text(), kept ? current : QString());
    QCOMPARE(edits[1]->text(), kept ? fresh : QString());
    QCOMPARE(edits[2]->text(), kept ? affirm : QString());
}

// Typed passwords must not survive a cancel: the inputs are checked after opening the panel again,
// when they could be seen.
void tst_UserAccountPage::passwordPanelOpensEmpty()
{
    m_fixture.member().setReply(kPasswordPath, kAccepted);
    auto *p = qobject_cast<YDKSubscriberDataPage *>(page(0));
    p->modPassword();
    find<QLineEdit>(p, "editCurPasswd")->setText(QStringLiteral("a"));
    find<QLineEdit>(p, "editNewPasswd")->setText(QStringLiteral("b"));
    find<QLineEdit>(p, "editAffirmPasswd")->setText(QStringLiteral("b"));
    p->cancelModPasswd();
    p->modPassword();
    for (const char *name : {"editCurPasswd", "editNewPasswd", "editAffirmPasswd"})
        QVERIFY2(find<QLineEdit>(p, name)->text().isEmpty(), name);
    QVERIFY(callsTo(kPasswordPath).isEmpty());
}

// Returns once the click has been handled; a login that was started may still be running, so
// callers wait for the manager's signals or for the widgets to change.
void tst_UserAccountPage::switchTo(const QString &account, const QString &password)
{
    // A second call in the same test finds row 2 already current and goes straight to the inputs.
    if (centre()->currentRow() != 2)
        click(2);
    QWidget *p = page(2);
    find<QLineEdit>(p, "editUserName")->setText(account);
    find<QLineEdit>(p, "editPassword")->setText(password);
    QTest::mouseClick(find<QPushButton>(p, "btnChange"), Qt::LeftButton);
}

// Refusals the page makes by itself. Missing input keeps what was typed, while naming the account
// already signed in empties both fields.
void tst_UserAccountPage::switchRefusedLocally_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("cleared");

    QTest::newRow("no account") << ""
                                << "pw"
                                << "用户名和密码不能为空" << false;
    QTest::newRow("no password") << "lisi"
                                 << ""
                                 << "用户名和密码不能为空" << false;
    QTest::newRow("the account logged in") << "wangxm"
                                           << "pw"
                                           << "要切换用户不能为当前用户" << true;
}

// The message must come from the page alone, with no login request behind it.
void tst_UserAccountPage::switchRefusedLocally()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(bool, cleared);

    switchTo(account, password);
    QCOMPARE(find<QLabel>(page(2), "lblErrTip")->text(), message);
    QCOMPARE(find<QLineEdit>(page(2), "editUserName")->text(), cleared ? QString() : account);
    QCOMPARE(find<QLineEdit>(page(2), "editPassword")->text(), cleared ? QString() : password);
    // Gives a login started by mistake time to reach the service double; checked at once, the
    // empty list would prove nothing.
    QTest::qWait(50);
    QVERIFY(callsTo(kLoginPath).isEmpty());
    QCOMPARE(YDKUserManager::instance()->getUserName(), QStringLiteral("wangxm"));
}

// Covers a refusal with a message of its own, which is shown as it is, and two failures without
// one, which get the general connection message.
void tst_UserAccountPage::switchFails_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QByteArray>("reply"); // empty: the login call throws
    QTest::addColumn<QString>("message");

    QTest::newRow("refused by the service")
        << "lisi" << QByteArray(R"({"statusCode":"200","result":false,"message":"用户名或密码错误"})")
        << "用户名或密码错误";
    // The account comparison respects letter case: WANGXM is not taken for the signed-in wangxm,
    // so the request is sent.
    QTest::newRow("same account in other letter case is sent")
        << "WANGXM" << QByteArray(R"({"statusCode":"500"})") << "连接服务器失败";
    QTest::newRow("the login call throws") << "lisi" << QByteArray() << "连接服务器失败";
}

// After a failed switch the previous account must be fully in place, with its name, password, id,
// ticket and member record.
void tst_UserAccountPage::switchFails()
{
    QFETCH(QString, account);
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);

    // An empty reply marks the row in which the login call itself throws.
    if (reply.isEmpty()) {
        // The explicit return type is needed because the body only throws and would otherwise be
        // deduced as void. The exception has to end as an ordinary login failure.
        YDKLoginThread::setLoginCall(
            [](const QString &, const QString &) -> YDKLoginReply { throw std::runtime_error("broken"); });
    } else {
        m_fixture.member().setReply(kLoginPath, reply);
    }
    YDKUserManager *users = YDKUserManager::instance();
    QSignalSpy failed(users, &YDKUserManager::loginFail);
    switchTo(account, QStringLiteral("new-pw"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);

    // The throwing call replaces the request, so in that row there is nothing recorded to check.
    if (!reply.isEmpty()) {
        QCOMPARE(callsTo(kLoginPath).size(), 1);
        QCOMPARE(
            QJsonDocument::fromJson(callsTo(kLoginPath).first().json).object().value("loginName").toString(), account);
    }
    QWidget *p = page(2);
    QCOMPARE(find<QLabel>(p, "lblErrTip")->text(), message);
    // The attempted name and password must not have replaced the ones of the running session.
    QCOMPARE(users->getUserName(), QStringLiteral("wangxm"));
    QCOMPARE(users->getPassword(), QStringLiteral("old-pw"));
    QVERIFY(users->isLogin());
    QCOMPARE(users->getUserId(), QStringLiteral("U42"));
    QCOMPARE(users->getTicket(), QStringLiteral("TK"));
    QCOMPARE(users->memberInfo()->nickName, QStringLiteral("小王"));
    // The window is usable again and was not sent to its backstage, and the typed account stays
    // for another try.
    QVERIFY(m_mainWindow.isEnabled());
    QCOMPARE(m_mainWindow.returns, 0);
    QVERIFY(!find<QWidget>(p, "wdtWaiting")->isVisible());
    QCOMPARE(find<QLineEdit>(p, "editUserName")->text(), account);
}

// Holds the login in the middle so that the waiting state can be observed, which a quick reply
// would not allow reliably.
void tst_UserAccountPage::switchWaitsWithTheWindowDisabled()
{
    // Starts without a permit, so acquire() blocks until the test releases one. It is shared
    // because the login call holds a copy of the lambda and may outlive this function's locals.
    auto gate = std::make_shared<QSemaphore>();
    YDKLoginThread::setLoginCall([gate](const QString &, const QString &) {
        gate->acquire();
        YDKLoginReply r;
        r.message = QStringLiteral("用户名或密码错误");
        return r;
    });
    QWidget *p = page(2);
    switchTo(QStringLiteral("lisi"), QStringLiteral("pw"));
    QTRY_VERIFY_WITH_TIMEOUT(find<QWidget>(p, "wdtWaiting")->isVisible(), 10000);
    QVERIFY(!m_mainWindow.isEnabled());
    QVERIFY(!find<QLabel>(p, "labelName")->isVisible());
    // While the switch is under way the manager does not count as logged in; after the refusal
    // below it does again.
    QVERIFY(!YDKUserManager::instance()->isLogin());

    // Lets the login end. Without it the thread would stay in acquire(), and the wait in cleanup()
    // would not return.
    gate->release();
    QTRY_VERIFY_WITH_TIMEOUT(m_mainWindow.isEnabled(), 10000);
    QVERIFY(!find<QWidget>(p, "wdtWaiting")->isVisible());
    QVERIFY(find<QLabel>(p, "labelName")->isVisible());
    QVERIFY(YDKUserManager::instance()->isLogin());
}

// Follows a successful switch through the page, the published title, the main window and the
// manager.
void tst_UserAccountPage::switchSucceeds()
{
    m_fixture.member().setReply(kLoginPath,
        R"({"statusCode":"200","result":true,"ticket":"TK2","member":{"globalId":"U77","nickName":"小李"}})");
    TopicSink titles;
    subscribeTopic("ChangeWindowTitle", &titles, SLOT(take(QVariantList)));
    YDKUserManager *users = YDKUserManager::instance();
    // The periodic check must be off at first, or finding it running at the end would say nothing
    // about the switch.
    QVERIFY(!users->isStatusCheckRunning());
    QSignalSpy succeeded(users, &YDKUserManager::loginSuccess);
    QWidget *p = page(2);
    // Provokes an error message on purpose, so that the empty label checked after the successful
    // switch proves the message was removed.
    switchTo(QString(), QString());
    QCOMPARE(find<QLabel>(p, "lblErrTip")->text(), QStringLiteral("用户名和密码不能为空"));
    switchTo(QStringLiteral("lisi"), QStringLiteral("li-pw"));
    QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, 10000);

    QCOMPARE(find<QLineEdit>(p, "editUserName")->text(), QString());
    QCOMPARE(find<QLineEdit>(p, "editPassword")->text(), QString());
    QCOMPARE(find<QLabel>(p, "lblErrTip")->text(), QString());
    // The login name, not the new nickname, until the page is loaded again.
    QCOMPARE(find<QLabel>(p, "labelName")->text(), QStringLiteral("lisi"));
    QCOMPARE(titles.received, QList<QVariantList> {QVariantList {QStringLiteral("岚迪科云资料")}});
    // Exactly one return to the backstage, made after the window was enabled again.
    QCOMPARE(m_mainWindow.returns, 1);
    QVERIFY(m_mainWindow.enabledOnReturn);
    QVERIFY(users->isLogin());
    // Name and password are the typed ones, while the id and the ticket come from the reply.
    QCOMPARE(users->getUserName(), QStringLiteral("lisi"));
    QCOMPARE(users->getPassword(), QStringLiteral("li-pw"));
    QCOMPARE(users->getUserId(), QStringLiteral("U77"));
    QCOMPARE(users->getTicket(), QStringLiteral("TK2"));
    QVERIFY(users->isStatusCheckRunning());

    // Loading the page again replaces the login name with the nickname of the new member.
    qobject_cast<YDKChangeAccountPage *>(p)->loadData();
    QCOMPARE(find<QLabel>(p, "labelName")->text(), QStringLiteral("小李"));
}

// Cancelling empties both inputs but leaves the last message in place.
void tst_UserAccountPage::cancelKeepsTheMessage()
{
    switchTo(QString(), QStringLiteral("pw"));
    QWidget *p = page(2);
    find<QLineEdit>(p, "editUserName")->setText(QStringLiteral("lisi"));
    QTest::mouseClick(find<QPushButton>(p, "btnCancel"), Qt::LeftButton);
    QCOMPARE(find<QLineEdit>(p, "editUserName")->text(), QString());
    QCOMPARE(find<QLineEdit>(p, "editPassword")->text(), QString());
    QCOMPARE(find<QLabel>(p, "lblErrTip")->text(), QStringLiteral("用户名和密码不能为空"));
}

QTEST_MAIN(tst_UserAccountPage)
#include "tst_useraccountpage.moc"
