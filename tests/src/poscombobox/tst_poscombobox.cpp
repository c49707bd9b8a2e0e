/*
 * Drives a position combo box through its public calls and checks which entries it lists, which
 * texts it reports through textActivated, and what it leaves in the edit field. The rows of
 * reports_data() feed reports(), which tries Return first and loss of focus second on the same
 * box.
 */
#include "YDKPosComboBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class tst_PosComboBox : public QObject
{
    Q_OBJECT
private slots:
    void entries();
    void reports_data();
    void reports();
};

// An entry given as a list is percent-decoded ("A%23楼" becomes "A#楼") but keeps its leading blank,
// while an added item is trimmed, and one of blanks alone adds nothing: five inputs, four entries.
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

void tst_PosComboBox::reports_data()
{
    // In these rows 2 reports on Return and 1 on leaving; 0 reports neither.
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
    box->setActivateFlags(flags);
    QSignalSpy activated(box, &QComboBox::textActivated);
    QSignalSpy focusIn(box, &YDKPosComboBox::sigFocusIn);
    window.show();
    // A widget gets keyboard focus only in the active window, so the focus checks below depend on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(focusIn.count(), 1);
    box->lineEdit()->setText(typed);
    QTest::keyClick(box, Qt::Key_Return);
    QStringList reported;
    for (const QList<QVariant> &args : activated)
        reported << args.at(0).toString();
    QCOMPARE(reported, onReturn);
    // Drops what Return reported, so that onLeave is compared with the second phase alone.
    activated.clear();

    box->lineEdit()->setText(typed);
    box->lineEdit()->setCursorPosition(1);
    other->setFocus();
    QTRY_VERIFY(!box->hasFocus());
    reported.clear();
    for (const QList<QVariant> &args : activated)
        reported << args.at(0).toString();
    QCOMPARE(reported, onLeave);
    // The cursor was put at 1, which an empty text limits to 0.
    QCOMPARE(box->cursorPos(), qMin(1, typed.size()));
    // Holds for every row, so leaving trims the field even with no flags set.
    QCOMPARE(box->currentText(), typed.trimmed());
}

QTEST_MAIN(tst_PosComboBox)
#include "tst_poscombobox.moc"
