/*
 * Exercises the popup that opens a special-character picker beside a button: where the picker
 * goes, how many are open, and how it closes. The placement table feeds plain rectangles to a
 * static function, so those cases need no particular screen; the other tests open real windows.
 * Pickers are counted across the whole application, so one left behind by a test would upset the
 * counts of a later one.
 */
#include "YDKDialog.h"
#include "YDKSpecialCharDlg.h"
#include "YDKSpecialCharPopup.h"

#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// A dialog whose button dies in its own destructor, before its children: a late button
// update from the closing picker would touch freed memory.
class Owner : public QWidget
{
public:
    Owner()
        : button(std::make_unique<QPushButton>(QStringLiteral("特殊字符"), this))
        , popup(new YDKSpecialCharPopup(this, button.get()))
    {
        resize(300, 120);
        button->setGeometry(200, 40, 90, 30);
    }

    // Declared before popup: members are initialised in declaration order, and popup's constructor
    // is given button.get().
    std::unique_ptr<QPushButton> button;
    YDKSpecialCharPopup *popup;
};

// Hidden widgets count too, so a picker that is closed but not yet deleted still shows up. A
// result of 1 after a second open() means the earlier picker is destroyed, not just out of sight.
int pickerCount()
{
    int count = 0;
    for (QWidget *widget : QApplication::allWidgets())
        count += qobject_cast<YDKSpecialCharDlg *>(widget) ? 1 : 0;
    return count;
}

} // namespace

class tst_SpecialCharPopup : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void opensInsideTheScreenNearItsButton();
    void oneAtATime();
    void reopeningRightAfterClosing();
    void keptButtonBringsPickerForward();
    void closesWithOwner_data();
    void closesWithOwner();
};

void tst_SpecialCharPopup::placement_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");

    // The picker normally starts at the anchor's left edge and just below it, 100 + 30 = 130. At
    // the right edge x is pulled back to 1920 - 529 = 1391; at the bottom 930 + 530 passes 1040,
    // so the picker goes above, at 900 - 530 = 370.
    const QSize picker(529, 530);
    const QRect screen(0, 0, 1920, 1040);
    QTest::newRow("room below") << picker << QRect(100, 100, 90, 30) << screen << QPoint(100, 130);
    QTest::newRow("right edge") << picker << QRect(1800, 100, 90, 30) << screen << QPoint(1391, 130);
    QTest::newRow("touching the right edge") << picker << QRect(1391, 100, 90, 30) << screen << QPoint(1391, 130);
    QTest::newRow("bottom edge: above") << picker << QRect(100, 900, 90, 30) << screen << QPoint(100, 370);
    QTest::newRow("bottom right corner") << picker << QRect(1830, 1010, 90, 30) << screen << QPoint(1391, 480);
    // Below would end at 330 + 530 = 860 and above would start at 300 - 530 = -230, both outside
    // the area, so y becomes 600 - 530 = 70.
    QTest::newRow("no room above or below")
        << picker << QRect(100, 300, 90, 30) << QRect(0, 0, 800, 600) << QPoint(100, 70);
    QTest::newRow("anchor left of the area") << picker << QRect(-50, 100, 90, 30) << screen << QPoint(0, 130);
    QTest::newRow("panel at the top") << picker << QRect(100, 0, 90, 30) << QRect(0, 40, 1920, 1000) << QPoint(100, 40);
    // This area ends at x = 0, so the limit for x is 0 - 529 = -529, a valid negative coordinate.
    QTest::newRow("screen left of the primary")
        << picker << QRect(-100, 500, 90, 30) << QRect(-1280, 0, 1280, 1024) << QPoint(-529, 494);
    QTest::newRow("screen right of the primary")
        << picker << QRect(1930, 10, 90, 30) << QRect(1920, 0, 1280, 1024) << QPoint(1930, 40);
    QTest::newRow("larger than the area")
        << QSize(1000, 800) << QRect(1830, 500, 90, 30) << QRect(1920, 0, 800, 600) << QPoint(1920, 0);
}

void tst_SpecialCharPopup::placement()
{
    QFETCH(QSize, size);
    QFETCH(QRect, anchor);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(YDKSpecialCharPopup::placement(size, anchor, available), expected);
}

void tst_SpecialCharPopup::opensInsideTheScreenNearItsButton()
{
    // On a 1920 x 1040 area at the origin, right() is 1919, so the owner moves to (1619, 919) and
    // too little room is left below and to the right of its button.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    Owner owner;
    // The button ends up close to the screen's bottom right corner.
    owner.move(available.right() - owner.width(), available.bottom() - owner.height());
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner, 10000));

    owner.popup->open();
    YDKDialog *frame = owner.popup->frame();
    // QVERIFY leaves the test on failure, so the dereferences below never meet a null frame.
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    QVERIFY(frame->windowFlags().testFlag(Qt::Tool));
    QVERIFY(!owner.button->isEnabled());
    QVERIFY(available.contains(frame->geometry()));
    const QRect button(owner.button->mapToGlobal(QPoint(0, 0)), owner.button->size());
    // Placed against the button and the screen's available area, as the table above works out.
    QCOMPARE(frame->pos(), YDKSpecialCharPopup::placement(frame->size(), button, available));

    // What the user picks reaches the owner.
    QSignalSpy picked(owner.popup, &YDKSpecialCharPopup::speChar);
    // Emitting the inner dialog's signal stands in for a pick; the popup has to pass it on under
    // its own signal.
    emit frame->findChild<YDKSpecialCharDlg *>()->speChar(QStringLiteral("①"));
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toString(), QStringLiteral("①"));
}

void tst_SpecialCharPopup::oneAtATime()
{
    Owner first;
    Owner second;
    first.popup->open();
    QPointer<YDKDialog> firstFrame(first.popup->frame());
    first.popup->open();
    QCOMPARE(first.popup->frame(), firstFrame.data());
    QCOMPARE(pickerCount(), 1);

    // Another dialog's request replaces the open picker; the first button comes back.
    second.popup->open();
    // No event loop runs between the two open() calls, so the first frame has to be deleted inside
    // the second one.
    QVERIFY(firstFrame.isNull());
    QVERIFY(!first.popup->isOpen());
    QVERIFY(first.button->isEnabled());
    QVERIFY(second.popup->isOpen());
    QVERIFY(!second.button->isEnabled());
    QCOMPARE(pickerCount(), 1);

    first.popup->open();
    QVERIFY(!second.popup->isOpen());
    QVERIFY(second.button->isEnabled());
    QCOMPARE(pickerCount(), 1);
}

void tst_SpecialCharPopup::reopeningRightAfterClosing()
{
    // The picker's own "关闭" only hides the frame; its deletion comes later.
    Owner owner;
    owner.popup->open();
    QPointer<YDKDialog> closed(owner.popup->frame());
    closed->findChild<YDKSpecialCharDlg *>()->closeButton()->click();
    QVERIFY(!owner.popup->isOpen());
    QVERIFY(!closed.isNull());

    // open() must remove the hidden frame at once instead of waiting for its deferred deletion, or
    // two pickers would exist.
    owner.popup->open();
    QVERIFY(closed.isNull());
    QCOMPARE(pickerCount(), 1);
    QVERIFY(owner.popup->isOpen());
    QVERIFY(!owner.button->isEnabled());
    // Lets queued events run: a late notice from the first frame must not mark the new picker
    // closed or enable the button.
    QTest::qWait(0);
    QVERIFY(owner.popup->isOpen());
    QVERIFY(!owner.button->isEnabled());
}

void tst_SpecialCharPopup::keptButtonBringsPickerForward()
{
    QWidget owner;
    auto *button = new QPushButton(&owner);
    auto *popup = new YDKSpecialCharPopup(&owner, button, YDKSpecialCharPopup::KeepButtonEnabled);
    connect(button, &QPushButton::clicked, popup, &YDKSpecialCharPopup::open);
    // click() does nothing on a disabled button, so the second click below reaches open() only
    // because this mode leaves the button enabled.
    button->click();
    QPointer<YDKDialog> frame(popup->frame());
    QVERIFY(frame);
    QVERIFY(button->isEnabled());
    button->click();
    QCOMPARE(popup->frame(), frame.data());
    QCOMPARE(pickerCount(), 1);
}

void tst_SpecialCharPopup::closesWithOwner_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("owner destroyed") << true;
    QTest::newRow("owner's dialog closed") << false;
}

void tst_SpecialCharPopup::closesWithOwner()
{
    QFETCH(bool, destroyed);
    auto owner = std::make_unique<Owner>();
    owner->show();
    owner->popup->open();
    QPointer<YDKSpecialCharDlg> picker(owner->popup->frame()->findChild<YDKSpecialCharDlg *>());
    QVERIFY(picker);
    if (destroyed) {
        // Destruction has to take the picker along before reset() returns, hence no waiting; after
        // close() the owner lives on and the picker may go later, so that branch polls.
        owner.reset();
        QVERIFY(picker.isNull());
    } else {
        owner->close();
        QTRY_VERIFY_WITH_TIMEOUT(picker.isNull(), 10000);
        QVERIFY(owner->button->isEnabled());
    }
}

QTEST_MAIN(tst_SpecialCharPopup)
#include "tst_specialcharpopup.moc"
