#include "DocumentStore.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKException.h"
#include "YDKProjNameFrm.h"
#include "YDKProjectManager.h"
#include "YDKProjectRecords.h"
#include "YDKRegion.h"
#include "YDKServerManager.h"
#include "YDKUserManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kRootsPath = QStringLiteral("/api/v2/interface/proj/getTModelTreeByHyAndLocation");
const QString kCheckPath = QStringLiteral("/api/v2/interface/proj/checkName");

// The name must be the object name of an existing descendant of type T. findChild gives null
// otherwise, and the callers use the result without checking it.
template<typename T = QWidget> T *part(QWidget *frm, const char *name)
{
    return frm->findChild<T *>(QLatin1String(name));
}

// Which of the three pages and the back button are shown.
QString pages(QWidget *frm)
{
    QStringList shown;
    for (const char *name : {"widgetWaitLoad", "widgetRedo", "widget", "btnBack"}) {
        // isHidden tells whether a widget was itself hidden, whatever its parents do. isVisible
        // would be no use here, because these tests do not show the form and it would be false for
        // each page.
        if (!part(frm, name)->isHidden())
            shown << QLatin1String(name);
    }
    return shown.join(QLatin1Char(','));
}

QString tip(QWidget *frm)
{
    QLabel *text = part<QLabel>(frm, "repeateLable");
    const bool iconShown = !part(frm, "label_4")->isHidden();
    // True when just one of the two is hidden: with the text hidden and the icon shown it reads
    // true != false. The marker returned then equals no expected message, so the calling
    // comparison fails and names the reason.
    if (text->isHidden() != !iconShown)
        return QStringLiteral("<icon and text disagree>");
    return text->isHidden() ? QString() : text->text();
}

QList<QCheckBox *> checkBoxes(QWidget *frm)
{
    QList<QCheckBox *> boxes;
    QListWidget *list = part<QListWidget>(frm, "listWidget");
    // Row order is kept, so index 1 is the second root listed. A row whose widget is not a check
    // box would give a null entry.
    for (int i = 0; i < list->count(); ++i)
        boxes << qobject_cast<QCheckBox *>(list->itemWidget(list->item(i)));
    return boxes;
}

} // namespace

class tst_ProjNameFrm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void disciplineTitle_data();
    void disciplineTitle();
    void pagesWhileLoading();
    void failedLoadRetried();
    void nameOnlyWithoutRecord();
    void nameChecks_data();
    void nameChecks();
    void tickedRootsInListOrder();
    void nothingTicked();
    void cancelClearsThenCloses();
    void editingHidesMessage();
    void notLoggedIn();

private:
    std::unique_ptr<YDKProjNameFrm> loaded();

    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    YDKProjectInfo m_info;
};

void tst_ProjNameFrm::initTestCase()
{
    QVERIFY(m_double.start());
    // Points the document service at the double by way of the environment. The double is started
    // first so that its base URL belongs to a running server.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    m_info.hy = 0;
    // The code is looked up by name and checked at once, since a negative code would leave the
    // form without matching roots and make later failures hard to read.
    m_info.location = regionCode(QStringLiteral("河北省"));
    QVERIFY(m_info.location >= 0);
}

void tst_ProjNameFrm::init()
{
    // A new store for each test, and for each data row. Installing it below also puts the normal
    // answers back on paths where an earlier test left a raw reply or a handler, which the rows of
    // nameChecks depend on.
    m_store.reset(new DocumentStore);
    for (const char *id : {"r1", "r2", "r3"}) {
        DocumentStore::TemplateRoot root;
        root.id = QLatin1String(id);
        root.name = QStringLiteral("模板") + QLatin1String(id);
        // Discipline and province match hy 0 and the location in m_info, so these three roots are
        // the ones offered to the form.
        root.discipline = disciplineName(0);
        root.province = QStringLiteral("河北省");
        m_store->addTemplateRoot(root);
    }
    // A root of another province is not offered.
    DocumentStore::TemplateRoot other;
    other.id = QStringLiteral("x");
    other.name = QStringLiteral("别省");
    other.discipline = disciplineName(0);
    other.province = QStringLiteral("山西省");
    m_store->addTemplateRoot(other);
    DocumentStore::Project taken;
    taken.id = QStringLiteral("p1");
    // The same user is logged in below, which is what makes this project's name count as taken.
    taken.userId = QStringLiteral("u1");
    taken.name = QStringLiteral("一号楼");
    m_store->addProject(taken);
    m_store->install(m_double.document());
    // Repeated before each test because notLoggedIn leaves the shared user manager logged out.
    YDKUserManager::instance()->setUserId(QStringLiteral("u1"));
    YDKUserManager::instance()->markLoggedIn();
}

void tst_ProjNameFrm::cleanupTestCase()
{
    YDKProjectManager::release();
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

// The form is given the address of m_info, a member that outlives it. Tests look at the pages
// straight after this returns, so loadTemplates has to have handled the reply by then.
std::unique_ptr<YDKProjNameFrm> tst_ProjNameFrm::loaded()
{
    std::unique_ptr<YDKProjNameFrm> frm(new YDKProjNameFrm(nullptr, &m_info));
    frm->loadTemplates();
    return frm;
}

void tst_ProjNameFrm::disciplineTitle_data()
{
    QTest::addColumn<int>("hy");
    QTest::addColumn<QString>("title");
    // Qt Test turns a plain literal streamed into a row into a QString, which matches the column
    // type.
    QTest::newRow("building") << 0 << "建筑工程文档";
    QTest::newRow("installation") << 6 << "安装工程文档";
    QTest::newRow("unknown code") << 7 << "";
}

void tst_ProjNameFrm::disciplineTitle()
{
    QFETCH(int, hy);
    QFETCH(QString, title);
    YDKProjectInfo info;
    info.hy = hy;
    YDKProjNameFrm frm(nullptr, &info);
    QCOMPARE(part<QLabel>(&frm, "label")->text(), title);
    // The size before loading does not depend on the title. Without a project record the form
    // shrinks to a height of 210, see nameOnlyWithoutRecord.
    QCOMPARE(frm.size(), QSize(700, 370));
    // Before loading nothing but the loading page is there.
    QCOMPARE(pages(&frm), QStringLiteral("widgetWaitLoad"));
    QCOMPARE(tip(&frm), QString());
}

void tst_ProjNameFrm::pagesWhileLoading()
{
    YDKProjNameFrm frm(nullptr, &m_info);
    // While the service answers, the loading page stands alone.
    QString during;
    // The handler runs in the middle of loadTemplates and takes a snapshot of the pages at that
    // moment. It refers to locals of this function, so it may be called only while the function
    // runs. If it were not called, during would stay empty and the first comparison would fail.
    m_double.document().setHandler(kRootsPath, [&](const DocumentCall &) {
        during = pages(&frm);
        return DoubleHttpResponse::withBody("busy", 500);
    });
    frm.loadTemplates();
    QCOMPARE(during, QStringLiteral("widgetWaitLoad"));
    QCOMPARE(pages(&frm), QStringLiteral("widgetRedo,btnBack"));
}

void tst_ProjNameFrm::failedLoadRetried()
{
    m_double.document().setRawReply(kRootsPath, "busy", 500);
    std::unique_ptr<YDKProjNameFrm> frm = loaded();
    QCOMPARE(pages(frm.get()), QStringLiteral("widgetRedo,btnBack"));
    // The service is back: the redo button loads the roots.
    m_store->install(m_double.document());
    part<QPushButton>(frm.get(), "buttonRedo")->click();
    QCOMPARE(pages(frm.get()), QStringLiteral("widget,btnBack"));
    QStringList names;
    for (QCheckBox *box : checkBoxes(frm.get())) {
        // Roots start ticked, so accepting the form unchanged passes on all three ids.
        QVERIFY(box->isChecked());
        names << box->text();
    }
    QCOMPARE(names, (QStringList {"模板r1", "模板r2", "模板r3"}));
    // A second load lists the roots once, not twice.
    frm->loadTemplates();
    QCOMPARE(checkBoxes(frm.get()).size(), 3);
}

void tst_ProjNameFrm::nameOnlyWithoutRecord()
{
    // With no project record there are no templates to choose. The empty id list is then accepted,
    // whereas a form with a record refuses it, as nothingTicked shows.
    YDKProjNameFrm frm(nullptr, nullptr);
    frm.loadTemplates();
    QVERIFY(part(&frm, "listWidget")->isHidden());
    QCOMPARE(frm.height(), 210);
    QSignalSpy names(&frm, &YDKProjNameFrm::projName);
    part<QLineEdit>(&frm, "lineEdit")->setText(QStringLiteral("三号楼"));
    frm.okButton();
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.at(0).at(0).toString(), QStringLiteral("三号楼"));
    QCOMPARE(names.at(0).at(1).toStringList(), QStringList());
}

void tst_ProjNameFrm::nameChecks_data()
{
    // The status is used only together with a non-empty reply. An empty or taken name leaves the
    // field empty, while a failed or refused check keeps the text so that it can be sent again.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("reply"); // empty: the store answers
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("empty") << "" << QByteArray() << 200 << "工程名称不能为空, 请输入"
                           << "" << false;
    QTest::newRow("taken") << "一号楼" << QByteArray() << 200 << "该工程名称已存在, 请重新输入"
                           << "" << false;
    QTest::newRow("unreachable") << "二号楼" << QByteArray("down") << 503 << "对不起,网络连接存在问题"
                                 << "二号楼" << false;
    // The request itself succeeds with HTTP 200 and the refusal is in the body, so the message
    // differs from that of the 503 row.
    QTest::newRow("not valid") << "二号楼" << QByteArray(R"({"state":"500"})") << 200 << "对不起,您输入的工程名称无效"
                               << "二号楼" << false;
    // The name is passed on untrimmed: both the field and the signal still hold the leading and
    // trailing space.
    QTest::newRow("free, spaces kept") << " 二号楼 " << QByteArray() << 200 << ""
                                       << " 二号楼 " << true;
}

void tst_ProjNameFrm::nameChecks()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, fieldAfter);
    QFETCH(bool, accepted);
    // Replaces the name check alone. The roots path still answers from the store, so loaded()
    // works in each row.
    if (!reply.isEmpty())
        m_double.document().setRawReply(kCheckPath, reply, status);
    std::unique_ptr<YDKProjNameFrm> frm = loaded();
    QSignalSpy names(frm.get(), &YDKProjNameFrm::projName);
    QSignalSpy closed(frm.get(), &YDKProjNameFrm::closeWidget);
    QLineEdit *field = part<QLineEdit>(frm.get(), "lineEdit");
    field->setText(name);
    frm->okButton();
    QCOMPARE(tip(frm.get()), message);
    QCOMPARE(field->text(), fieldAfter);
    // An accepted name gives one projName and one closeWidget, a refused one gives neither and the
    // form stays open.
    QCOMPARE(names.count(), accepted ? 1 : 0);
    QCOMPARE(closed.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(names.at(0).at(0).toString(), name);
        QCOMPARE(names.at(0).at(1).toStringList(), (QStringList {"r1", "r2", "r3"}));
    }
}

void tst_ProjNameFrm::tickedRootsInListOrder()
{
    std::unique_ptr<YDKProjNameFrm> frm = loaded();
    // Unticks r2, which leaves r1 and r3.
    checkBoxes(frm.get()).at(1)->setChecked(false);
    QStringList order;
    // Both signals write into one list, because two separate spies would give the counts but not
    // which signal came first. projName has to come before closeWidget.
    connect(frm.get(), &YDKProjNameFrm::projName, this, [&](const QString &, const QStringList &ids) {
        order << QStringLiteral("projName:") + ids.join(QLatin1Char(','));
    });
    connect(frm.get(), &YDKProjNameFrm::closeWidget, this, [&] { order << QStringLiteral("closeWidget"); });
    part<QLineEdit>(frm.get(), "lineEdit")->setText(QStringLiteral("二号楼"));
    frm->okButton();
    QCOMPARE(order, (QStringList {"projName:r1,r3", "closeWidget"}));
}

void tst_ProjNameFrm::nothingTicked()
{
    std::unique_ptr<YDKProjNameFrm> frm = loaded();
    for (QCheckBox *box : checkBoxes(frm.get()))
        box->setChecked(false);
    QSignalSpy names(frm.get(), &YDKProjNameFrm::projName);
    QSignalSpy closed(frm.get(), &YDKProjNameFrm::closeWidget);
    part<QLineEdit>(frm.get(), "lineEdit")->setText(QStringLiteral("二号楼"));
    frm->okButton();
    // The name itself is free, so the missing selection is what stops the form. The text stays in
    // the field.
    QCOMPARE(tip(frm.get()), QStringLiteral("对不起,您没有选择任何模版"));
    QCOMPARE(names.count(), 0);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(part<QLineEdit>(frm.get(), "lineEdit")->text(), QStringLiteral("二号楼"));
}

void tst_ProjNameFrm::cancelClearsThenCloses()
{
    // Both buttons work in two steps: with text in the field a click clears it and emits nothing,
    // and with the field empty a click closes. Each button gets a fresh form.
    for (const char *button : {"cancleButton", "btnBack"}) {
        std::unique_ptr<YDKProjNameFrm> frm = loaded();
        QSignalSpy closed(frm.get(), &YDKProjNameFrm::closeWidget);
        QLineEdit *field = part<QLineEdit>(frm.get(), "lineEdit");
        field->setText(QStringLiteral("二号楼"));
        part<QPushButton>(frm.get(), button)->click();
        QCOMPARE(field->text(), QString());
        QCOMPARE(closed.count(), 0);
        part<QPushButton>(frm.get(), button)->click();
        QCOMPARE(closed.count(), 1);
    }
}

void tst_ProjNameFrm::editingHidesMessage()
{
    std::unique_ptr<YDKProjNameFrm> frm = loaded();
    QLineEdit *field = part<QLineEdit>(frm.get(), "lineEdit");
    field->setText(QStringLiteral("一号楼"));
    frm->okButton();
    QCOMPARE(tip(frm.get()), QStringLiteral("该工程名称已存在, 请重新输入"));
    // Deleting down to an empty field keeps the message; typing hides it.
    field->setText(QStringLiteral("x"));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(tip(frm.get()), QStringLiteral("该工程名称已存在, 请重新输入"));
    QTest::keyClicks(field, QStringLiteral("a"));
    QCOMPARE(tip(frm.get()), QString());
}

void tst_ProjNameFrm::notLoggedIn()
{
    std::unique_ptr<YDKProjNameFrm> frm = loaded();
    // Logging out after the load makes the name step the one that meets a missing user. okButton
    // is called directly, since Qt does not support exceptions passing through signal and event
    // delivery.
    YDKUserManager::instance()->logout();
    part<QLineEdit>(frm.get(), "lineEdit")->setText(QStringLiteral("二号楼"));
    QVERIFY_EXCEPTION_THROWN(frm->okButton(), YDKException);
}

// QTEST_MAIN supplies main with a QApplication, which widgets need. The .moc include has to follow
// the class because its Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(tst_ProjNameFrm)
#include "tst_projnamefrm.moc"
