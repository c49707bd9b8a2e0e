/*
 * Tests a date and time field that can open a calendar pop-up: its start value, the checking of
 * typed text, where the pop-up is placed, and the exchange of dates in both directions. Typed text
 * changes the value only once Enter accepts it, while a day picked in the pop-up changes it at
 * once. Wrong input opens a modal message box that blocks the caller, so a MessageCatcher must
 * exist before the step that may open one. PopupField supplies a pop-up field inside a window,
 * which must be shown before clicks and placement mean anything.
 */
#include "RVNCalendarModel.h"
#include "RVNCalendarView.h"
#include "RVNCalendarWidget.h"
#include "RVNDateTimeEditEx.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

namespace {

// Answers every message box that opens while it lives, keeping its title and text.
class MessageCatcher : public QObject
{
public:
    MessageCatcher()
    {
        // A modal box runs its own event loop inside the call that opened it. The timer still
        // fires in that loop, so the box can be answered while the test's own line is waiting.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // Recorded before the click, which closes the box. Title and text are joined as in
                // "HINT|The datetime can not include letters".
                messages.append(box->windowTitle() + QLatin1Char('|') + box->text());
                box->button(QMessageBox::Ok)->click();
            }
        });
        m_timer.start(5);
    }
    // One entry per box, in the order they opened; an empty list shows that none appeared.
    QStringList messages;

private:
    QTimer m_timer;
};

QLineEdit *lineEditOf(RVNDateTimeEditEx &edit)
{
    return edit.findChild<QLineEdit *>();
}

// Selects everything first, so the first key replaces the old text. The keys go to the field and
// not to its line edit, so its own key handling takes part.
void typeInto(RVNDateTimeEditEx &edit, const QString &text)
{
    lineEditOf(edit)->selectAll();
    QTest::keyClicks(&edit, text);
}

// A pop-up field of the format yyyy-MM-dd in a shown window.
struct PopupField
{
    // The value holds 14:30 although the format shows only the date, which lets a test see whether
    // picking a day keeps the time.
    PopupField()
        : edit(QDateTime(QDate(2024, 5, 20), QTime(14, 30)), &window)
    {
        edit.setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit.setHasPopup(true);
        edit.setGeometry(10, 10, 160, 27);
        window.resize(300, 80);
    }
    // Moves the window before showing it, so the field is in place when the pop-up's position is
    // worked out.
    bool show(const QPoint &at = QPoint(100, 100))
    {
        window.move(at);
        window.show();
        return QTest::qWaitForWindowExposed(&window, 10000);
    }
    // A point 12 pixels from the right edge, in the field's coordinates: (148, 13) for a field of
    // 160 x 27.
    QPoint dropDownCentre() const { return QPoint(edit.width() - 12, edit.height() / 2); }

    // Must be declared before edit, which takes it as parent. Members are destroyed in reverse
    // order, so edit goes first and leaves the window's child list; the other way round the window
    // would try to delete a member.
    QWidget window;
    RVNDateTimeEditEx edit;
};

} // namespace

class tst_RVNDateTimeEditEx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialValue_data();
    void initialValue();
    void normalizeTypedText_data();
    void normalizeTypedText();
    void enterChecksTypedText_data();
    void enterChecksTypedText();
    void typedTextStaysAfterFocusLeaves();
    void popupPlacement_data();
    void popupPlacement();
    void popupOpens();
    void showPopupVeto();
    void pickingADateFillsTheField();
    void stylingProperties();
};

// An empty message means that no box may open. Where "kept" is false the field has to start at the
// present time; an invalid value does so silently, one out of range says why.
void tst_RVNDateTimeEditEx::initialValue_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("kept");

    QTest::newRow("inside the range") << QDateTime(QDate(2020, 2, 2), QTime(1, 2)) << "" << true;
    QTest::newRow("invalid") << QDateTime() << "" << false;
    QTest::newRow("before the minimum") << QDateTime(QDate(1700, 1, 1), QTime(0, 0))
                                        << "HINT|The selecting dateTime is before the minimum date" << false;
    QTest::newRow("after the maximum") << QDateTime(QDate(10000, 1, 1), QTime(0, 0))
                                       << "HINT|The selecting dateTime is after the maximum date" << false;
}

void tst_RVNDateTimeEditEx::initialValue()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, message);
    QFETCH(bool, kept);

    // Has to come before the field, whose constructor may already open a box.
    MessageCatcher catcher;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    RVNDateTimeEditEx edit(value);
    QCOMPARE(catcher.messages, message.isEmpty() ? QStringList() : QStringList {message});
    if (kept) {
        QCOMPARE(edit.dateTime(), value);
    } else {
        // Allows for a value whose milliseconds were dropped. Created at 10:00:05.700, the field
        // may hold 10:00:05.000, and the lower limit is 10:00:04.000.
        QVERIFY(edit.dateTime() >= before.addMSecs(-before.time().msec()));
        QVERIFY(edit.dateTime() <= QDateTime::currentDateTime());
    }
    QCOMPARE(edit.objectName(), QStringLiteral("RVNDateTimeEditEx"));
    QCOMPARE(edit.property("RVNHasPopup").toBool(), false);
    QVERIFY(!edit.calendarPopup());
}

// Short fields are padded to the format's width and outer blanks removed; a text that ends early
// stays short. A format with one-letter fields gets its text back unchanged, blanks included.
void tst_RVNDateTimeEditEx::normalizeTypedText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normalised");

    QTest::newRow("one-digit month and day") << "yyyy-MM-dd"
                                             << "2024-3-5"
                                             << "2024-03-05";
    QTest::newRow("white space trimmed") << "yyyy-MM-dd"
                                         << "  2024-03-05 "
                                         << "2024-03-05";
    QTest::newRow("last field cut short") << "yyyy-MM-dd"
                                          << "2024-3"
                                          << "2024-03";
    QTest::newRow("already full") << "yyyy-MM-dd"
                                  << "2024-12-31"
                                  << "2024-12-31";
    QTest::newRow("empty") << "yyyy-MM-dd"
                           << ""
                           << "";
    QTest::newRow("with time") << "yyyy-MM-dd HH:mm"
                               << "2024-3-5 8:05"
                               << "2024-03-05 08:05";
    QTest::newRow("short slash format is left as typed") << "yyyy/M/d H:mm"
                                                         << " 2024/3/5 8:05 "
                                                         << " 2024/3/5 8:05 ";
}

void tst_RVNDateTimeEditEx::normalizeTypedText()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QString, normalised);

    RVNDateTimeEditEx edit(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    edit.setDisplayFormat(format);
    // Called directly, so only the returned text is checked and not the field's value.
    QCOMPARE(edit.normalizeTypedText(typed), normalised);
}

// An invalid date marks the rows in which Enter must complain. A leading letter has a message of
// its own; a letter further on gets the general one.
void tst_RVNDateTimeEditEx::enterChecksTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QDate>("date");

    QTest::newRow("one-digit fields are accepted") << "2024-3-5"
                                                   << "" << QDate(2024, 3, 5);
    QTest::newRow("unchanged text") << "2024-05-20"
                                    << "" << QDate(2024, 5, 20);
    QTest::newRow("month and day out of range")
        << "2024-13-45"
        << "HINT|You have input a wrong datetime, please input it again" << QDate();
    QTest::newRow("starts with a letter") << "a2024-01-01"
                                          << "HINT|The datetime can not include letters" << QDate();
    QTest::newRow("letter further on") << "2024-0a-01"
                                       << "HINT|You have input a wrong datetime, please input it again" << QDate();
}

void tst_RVNDateTimeEditEx::enterChecksTypedText()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QDate, date);

    PopupField f;
    QVERIFY(f.show());
    // Created after the window is shown but before the first key, so it covers both the typing and
    // Enter.
    MessageCatcher catcher;
    typeInto(f.edit, typed);
    // What was typed stays on screen, whatever it says.
    QCOMPARE(lineEditOf(f.edit)->text(), typed);
    // Text that does not match the format leaves the value (and the pop-up) where it was.
    QCOMPARE(f.edit.date(), QDate(2024, 5, 20));
    // Only this key has the text checked and taken over: "2024-3-5" is still 20 May before it and
    // 5 March after it.
    QTest::keyClick(&f.edit, Qt::Key_Return);
    QCOMPARE(catcher.messages, message.isEmpty() ? QStringList() : QStringList {message});
    if (date.isValid())
        QCOMPARE(f.edit.date(), date);
    // The field must be usable again after a message, so that the text can be corrected.
    QVERIFY(f.edit.isEnabled());
}

void tst_RVNDateTimeEditEx::typedTextStaysAfterFocusLeaves()
{
    PopupField f;
    auto *other = new QLineEdit(&f.window);
    other->setGeometry(10, 45, 100, 25);
    QVERIFY(f.show());
    // Qt gives keyboard focus only within the active window, so without this the focus change
    // might not happen.
    QApplication::setActiveWindow(&f.window);
    f.edit.setFocus();
    // Incomplete on purpose: leaving the field must neither fill in the day nor put the old date
    // back.
    typeInto(f.edit, QStringLiteral("2024-7"));
    other->setFocus();
    QCOMPARE(lineEditOf(f.edit)->text(), QStringLiteral("2024-7"));
}

void tst_RVNDateTimeEditEx::popupPlacement_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("above");

    QTest::newRow("room below") << "middle" << false;
    QTest::newRow("near the bottom edge") << "bottom" << true;
    QTest::newRow("near the right edge") << "right" << false;
    QTest::newRow("near the bottom right corner") << "corner" << true;
}

void tst_RVNDateTimeEditEx::popupPlacement()
{
    QFETCH(QString, where);
    QFETCH(bool, above);

    // The available geometry leaves out panels and docks, which is the area the pop-up has to stay
    // in.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QPoint at(area.left() + 100, area.top() + 100);
    // The field's lower edge is then only some 23 pixels above the limit, far less than the
    // pop-up's 266, so it has to go above.
    if (where == QLatin1String("bottom") || where == QLatin1String("corner"))
        at.setY(area.bottom() - 60);
    // About 190 pixels remain to the right of the field's left edge, fewer than the pop-up's 251,
    // so it has to shift left.
    if (where == QLatin1String("right") || where == QLatin1String("corner"))
        at.setX(area.right() - 200);

    PopupField f;
    QVERIFY(f.show(at));
    // Kept closed, so that the place it was given is what is read back.
    connect(&f.edit, &RVNDateTimeEditEx::onshowPopup, this, [](bool &show) { show = false; });
    QTest::mouseClick(&f.edit, Qt::LeftButton, {}, f.dropDownCentre());
    RVNCalendarWidget *popup = f.edit.calendarPopup();
    // Turned into screen coordinates, because the pop-up is a window of its own and pos() gives
    // its place on the screen.
    const QRect field(f.edit.mapToGlobal(QPoint(0, 0)), f.edit.size());
    const QRect placed(popup->pos(), popup->size());
    QCOMPARE(placed.size(), QSize(251, 266));
    QVERIFY2(area.contains(placed),
        qPrintable(QStringLiteral("popup %1,%2 %3x%4")
                       .arg(placed.x())
                       .arg(placed.y())
                       .arg(placed.width())
                       .arg(placed.height())));
    // Below, it starts on the field's bottom row; above, it ends just over the field.
    if (above)
        QCOMPARE(placed.bottom() + 1, field.top());
    else
        QCOMPARE(placed.top(), field.bottom());
    // With enough width the left edges line up. Otherwise the pop-up stops one column short of the
    // limit, as right() is the last column inside: for an area ending at 1919 it covers 1668 to
    // 1918.
    if (where == QLatin1String("middle") || where == QLatin1String("bottom"))
        QCOMPARE(placed.left(), field.left());
    else
        QCOMPARE(placed.right() + 1, area.right());
}

void tst_RVNDateTimeEditEx::popupOpens()
{
    PopupField f;
    // The native window that the click is sent through exists only after showing.
    QVERIFY(f.show());
    // Through the window, as a person clicks: the field's text reaches under the button.
    QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, f.edit.mapTo(&f.window, f.dropDownCentre()));
    // Opening may need a few rounds of the event loop, so visibility is polled for.
    QTRY_VERIFY_WITH_TIMEOUT(f.edit.calendarPopup()->isVisible(), 10000);
    // Enter in the pop-up closes it.
    QTest::keyClick(f.edit.calendarPopup()->findChild<RVNCalendarView *>(), Qt::Key_Return);
    QVERIFY(!f.edit.calendarPopup()->isVisible());
}

void tst_RVNDateTimeEditEx::showPopupVeto()
{
    PopupField f;
    QVERIFY(f.show());
    int asked = 0;
    // The argument is a reference and the slot runs directly within the signal, so the field sees
    // the false before it decides whether to open.
    connect(&f.edit, &RVNDateTimeEditEx::onshowPopup, this, [&asked](bool &show) {
        ++asked;
        show = false;
    });
    RVNCalendarWidget *popup = f.edit.calendarPopup();
    // Put somewhere else first, so that its later position must come from the click.
    popup->move(0, 0);
    QTest::mouseClick(&f.edit, Qt::LeftButton, {}, f.dropDownCentre());
    QCOMPARE(asked, 1);
    QVERIFY(!popup->isVisible());
    // Still moved to its place below the field.
    QCOMPARE(popup->pos(), f.edit.mapToGlobal(QPoint(0, f.edit.height() - 1)));

    // A press beside the button asks nothing.
    QTest::mouseClick(&f.edit, Qt::LeftButton, {}, QPoint(10, f.edit.height() / 2));
    // The second press was at the left end, over the text, so the count stays at 1.
    QCOMPARE(asked, 1);
}

void tst_RVNDateTimeEditEx::pickingADateFillsTheField()
{
    PopupField f;
    QVERIFY(f.show());
    QTest::mouseClick(&f.edit, Qt::LeftButton, {}, f.dropDownCentre());
    RVNCalendarWidget *popup = f.edit.calendarPopup();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 10000);
    // Before anything is picked, the pop-up must already show the field's date.
    QCOMPARE(popup->selectedDate(), QDate(2024, 5, 20));
    const QTime time = f.edit.time();

    auto *view = popup->findChild<RVNCalendarView *>();
    // The model is needed to find the cell of 9 May, whatever day the week starts on.
    auto *model = qobject_cast<RVNCalendarModel *>(view->model());
    int row;
    int column;
    model->dateCell(QDate(2024, 5, 9), &row, &column);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(row, column)).center());
    QCOMPARE(f.edit.date(), QDate(2024, 5, 9));
    QCOMPARE(f.edit.time(), time); // the time is kept
    // Picking a day closes the pop-up without a further key or click.
    QVERIFY(!popup->isVisible());

    // The pop-up follows the field's value.
    f.edit.setDate(QDate(2023, 11, 2));
    QCOMPARE(popup->selectedDate(), QDate(2023, 11, 2));
}

void tst_RVNDateTimeEditEx::stylingProperties()
{
    RVNDateTimeEditEx edit(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    QVERIFY(edit.styleSheet().contains(QLatin1String("RVNHasPopup")));

    // Sent by hand, so hovering can be tested without a real pointer or a shown window.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&edit, &enter);
    QCOMPARE(edit.property("UpDownBtnBorder").toBool(), true);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&edit, &leave);
    QCOMPARE(edit.property("UpDownBtnBorder").toBool(), false);

    edit.setHasBorder(false);
    QCOMPARE(edit.property("RVNBorderStyle").toString(), QStringLiteral("noBorder"));
    edit.setHasBorder(true);
    QCOMPARE(edit.property("RVNBorderStyle").toString(), QStringLiteral("noBorder"));

    // In pop-up mode hovering leaves the step-button rule alone.
    edit.setHasPopup(true);
    QCOMPARE(edit.property("RVNHasPopup").toBool(), true);
    QApplication::sendEvent(&edit, &enter);
    // Still false from the Leave event above, although Enter set it to true while the field had no
    // pop-up.
    QCOMPARE(edit.property("UpDownBtnBorder").toBool(), false);
    QVERIFY(edit.calendarPopup());
    QVERIFY(edit.calendarPopup()->windowFlags() & Qt::Popup);
}

QTEST_MAIN(tst_RVNDateTimeEditEx)
#include "tst_datetimeeditex.moc"
