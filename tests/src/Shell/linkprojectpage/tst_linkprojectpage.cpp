/*
 * Drives the link-project page through its own buttons and inputs, then checks what the rows show
 * and which requests reached the service double. init() gives each run fresh projects, accounts
 * and a logged-in session; a test adjusts these first and then calls showPage(), because the page
 * loads its bindings from them. typeAndSend() carries out an application, and the call lists and
 * stateShown() are read afterwards. Modal dialogs would block such a click, so message boxes are
 * collected by a YDKMessageBoxScript and the clerk-name dialog is answered by a timer that must be
 * armed beforehand.
 */
#include "DocumentStore.h"
#include "MemberAccounts.h"
#include "ProgramFolder.h"
#include "RVNCustomLineEdit.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKInputZLYNameDlg.h"
#include "YDKLinkProjWidgetItem.h"
#include "YDKLinkProjectBackstagePage.h"
#include "YDKMemberWebApi.h"
#include "YDKMessageBox.h"
#include "YDKProjectManager.h"
#include "YDKProjectToolTip.h"
#include "YDKServerManager.h"
#include "YDKUserSession.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// documentCalls() and memberCalls() compare these with the whole request path. Parameters aren't
// part of it and are read with queryValue().
const QString kBindPath = QStringLiteral("/api/v4/qcompanyproject/createQcompanyprojectForBind");
const QString kUnbindPath = QStringLiteral("/api/v4/qcompanyproject/deleteQcompanyprojectForUnBind");
const QString kQueryPath = QStringLiteral("/api/v4/qcompanyproject/findCompanyIdByProId");
const QString kEditMemberPath = QStringLiteral("/api/EditMember");
const QString kMemberIdPath = QStringLiteral("/api/GetMemberID");

const QString kUserId = QStringLiteral("u1");
const QString kPhone = QStringLiteral("13800000000");

// The two dates differ so that a test can tell which one a row shows. Without a third argument the
// project belongs to the logged-in user.
DocumentStore::Project storedProject(const QString &id, const QString &name, const QString &userId = kUserId)
{
    DocumentStore::Project p;
    p.id = id;
    p.userId = userId;
    p.name = name;
    p.discipline = QStringLiteral("市政工程");
    p.province = QStringLiteral("河北省");
    p.created = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    p.updated = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    return p;
}

DocumentStore::Binding binding(int state, const QString &companyId = QStringLiteral("c1"))
{
    DocumentStore::Binding b;
    b.companyId = companyId;
    b.operateType = state;
    return b;
}

// The id is stored as "globalId". For an enterprise account it is the value that a bind request
// later carries as company_id.
MemberAccounts::Account account(
    const QString &login, const QString &id, const QString &nickName, const QString &phone, const QString &ticket)
{
    MemberAccounts::Account a;
    a.loginName = login;
    a.password = QStringLiteral("pw");
    a.ticket = ticket;
    a.member = QJsonObject {{"globalId", id}, {"nickName", nickName}, {"phone", phone}, {"name", login}};
    return a;
}

// What the state area of a row shows: the visible state widgets and their texts.
QStringList stateShown(YDKLinkProjWidgetItem *item)
{
    QStringList shown;
    // The order of the names is the order of the result, so a linked row gives its label first and
    // its unlink button second.
    for (const char *name : {"applyButton", "stateLabel", "unbindButton", "unbindPendingLabel"}) {
        QWidget *w = item->findChild<QWidget *>(QLatin1String(name));
        // Visibility is judged relative to the row, so the answer doesn't depend on the page
        // itself being on screen.
        if (!w->isVisibleTo(item))
            continue;
        // Whatever isn't a button is taken for a label; a widget of another type added to the list
        // would need its own branch.
        if (auto *button = qobject_cast<QPushButton *>(w))
            shown << button->text();
        else
            shown << qobject_cast<QLabel *>(w)->text();
    }
    return shown;
}

} // namespace

class tst_LinkProjectPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void withoutProjectsOnlyTheEmptyPanel();
    void rowsOfTheProjects();
    void statesOfARow_data();
    void statesOfARow();
    void linkPanelOpensAndCloses();
    void applicationStopsBeforeBinding_data();
    void applicationStopsBeforeBinding();
    void applicationWithNickname();
    void applicationRefused();
    void clerkNameAskedOnce();
    void clerkNameNotGiven_data();
    void clerkNameNotGiven();
    void earlierClerkAnswerNotReused();
    void unlink_data();
    void unlink();
    void refreshAsksEveryBinding();
    void toolTips();

private:
    void showPage();
    YDKLinkProjWidgetItem *item(int row) const { return m_page->rowItem(row); }
    // Looks a widget up by object name. A missing one stops a debug build here rather than at a
    // later null access.
    template<typename T> T *child(YDKLinkProjWidgetItem *item, const char *name) const
    {
        T *w = item->findChild<T *>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }
    void typeAndSend(int row, const QString &account);
    QList<DocumentCall> documentCalls(const QString &path);
    int memberCalls(const QString &path);
    // Answers the next clerk-name dialog: a name to confirm, "<cancel>" or "<frame>".
    void answerClerkDialog(const QString &answer);
    void answerOpenClerkDialog();

    // Started once and shared by all tests; init() gives it new data and clears its recorded
    // calls.
    ServiceDouble m_double;
    // Serves as the program folder for the whole run and holds the double's public key.
    QTemporaryDir m_folder;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<MemberAccounts> m_accounts;
    // Built by showPage(), not by init(), so that a test can still change the store and the
    // session beforehand.
    std::unique_ptr<YDKLinkProjectBackstagePage> m_page;
    // Counts the dialogs answered in the current test, which also proves when none was opened.
    int m_clerkDialogs = 0;
    QString m_clerkAnswer;
    QTimer m_clerkTimer;
};

void tst_LinkProjectPage::initTestCase()
{
    QVERIFY(m_double.start());
    m_clerkTimer.setInterval(10);
    connect(&m_clerkTimer, &QTimer::timeout, this, &tst_LinkProjectPage::answerOpenClerkDialog);
    platform::setProgramFolderOverride(m_folder.path());
    QVERIFY(m_double.writePublicKey(m_folder.path()));
    // Both service addresses are set before the first page is created, so its requests go to the
    // double.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Member).toLatin1().constData(), m_double.member().baseUrl().toLatin1());
}

void tst_LinkProjectPage::init()
{
    m_store.reset(new DocumentStore);
    m_store->addProject(storedProject("p1", QStringLiteral("一号楼")));
    m_store->addProject(storedProject("p2", QStringLiteral("二号楼")));
    m_store->addProject(storedProject("p3", QStringLiteral("三号楼")));
    // Owned by another user, so it must never get a row; the tests expect rows for p1 to p3 only.
    m_store->addProject(storedProject("q1", QStringLiteral("别人的楼"), QStringLiteral("u9")));
    m_store->install(m_double.document());
    m_accounts.reset(new MemberAccounts);
    // Must stay the first account: clerkNameAskedOnce() reads it back with accounts().at(0). Its
    // ticket is the one the session carries.
    m_accounts->addAccount(account("me", kUserId, QStringLiteral("小王"), kPhone, QStringLiteral("TK")));
    m_accounts->addAccount(account("corp", "c1", QStringLiteral("企业"), "010-1", QString()));
    m_accounts->addAccount(account("corp2", "c2", QStringLiteral("企业二"), "010-2", QString()));
    m_accounts->install(m_double.member());
    // Cleared after installing, so each test counts its requests from zero.
    m_double.document().clearCalls();
    m_double.member().clearCalls();

    YDKUserSession *session = YDKUserSession::current();
    session->setUserName(QStringLiteral("me"));
    session->setUserId(kUserId);
    session->setTicket(QStringLiteral("TK"));
    YDKMemberInfo member;
    member.id = kUserId;
    // With a nickname set, an application goes through without the clerk-name dialog. Tests that
    // want the dialog clear it.
    member.nickName = QStringLiteral("小王");
    member.phone = kPhone;
    session->setMemberInfo(member);
    session->markLoggedIn();
    m_clerkDialogs = 0;
}

void tst_LinkProjectPage::cleanup()
{
    // Stopped first, so an answer that was never used can't reach a dialog of the next test.
    m_clerkTimer.stop();
    // The page goes before the project manager and the session that its rows were built from.
    m_page.reset();
    YDKProjectManager::release();
    YDKUserSession::releaseCurrent();
}

void tst_LinkProjectPage::cleanupTestCase()
{
    YDKServerManager::releaseInstance();
    YDKMemberWebApi::releaseInstance();
    platform::setProgramFolderOverride(QString());
}

void tst_LinkProjectPage::showPage()
{
    m_page.reset(new YDKLinkProjectBackstagePage);
    m_page->show();
    // A failure here leaves only this helper. The test is marked as failed, but its next line
    // still runs.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), 10000));
}

// The send click returns only when the application is over, dialogs included, so callers can check
// the outcome on the next line.
void tst_LinkProjectPage::typeAndSend(int row, const QString &text)
{
    YDKLinkProjWidgetItem *it = item(row);
    // The apply button toggles the panel, so clicking it while the panel is open would close it.
    if (!it->isLinkPanelOpen())
        child<QPushButton>(it, "applyButton")->click();
    child<QLineEdit>(it, "accountEdit")->setText(text);
    child<QPushButton>(it, "sendButton")->click();
}

QList<DocumentCall> tst_LinkProjectPage::documentCalls(const QString &path)
{
    QList<DocumentCall> calls;
    for (const DocumentCall &call : m_double.document().calls()) {
        if (QString::fromUtf8(call.request.path) == path)
            calls << call;
    }
    return calls;
}

int tst_LinkProjectPage::memberCalls(const QString &path)
{
    int count = 0;
    // The comparison counts as 1 or 0.
    for (const MemberCall &call : m_double.member().calls())
        count += QString::fromUtf8(call.request.path) == path;
    return count;
}

// Has to be called before the click that opens the dialog, since that click doesn't return until
// the dialog is closed.
void tst_LinkProjectPage::answerClerkDialog(const QString &answer)
{
    // The dialog comes after the account look-up's own wait, so look for it until it is there.
    m_clerkAnswer = answer;
    m_clerkTimer.start();
}

// Called every 10 ms, also from within the modal dialog's own event loop, which is how it can act
// while the test waits in a click.
void tst_LinkProjectPage::answerOpenClerkDialog()
{
    // Only a dialog containing the clerk-name form is accepted. With no modal window, or a
    // different one, the timer keeps running and the next tick looks again.
    auto *dialog = qobject_cast<YDKDialog *>(QApplication::activeModalWidget());
    auto *form = dialog ? dialog->findChild<YDKInputZLYNameDlg *>() : nullptr;
    if (!form)
        return;
    // Stopped before the dialog is closed, so a further tick can't answer and count it twice.
    m_clerkTimer.stop();
    ++m_clerkDialogs;
    if (m_clerkAnswer == QLatin1String("<frame>")) {
        // Closes the outer dialog without using either of the form's buttons.
        dialog->close();
    } else if (m_clerkAnswer == QLatin1String("<cancel>")) {
        form->findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
    } else {
        form->nameEdit()->setText(m_clerkAnswer);
        form->findChild<QPushButton *>(QStringLiteral("pushButtonOk"))->click();
    }
}

void tst_LinkProjectPage::withoutProjectsOnlyTheEmptyPanel()
{
    // No stored project has this owner, so the list comes back empty.
    YDKUserSession::current()->setUserId(QStringLiteral("nobody"));
    showPage();
    QVERIFY(m_page->findChild<QWidget *>(QStringLiteral("loadNoProjWidget"))->isVisible());
    for (const char *hidden : {"loadProgressWidget", "loadFailWidget", "tableWidget"})
        QVERIFY2(!m_page->findChild<QWidget *>(QLatin1String(hidden))->isVisible(), hidden);
    QCOMPARE(m_page->findChild<QLabel *>(QStringLiteral("label_3"))->text(), QStringLiteral("您目前没有工程"));
    QCOMPARE(m_page->findChild<QLabel *>(QStringLiteral("label_4"))->text(), QStringLiteral("请前往新建界面创建工程"));
    // Without projects there is no binding to ask for.
    QCOMPARE(documentCalls(kQueryPath).size(), 0);
}

void tst_LinkProjectPage::rowsOfTheProjects()
{
    showPage();
    QTableWidget *table = m_page->tableWidget();
    QVERIFY(table->isVisible());
    for (const char *hidden : {"loadProgressWidget", "loadNoProjWidget", "loadFailWidget"})
        QVERIFY2(!m_page->findChild<QWidget *>(QLatin1String(hidden))->isVisible(), hidden);
    // Three projects and one closing row, which is hidden, has height 0 and carries no widget.
    QCOMPARE(table->rowCount(), 4);
    QVERIFY(table->isRowHidden(3));
    QCOMPARE(table->rowHeight(3), 0);
    QVERIFY(!table->cellWidget(3, 0));
    const QStringList names {QStringLiteral("一号楼"), QStringLiteral("二号楼"), QStringLiteral("三号楼")};
    for (int row = 0; row < 3; ++row) {
        YDKLinkProjWidgetItem *it = item(row);
        QVERIFY(it);
        QCOMPARE(it->row(), row);
        QCOMPARE(it->projectId(), QStringLiteral("p%1").arg(row + 1));
        QCOMPARE(table->rowHeight(row), 91);
        QCOMPARE(child<QLabel>(it, "nameLabel")->text(), names.at(row));
        QCOMPARE(child<QLabel>(it, "regionLabel")->text(), QStringLiteral("河北省"));
        QCOMPARE(child<QLabel>(it, "disciplineLabel")->text(), QStringLiteral("市政工程"));
        // The date of the last update; the project was created on 2026-01-02.
        QCOMPARE(child<QLabel>(it, "dateLabel")->text(), QStringLiteral("2026-03-04"));
        // The leader is the session's user name, not the member's nickname.
        QCOMPARE(child<QLabel>(it, "leaderLabel")->text(), QStringLiteral("项目负责人:me"));
        QCOMPARE(stateShown(it), QStringList {QStringLiteral("申请关联")});
    }
    // Every binding was asked for once; a second show asks for none again.
    QCOMPARE(documentCalls(kQueryPath).size(), 3);
    // The bindings are kept from the first show, so the count stays at 3.
    m_page->hide();
    m_page->show();
    QCOMPARE(m_page->tableWidget()->rowCount(), 4);
    QCOMPARE(documentCalls(kQueryPath).size(), 3);
}

// States 0, 3, 5, 7 and 8 offer a new application, and 2 and 6 both count as linked. For the
// unknown values 9 and -1 the state area stays empty.
void tst_LinkProjectPage::statesOfARow_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("shown");
    const QStringList apply {QStringLiteral("申请关联")};
    const QStringList linked {QStringLiteral("已关联"), QStringLiteral("申请解绑")};
    QTest::newRow("0") << 0 << apply;
    QTest::newRow("1 link pending") << 1 << QStringList {QStringLiteral("申请绑定中...")};
    QTest::newRow("2 linked") << 2 << linked;
    QTest::newRow("3") << 3 << apply;
    QTest::newRow("4 unlink pending") << 4 << QStringList {QStringLiteral("已关联"), QStringLiteral("申请解绑中...")};
    QTest::newRow("5") << 5 << apply;
    QTest::newRow("6 linked") << 6 << linked;
    QTest::newRow("7") << 7 << apply;
    QTest::newRow("8") << 8 << apply;
    QTest::newRow("9 unknown") << 9 << QStringList();
    QTest::newRow("-1 unknown") << -1 << QStringList();
}

void tst_LinkProjectPage::statesOfARow()
{
    QFETCH(int, state);
    QFETCH(QStringList, shown);
    // Set before the page is shown, because the binding is asked for only at the first show.
    m_store->setBinding(QStringLiteral("p2"), binding(state));
    showPage();
    // The row keeps the service's number as it came, even one it can't display.
    QCOMPARE(item(1)->bindInfo().operate_type, state);
    QCOMPARE(stateShown(item(1)), shown);
    // The neighbouring row has no binding and must not take over the state of p2.
    QCOMPARE(stateShown(item(0)), QStringList {QStringLiteral("申请关联")});
}

void tst_LinkProjectPage::linkPanelOpensAndCloses()
{
    showPage();
    YDKLinkProjWidgetItem *it = item(1);
    QTableWidget *table = m_page->tableWidget();
    auto *apply = child<QPushButton>(it, "applyButton");
    auto *panel = child<QWidget>(it, "linkPanel");
    auto *input = child<QLineEdit>(it, "accountEdit");
    QVERIFY(!panel->isVisible());
    // The table row is 30 higher than the widget in it: 61 and 91 with the panel closed, 145 and
    // 175 with it open.
    QCOMPARE(it->height(), 61);

    apply->click();
    QVERIFY(panel->isVisible());
    QVERIFY(input->isVisible());
    QCOMPARE(it->height(), 145);
    QCOMPARE(table->rowHeight(1), 175);
    // A second click on the same button closes the panel again.
    apply->click();
    QVERIFY(!panel->isVisible());
    QCOMPARE(it->height(), 61);
    QCOMPARE(table->rowHeight(1), 91);

    apply->click();
    input->setText(QStringLiteral("corp"));
    child<QPushButton>(it, "cancelButton")->click();
    QVERIFY(!panel->isVisible());
    // Cancelling also discards the typed text, which closing with the apply button isn't checked
    // for here.
    QVERIFY(input->text().isEmpty());
    QCOMPARE(table->rowHeight(1), 91);
    // After a cancel the next click opens the panel again, empty.
    apply->click();
    QVERIFY(panel->isVisible());
    QVERIFY(input->text().isEmpty());
    QCOMPARE(table->rowHeight(1), 175);
    // Sending with an empty input does nothing at all.
    YDKMessageBoxScript boxes;
    child<QPushButton>(it, "sendButton")->click();
    QVERIFY(boxes.texts().isEmpty());
    // Not even the account look-up is sent.
    QCOMPARE(memberCalls(kMemberIdPath), 0);
    QVERIFY(panel->isVisible());
}

// A pixelSize of 0 means that the font size of the message isn't checked.
void tst_LinkProjectPage::applicationStopsBeforeBinding_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("own account") << "me" << QStringLiteral("项目无法关联自身账号!") << 0;
    // The phone number differs from the user name, yet it leads to the same member. The account
    // therefore has to be recognised after the look-up, not by comparing the typed text.
    QTest::newRow("own account by phone") << kPhone << QStringLiteral("项目无法关联自身账号!") << 0;
    QTest::newRow("unknown account") << "nobody" << QStringLiteral("获取企业账号信息失败!") << 16;
}

void tst_LinkProjectPage::applicationStopsBeforeBinding()
{
    QFETCH(QString, account);
    QFETCH(QString, message);
    QFETCH(int, pixelSize);
    showPage();
    YDKMessageBoxScript boxes;
    typeAndSend(0, account);
    QCOMPARE(boxes.texts(), QStringList {message});
    // These messages belong to the row; the one for a refused binding belongs to the page.
    QCOMPARE(boxes.shown().at(0).parent, static_cast<QWidget *>(item(0)));
    if (pixelSize)
        QCOMPARE(boxes.shown().at(0).pixelSize, pixelSize);
    // One look-up was made and the application ended there, with no bind request.
    QCOMPARE(memberCalls(kMemberIdPath), 1);
    QCOMPARE(documentCalls(kBindPath).size(), 0);
    QCOMPARE(stateShown(item(0)), QStringList {QStringLiteral("申请关联")});
    // The panel stays open with its input enabled, so the account can be corrected and sent again.
    QVERIFY(item(0)->isLinkPanelOpen());
    QVERIFY(child<QLineEdit>(item(0), "accountEdit")->isEnabled());
}

void tst_LinkProjectPage::applicationWithNickname()
{
    // An earlier application the enterprise refused does not stand in the way.
    m_store->setBinding(QStringLiteral("p2"), binding(3, QStringLiteral("c9")));
    showPage();
    // The mouse last entered another row: the row that applied still shows the outcome.
    m_page->setRowWidgetItemShow(m_page->tableWidget()->model()->index(2, 0));
    YDKMessageBoxScript boxes;
    typeAndSend(1, QStringLiteral("corp"));
    QVERIFY(boxes.texts().isEmpty());

    const QList<DocumentCall> binds = documentCalls(kBindPath);
    QCOMPARE(binds.size(), 1);
    const DoubleHttpRequest &r = binds.at(0).request;
    // "corp" was typed, but the request carries the id that the look-up returned for it.
    QCOMPARE(r.queryValue("company_id"), QStringLiteral("c1"));
    QCOMPARE(r.queryValue("pro_id"), QStringLiteral("p2"));
    QCOMPARE(r.queryValue("initiator_type"), QStringLiteral("1"));
    QCOMPARE(r.queryValue("tel_project"), kPhone);
    QCOMPARE(r.queryValue("name_project"), QStringLiteral("小王"));
    // The nickname was already known, so the member record isn't edited.
    QCOMPARE(memberCalls(kEditMemberPath), 0);

    QCOMPARE(stateShown(item(1)), QStringList {QStringLiteral("申请绑定中...")});
    QCOMPARE(stateShown(item(2)), QStringList {QStringLiteral("申请关联")});
    // A successful application closes the panel and brings the row back to its lower height.
    QVERIFY(!item(1)->isLinkPanelOpen());
    QCOMPARE(m_page->tableWidget()->rowHeight(1), 91);
    // The project manager's copy has to change along with the row, since the next show reads it
    // instead of asking the service.
    const ProjBindInfo stored = YDKProjectManager::instance()->bindInfos().value(QStringLiteral("p2"));
    QCOMPARE(stored.operate_type, 1);
    QCOMPARE(stored.company_id, QStringLiteral("c1"));
    // The next show keeps the pending state without asking the service.
    m_page->hide();
    m_page->show();
    QCOMPARE(stateShown(item(1)), QStringList {QStringLiteral("申请绑定中...")});
    QCOMPARE(documentCalls(kQueryPath).size(), 3);
}

void tst_LinkProjectPage::applicationRefused()
{
    // Gives the bind request a fixed answer with a state of 500, so the account look-up still
    // succeeds and only the binding fails.
    m_double.document().setReply(kBindPath, QJsonObject {{"state", "500"}}, DocumentServiceDouble::Encoding::Plain);
    showPage();
    YDKMessageBoxScript boxes;
    typeAndSend(0, QStringLiteral("corp"));
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("绑定失败")});
    QCOMPARE(boxes.shown().at(0).parent, static_cast<QWidget *>(m_page.get()));
    QCOMPARE(documentCalls(kBindPath).size(), 1);
    QCOMPARE(stateShown(item(0)), QStringList {QStringLiteral("申请关联")});
    // Unlike a stop before the binding, a refusal by the service closes the panel.
    QVERIFY(!item(0)->isLinkPanelOpen());
    QCOMPARE(m_page->tableWidget()->rowHeight(0), 91);
    // The stored state must not have moved to 1, or the next show would present the link as
    // pending.
    QCOMPARE(YDKProjectManager::instance()->bindInfos().value(QStringLiteral("p1")).operate_type, 0);
    // The next click opens the panel again.
    child<QPushButton>(item(0), "applyButton")->click();
    QVERIFY(item(0)->isLinkPanelOpen());
    QCOMPARE(m_page->tableWidget()->rowHeight(0), 175);
}

void tst_LinkProjectPage::clerkNameAskedOnce()
{
    // Only the session's copy loses its nickname. The account in the store still has 小王, so the
    // check on it further down proves that the edit reached the service.
    YDKMemberInfo member = *YDKUserSession::current()->memberInfo();
    member.nickName.clear();
    YDKUserSession::current()->setMemberInfo(member);
    showPage();
    YDKMessageBoxScript boxes;
    // A name is sent as typed, a "true_" in it included.
    answerClerkDialog(QStringLiteral("true_李四"));
    typeAndSend(0, QStringLiteral("corp"));
    QCOMPARE(m_clerkDialogs, 1);
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(documentCalls(kBindPath).size(), 1);
    QCOMPARE(documentCalls(kBindPath).at(0).request.queryValue("name_project"), QStringLiteral("true_李四"));
    QCOMPARE(memberCalls(kEditMemberPath), 1);
    QCOMPARE(m_accounts->accounts().at(0).member.value("nickName").toString(), QStringLiteral("true_李四"));
    // Editing the nickname must leave the phone number in the record as it was.
    QCOMPARE(m_accounts->accounts().at(0).member.value("phone").toString(), kPhone);
    QCOMPARE(YDKUserSession::current()->memberInfo()->nickName, QStringLiteral("true_李四"));
    QCOMPARE(stateShown(item(0)), QStringList {QStringLiteral("申请绑定中...")});

    // The next application carries the stored name without asking.
    answerClerkDialog(QStringLiteral("王五"));
    typeAndSend(1, QStringLiteral("corp2"));
    // The timer is still looking, because no dialog came to stop it.
    m_clerkTimer.stop();
    QCOMPARE(m_clerkDialogs, 1);
    QCOMPARE(documentCalls(kBindPath).size(), 2);
    QCOMPARE(documentCalls(kBindPath).at(1).request.queryValue("name_project"), QStringLiteral("true_李四"));
    QCOMPARE(memberCalls(kEditMemberPath), 1);
}

void tst_LinkProjectPage::clerkNameNotGiven_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("cancelled") << "<cancel>" << QStringList();
    QTest::newRow("closed by its frame") << "<frame>" << QStringList();
    // An empty answer is confirmed with the OK button, unlike the two cases above, and so brings a
    // message.
    QTest::newRow("empty name") << "" << QStringList {QStringLiteral("输入为空！")};
    // Three spaces count as no name at all.
    QTest::newRow("blank name") << "   " << QStringList {QStringLiteral("输入为空！")};
}

void tst_LinkProjectPage::clerkNameNotGiven()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, messages);
    YDKMemberInfo member = *YDKUserSession::current()->memberInfo();
    member.nickName.clear();
    YDKUserSession::current()->setMemberInfo(member);
    showPage();
    YDKMessageBoxScript boxes;
    answerClerkDialog(answer);
    typeAndSend(0, QStringLiteral("corp"));
    // The dialog isn't opened a second time after an empty name.
    QCOMPARE(m_clerkDialogs, 1);
    QCOMPARE(boxes.texts(), messages);
    // Without a name neither the binding nor the edit of the member record is sent, although the
    // account look-up had succeeded.
    QCOMPARE(documentCalls(kBindPath).size(), 0);
    QCOMPARE(memberCalls(kEditMemberPath), 0);
    QVERIFY(YDKUserSession::current()->memberInfo()->nickName.isEmpty());
    QCOMPARE(stateShown(item(0)), QStringList {QStringLiteral("申请关联")});
}

void tst_LinkProjectPage::earlierClerkAnswerNotReused()
{
    showPage();
    YDKLinkProjWidgetItem *it = item(0);
    // Plants a confirmed answer before any dialog is open. Closing the dialog by its frame sets no
    // answer of its own, so a leftover one would show up as 李四.
    it->setInputZLYName(true, QStringLiteral("李四"));
    answerClerkDialog(QStringLiteral("<frame>"));
    QString name = QStringLiteral("untouched");
    QVERIFY(!it->inputClerkName(&name));
    // A failed call clears the caller's string instead of leaving the old text in it.
    QVERIFY(name.isEmpty());
    answerClerkDialog(QStringLiteral("赵六"));
    QVERIFY(it->inputClerkName(&name));
    QCOMPARE(name, QStringLiteral("赵六"));
    answerClerkDialog(QStringLiteral("<cancel>"));
    // The name confirmed just before must not make this cancelled dialog succeed.
    QVERIFY(!it->inputClerkName(&name));
    QCOMPARE(m_clerkDialogs, 3);
}

// In the "refused" row the store ends up with c2 while the page still sends c1.
void tst_LinkProjectPage::unlink_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("storedCompany");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("linked, 2") << 2 << "c1" << true;
    QTest::newRow("linked, 6") << 6 << "c1" << true;
    QTest::newRow("refused") << 2 << "c2" << false;
}

void tst_LinkProjectPage::unlink()
{
    QFETCH(int, state);
    QFETCH(QString, storedCompany);
    QFETCH(bool, succeeds);
    // The page loads this binding with company c1. Changing the store after showPage() doesn't
    // reach the row, as nothing asks for the binding again.
    m_store->setBinding(QStringLiteral("p3"), binding(state, QStringLiteral("c1")));
    showPage();
    // The service's record changes meanwhile (another enterprise), so it refuses.
    m_store->setBinding(QStringLiteral("p3"), binding(state, storedCompany));
    YDKMessageBoxScript boxes;
    child<QPushButton>(item(2), "unbindButton")->click();

    const QList<DocumentCall> unbinds = documentCalls(kUnbindPath);
    QCOMPARE(unbinds.size(), 1);
    // The company comes from the row's own binding, so it is c1 in the refused case too.
    QCOMPARE(unbinds.at(0).request.queryValue("company_id"), QStringLiteral("c1"));
    QCOMPARE(unbinds.at(0).request.queryValue("pro_id"), QStringLiteral("p3"));
    // Linking sends "1" and leaves state 1; unlinking sends "4" and leaves state 4.
    QCOMPARE(unbinds.at(0).request.queryValue("initiator_type"), QStringLiteral("4"));
    const ProjBindInfo stored = YDKProjectManager::instance()->bindInfos().value(QStringLiteral("p3"));
    if (succeeds) {
        QVERIFY(boxes.texts().isEmpty());
        // The outer parentheses are needed: the preprocessor doesn't treat braces as grouping and
        // would split the macro's arguments at the comma in the list.
        QCOMPARE(stateShown(item(2)), (QStringList {QStringLiteral("已关联"), QStringLiteral("申请解绑中...")}));
        QCOMPARE(item(2)->bindInfo().operate_type, 4);
        QCOMPARE(stored.operate_type, 4);
        QCOMPARE(stored.company_id, QStringLiteral("c1"));
    } else {
        QCOMPARE(boxes.texts(), QStringList {QStringLiteral("解绑失败")});
        QCOMPARE(boxes.shown().at(0).parent, static_cast<QWidget *>(item(2)));
        // After a refusal the row still counts as linked and offers the unlink button again.
        QCOMPARE(stateShown(item(2)), (QStringList {QStringLiteral("已关联"), QStringLiteral("申请解绑")}));
        QCOMPARE(stored.operate_type, state);
    }
}

void tst_LinkProjectPage::refreshAsksEveryBinding()
{
    showPage();
    QCOMPARE(documentCalls(kQueryPath).size(), 3);
    m_store->setBinding(QStringLiteral("p1"), binding(2));
    m_store->setBinding(QStringLiteral("p3"), binding(4));
    m_page->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    // Three requests from the first show and three from the refresh. This is the way to pick up
    // changes made at the service, as showing the page again asks nothing.
    QCOMPARE(documentCalls(kQueryPath).size(), 6);
    QCOMPARE(m_page->tableWidget()->rowCount(), 4);
    QCOMPARE(stateShown(item(0)), (QStringList {QStringLiteral("已关联"), QStringLiteral("申请解绑")}));
    // p2 was given no binding, so its row must come out of the refresh unchanged.
    QCOMPARE(stateShown(item(1)), QStringList {QStringLiteral("申请关联")});
    QCOMPARE(stateShown(item(2)), (QStringList {QStringLiteral("已关联"), QStringLiteral("申请解绑中...")}));
}

void tst_LinkProjectPage::toolTips()
{
    // Changes the stored project itself: its info now holds a different name from the 二号楼 of the
    // project list.
    m_store->project(QStringLiteral("p2"))->infos
        << qMakePair(QStringLiteral("projectName"), QStringLiteral("二号楼 新名"));
    showPage();
    QAbstractItemModel *model = m_page->tableWidget()->model();
    // The case differs from the stored id p2, and row 1 must be recognised as the current project
    // all the same.
    YDKProjectManager::instance()->setCurrentProjectId(QStringLiteral("P2"));
    // Drops the requests made by showing the page, so the counts below come from the tool tips
    // alone.
    m_double.document().clearCalls();
    QCOMPARE(projectToolTipText(model->index(0, 0)), QStringLiteral("一号楼"));
    // For a project that isn't the current one, the name already in the list is enough.
    QCOMPARE(m_double.document().calls().size(), 0);
    QCOMPARE(projectToolTipText(model->index(1, 0)), QStringLiteral("二号楼 新名"));
    // The current project's name is fetched from the service with one request, which is why the
    // newer name appears.
    QCOMPARE(m_double.document().calls().size(), 1);
    // The closing row and indexes without a model have no tip.
    QCOMPARE(projectToolTipText(model->index(3, 0)), QString());
    QCOMPARE(projectToolTipText(QModelIndex()), QString());
    // The table's hover shows it.
    m_page->showToolTip(model->index(0, 0));
    QCOMPARE(QToolTip::text(), QStringLiteral("一号楼"));
}

QTEST_MAIN(tst_LinkProjectPage)
#include "tst_linkprojectpage.moc"
