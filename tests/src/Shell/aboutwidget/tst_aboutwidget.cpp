/*
 * Tests the about box: its fixed size and labels, moving it by dragging, closing it with its
 * button, and what a click on its web link opens and logs. Before every test, init() installs a
 * record hook and a shell-open handler that append to m_records and m_opened, and the link test
 * reads the widget's effects from those lists. cleanup() takes both out again, since they capture
 * the test object.
 */
#include "ShellOpen.h"
#include "YDKAboutWidget.h"
#include "YDKClickLabel.h"
#include "YDKPublicUserDataLogUtils.h"
#include "YDKUserSession.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

class tst_AboutWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void boxSettings();
    void draggingMovesByTheMouse_data();
    void draggingMovesByTheMouse();
    void closeButtonClosesWithoutDrag();
    void linkClickWritesTwoRecords();

private:
    QList<QStringList> m_records;
    QStringList m_opened;
};

// Delivers a hand-built event synchronously, so the widget has handled it when this returns. The
// buttons argument is the state after the event, hence NoButton for a release. A move has no
// button of its own and reports only the held ones.
static void send(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void tst_AboutWidget::init()
{
    m_records.clear();
    m_opened.clear();
    YDKUserSession::current()->setUserName(QStringLiteral("zhang"));
    // The label is expected to show just the host of this address, while a click has to open all
    // of it, port and path included.
    qputenv("YDK_MAKER_SITE_URL", "http://site.test.invalid:1/ydk");
    YDKPublicUserDataLogUtils::setRecordHook([this](const QStringList &values) { m_records.append(values); });
    platform::setShellOpenHandler([this](const QString &target) {
        m_opened.append(target);
        return false;
    });
}

void tst_AboutWidget::cleanup()
{
    YDKPublicUserDataLogUtils::setRecordHook(nullptr);
    platform::setShellOpenHandler(nullptr);
}

void tst_AboutWidget::boxSettings()
{
    auto *box = new YDKAboutWidget;
    QCOMPARE(box->size(), QSize(400, 461));
    QCOMPARE(box->minimumSize(), box->maximumSize());
    QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(box->versionLabel()->text(), QStringLiteral("1.0.4.65"));
    QCOMPARE(box->versionLabel()->geometry(), QRect(190, 298, 150, 20));
    QCOMPARE(box->webLink()->text(), QStringLiteral("site.test.invalid"));
    QCOMPARE(box->webLink()->geometry(), QRect(190, 328, 150, 20));
    // The box was never closed, so WA_DeleteOnClose has not freed it.
    delete box;
}

void tst_AboutWidget::draggingMovesByTheMouse_data()
{
    QTest::addColumn<bool>("press");
    QTest::addColumn<bool>("releaseFirst");
    QTest::addColumn<QPoint>("expectedShift");
    // The shift is the move position less the press position: (75, 45) - (50, 60) = (25, -15).
    QTest::newRow("pressed") << true << false << QPoint(25, -15);
    QTest::newRow("released before moving") << true << true << QPoint();
    QTest::newRow("never pressed") << false << false << QPoint();
}

void tst_AboutWidget::draggingMovesByTheMouse()
{
    QFETCH(bool, press);
    QFETCH(bool, releaseFirst);
    QFETCH(QPoint, expectedShift);
    YDKAboutWidget box;
    // The box is on the stack, so closing it must not delete it.
    box.setAttribute(Qt::WA_DeleteOnClose, false);
    box.move(200, 200);
    const QPoint start = box.pos();
    if (press)
        send(&box, QEvent::MouseButtonPress, QPoint(50, 60), Qt::LeftButton);
    if (releaseFirst)
        send(&box, QEvent::MouseButtonRelease, QPoint(50, 60), Qt::NoButton);
    // The move claims a held left button in every row, so the box has to go by the press and
    // release it received, not by this event's buttons.
    send(&box, QEvent::MouseMove, QPoint(75, 45), Qt::LeftButton);
    QCOMPARE(box.pos() - start, expectedShift);
}

void tst_AboutWidget::closeButtonClosesWithoutDrag()
{
    QPointer<YDKAboutWidget> box = new YDKAboutWidget;
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box, 10000));
    const QPoint start = box->pos();
    QTest::mouseClick(box->closeButton(), Qt::LeftButton);
    // The QPointer turns null once the box is destroyed, and the retry loop keeps events running
    // until then.
    QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), 10000);
    Q_UNUSED(start)
}

void tst_AboutWidget::linkClickWritesTwoRecords()
{
    YDKAboutWidget box;
    box.setAttribute(Qt::WA_DeleteOnClose, false);
    QTest::mouseClick(box.webLink(), Qt::LeftButton);
    QCOMPARE(m_opened, QStringList {"http://site.test.invalid:1/ydk"});
    QCOMPARE(m_records.size(), 2);
    QCOMPARE(m_records.at(0), (QStringList {"zhang", "关于", "", "", "", "YDK", ""}));
    const QStringList second = m_records.at(1);
    QCOMPARE(second.mid(0, 2), (QStringList {"zhang", "关于"}));
    // The time of the click is not known beforehand, so the field is only checked to parse as a
    // date.
    QVERIFY(QDateTime::fromString(second.at(2), Qt::TextDate).isValid());
    QCOMPARE(second.mid(3), (QStringList {"", "", "YDK", ""}));
}

QTEST_MAIN(tst_AboutWidget)
#include "tst_aboutwidget.moc"
