#include "DocumentStore.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKMessageBox.h"
#include "YDKPosComboBox.h"
#include "YDKPosItem.h"
#include "YDKPositionManager.h"
#include "YDKServerManager.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

const QString kNotRemovable = QStringLiteral("项目作业使用该部位因此不能在此删除！");

QStringList rows(const YDKPosComboBox &box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i) {
        const YDKPosItem *item = box.posItem(i);
        out << item->posName() + (item->isRemovable() ? QStringLiteral(" (x)") : QString());
    }
    return out;
}

} // namespace

class tst_PosComboBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void entries();
    void rowWidgets();
    void removal_data();
    void removal();
    void choosingARow();
    void reports_data();
    void reports();
    void insertAtCursor_data();
    void insertAtCursor();
    void listOpensBesideTheBox_data();
    void listOpensBesideTheBox();

private:
    // Project "p1": standalone positions and works, each list of names.
    void addProject(const QStringList &positions, const QStringList &works);

    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
};

void tst_PosComboBox::initTestCase()
{
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
}

void tst_PosComboBox::init()
{
    YDKPositionManager::release();
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
}

void tst_PosComboBox::cleanupTestCase()
{
    YDKPositionManager::release();
    YDKServerManager::releaseInstance();
}

void tst_PosComboBox::addProject(const QStringList &positions, const QStringList &works)
{
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    m_store->addProject(project);
    int n = 0;
    for (bool isWork : {false, true}) {
        for (const QString &name : isWork ? works : positions) {
            DocumentStore::Work w;
            w.id = QString::number(++n);
            w.projectId = project.id;
            w.workPosition = name;
            w.division = isWork ? QStringLiteral("主体") : QStringLiteral("null");
            w.subDivision = w.breakDown = QStringLiteral("null");
            m_store->addWork(w);
        }
    }
    QVERIFY(YDKPositionManager::instance()->positionList(project.id, false));
}

void tst_PosComboBox::entries()
{
    YDKPosComboBox box;
    QVERIFY(box.isEditable());
    box.setPositionList({"1层", "A%23楼", " 2层"});
    box.addPositionItem(QStringLiteral("  3层 "));
    box.addPositionItem(QStringLiteral("   "));
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    QCOMPARE(texts, QStringList({"1层", "A#楼", " 2层", "3层"}));
}

void tst_PosComboBox::rowWidgets()
{
    addProject({"1层", "A%23楼", "共用"}, {"2层", "共用"});
    YDKPosComboBox box;
    box.setPositionList({"A%23楼", "2层", "1层", "共用", "未登记"});
    // Names only works use (or nobody) come first, without a remove button.
    QCOMPARE(rows(box), QStringList({"2层", "未登记", "A#楼 (x)", "1层 (x)", "共用 (x)"}));
    QCOMPARE(box.posItem(0)->toolTip(), kNotRemovable);
    QCOMPARE(box.posItem(2)->toolTip(), QString());
    QVERIFY(!(box.listWidget()->item(0)->flags() & Qt::ItemIsSelectable));
    box.addPositionItem(QStringLiteral(" 1层 "));
    box.addPositionItem(QStringLiteral("新"));
    QCOMPARE(rows(box).mid(5), QStringList({"1层 (x)", "新"}));

    // The remove button shows while the mouse is over a removable row.
    YDKPosItem *removable = box.posItem(2);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(removable, &enter);
    QVERIFY(removable->removeButton()->isVisibleTo(removable));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(removable, &leave);
    QVERIFY(!removable->removeButton()->isVisibleTo(removable));
    QCoreApplication::sendEvent(box.posItem(0), &enter);
    QVERIFY(!box.posItem(0)->removeButton()->isVisibleTo(box.posItem(0)));
}

void tst_PosComboBox::removal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    const QString used = QStringLiteral("项目作业使用该部位因此未彻底删除！");
    // The service starts with five records: three standalone positions, two works.
    QTest::newRow("standalone position, the current text")
        << "1层" << false << QStringList {"2层", "A#楼 (x)", "共用 (x)"} << QStringList() << "" << 4;
    QTest::newRow("name with #") << "A#楼" << false << QStringList {"2层", "1层 (x)", "共用 (x)"} << QStringList()
                                 << "1层" << 4;
    QTest::newRow("a work uses it too") << "共用" << false << QStringList {"2层", "1层 (x)", "A#楼 (x)", "共用"}
                                        << QStringList {used} << "1层" << 4;
    QTest::newRow("service refuses") << "1层" << true << QStringList {"2层", "1层 (x)", "A#楼 (x)", "共用 (x)"}
                                     << QStringList() << "1层" << 5;
    QTest::newRow("a second standalone record keeps the button")
        << "共用2" << false << QStringList {"2层", "1层 (x)", "A#楼 (x)", "共用 (x)"} << QStringList {used} << "1层"
        << 5;
}

void tst_PosComboBox::removal()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    QFETCH(QString, text);
    QFETCH(int, stored);
    // "共用2" stands for "共用" with a second standalone record of that name.
    const bool twice = name == QStringLiteral("共用2");
    if (twice) {
        name = QStringLiteral("共用");
        addProject({"1层", "A%23楼", "共用", "共用"}, {"2层", "共用"});
    } else {
        addProject({"1层", "A%23楼", "共用"}, {"2层", "共用"});
    }
    if (refused) {
        m_double.document().setReply(QStringLiteral("/api/v2/interface/proj/delProWork"),
            QJsonObject {{"state", "500"}}, DocumentServiceDouble::Encoding::Aes128);
    }
    YDKPosComboBox box;
    box.setPositionList({"2层", "1层", "A%23楼", "共用"});
    box.setEditText(QStringLiteral("1层"));
    YDKMessageBoxScript script;
    for (int i = 0; i < box.count(); ++i) {
        if (box.posItem(i)->posName() == name) {
            box.posItem(i)->removeButton()->click();
            break;
        }
    }
    QCOMPARE(::rows(box), rows);
    QCOMPARE(script.texts(), messages);
    if (!messages.isEmpty()) {
        QCOMPARE(script.shown().first().parent, &box);
        QCOMPARE(script.shown().first().cancelVisible, false);
        QCOMPARE(box.posItem(3)->toolTip(), twice ? QString() : kNotRemovable);
    }
    QCOMPARE(box.currentText(), text);
    QCOMPARE(m_store->works().size(), stored);
}

void tst_PosComboBox::listOpensBesideTheBox_data()
{
    // Where the box's window stands on the screen, as fractions of the free room.
    QTest::addColumn<QPointF>("at");
    QTest::newRow("top left") << QPointF(0, 0);
    QTest::newRow("middle") << QPointF(0.5, 0.5);
    QTest::newRow("bottom: the list opens above") << QPointF(0.3, 1);
    QTest::newRow("right edge") << QPointF(1, 0.4);
    QTest::newRow("bottom right corner") << QPointF(1, 1);
}

void tst_PosComboBox::listOpensBesideTheBox()
{
    QFETCH(QPointF, at);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(260, 60);
    auto *box = new YDKPosComboBox(&window);
    box->setGeometry(60, 15, 190, 30);
    QStringList names;
    for (int i = 1; i <= 6; ++i)
        names << QStringLiteral("%1层").arg(i);
    box->setPositionList(names);
    window.move(available.x() + int((available.width() - window.width()) * at.x()),
        available.y() + int((available.height() - window.height()) * at.y()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));

    box->showPopup();
    QWidget *popup = box->view()->window();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 10000);
    QVERIFY(popup != &window);
    const QRect list = popup->geometry();
    const QRect control(box->mapToGlobal(QPoint(0, 0)), box->size());
    QVERIFY2(available.contains(list), qPrintable(QStringLiteral("list off the screen")));
    const bool below = list.top() == control.bottom() + 1;
    const bool above = list.bottom() == control.top() - 1;
    QVERIFY2(below || above, qPrintable(QStringLiteral("list not against the box")));
    QVERIFY(list.left() <= control.right() && list.right() >= control.left());
    box->hidePopup();
}

void tst_PosComboBox::choosingARow()
{
    YDKPosComboBox box;
    box.setPositionList({"1层", "2层"});
    QSignalSpy activated(&box, &QComboBox::textActivated);
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box.posItem(1), &release); // no press before it: nothing
    QCOMPARE(activated.count(), 0);
    QCoreApplication::sendEvent(box.posItem(1), &press);
    QCoreApplication::sendEvent(box.posItem(1), &release);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toString(), QStringLiteral("2层"));
    QCOMPARE(box.currentText(), QStringLiteral("2层"));
    QTest::keyClick(box.posItem(0), Qt::Key_Enter);
    QCOMPARE(activated.count(), 2);
    QCOMPARE(box.currentText(), QStringLiteral("1层"));
}

void tst_PosComboBox::reports_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("onReturn");
    QTest::addColumn<QStringList>("onLeave");
    QTest::newRow("Return reports the trimmed text") << 2 << " 5层 " << QStringList {"5层"} << QStringList();
    QTest::newRow("no flags") << 0 << "5层" << QStringList() << QStringList();
    QTest::newRow("leaving with an unlisted text") << 1 << "5层 " << QStringList() << QStringList {"5层"};
    QTest::newRow("leaving with a listed text") << 1 << "1层" << QStringList() << QStringList();
    QTest::newRow("leaving empty") << 1 << "" << QStringList() << QStringList {""};
}

void tst_PosComboBox::reports()
{
    QFETCH(int, flags);
    QFETCH(QString, typed);
    QFETCH(QStringList, onReturn);
    QFETCH(QStringList, onLeave);
    QWidget window;
    auto *box = new YDKPosComboBox(&window);
    auto *other = new QPushButton(&window);
    other->move(0, 50);
    box->setPositionList({"1层"});
    box->setTriggerFlags(flags);
    QSignalSpy activated(box, &QComboBox::textActivated);
    QSignalSpy focusIn(box, &YDKPosComboBox::sigFocusIn);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window, 10000));
    box->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), 10000);
    QCOMPARE(focusIn.count(), 1);
    box->lineEdit()->setText(typed);
    QTest::keyClick(box, Qt::Key_Return);
    QStringList reported;
    for (const QList<QVariant> &args : activated)
        reported << args.at(0).toString();
    QCOMPARE(reported, onReturn);
    activated.clear();

    box->lineEdit()->setText(typed);
    box->lineEdit()->setCursorPosition(1);
    other->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(!box->hasFocus(), 10000);
    reported.clear();
    for (const QList<QVariant> &args : activated)
        reported << args.at(0).toString();
    QCOMPARE(reported, onLeave);
    QCOMPARE(box->cursorPos(), qMin(1, typed.size()));
    QCOMPARE(box->currentText(), typed.trimmed());
}

void tst_PosComboBox::insertAtCursor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("cursorAfter");
    QTest::newRow("at the start") << "12层" << 0 << "#12层" << 1;
    QTest::newRow("in the middle") << "12层" << 1 << "1#2层" << 2;
    QTest::newRow("at the end") << "12层" << 3 << "12层#" << 4;
    QTest::newRow("past a text that became shorter") << "1层" << 7 << "1层#" << 3;
    QTest::newRow("before the start") << "1层" << -2 << "#1层" << 1;
    QTest::newRow("empty box") << "" << 0 << "#" << 1;
}

void tst_PosComboBox::insertAtCursor()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, result);
    QFETCH(int, cursorAfter);
    YDKPosComboBox box;
    box.setCurrentText(text);
    box.setCursorPos(cursor);
    box.insertAtCursor(QStringLiteral("#"));
    QCOMPARE(box.currentText(), result);
    QCOMPARE(box.cursorPos(), cursorAfter);
}

QTEST_MAIN(tst_PosComboBox)
#include "tst_poscombobox.moc"
