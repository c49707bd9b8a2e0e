/*
 * Checks that two edit widgets delete just their selected text, and that the date-time edit passes
 * on the cursor and selection signals of the line edit inside it. The date-time case acts on that
 * inner line edit and watches the outer widget through signal spies.
 */
#include "RVNCustomLineEdit.h"
#include "RVNDateTimeEdit.h"

#include <QLineEdit>
#include <QtTest>

class tst_LineEdits : public QObject
{
    Q_OBJECT
private slots:
    void deleteSelected();
    void dateTimeEditOperations();
};

void tst_LineEdits::deleteSelected()
{
    RVNCustomLineEdit edit;
    QVERIFY(edit.styleSheet().contains(QLatin1String("selection-background-color: #a1c3ee")));
    edit.setText(QStringLiteral("abc"));
    edit.deselect();
    edit.deleteSelectedText();
    // After setText the cursor stands behind the c, so a call that acted like Backspace without a
    // selection would leave "ab".
    QCOMPARE(edit.text(), QStringLiteral("abc"));
    edit.setSelection(1, 1);
    edit.deleteSelectedText();
    QCOMPARE(edit.text(), QStringLiteral("ac"));
}

void tst_LineEdits::dateTimeEditOperations()
{
    RVNDateTimeEdit edit(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    edit.setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    QSignalSpy cursor(&edit, &RVNDateTimeEdit::cursorPositionChanged);
    QSignalSpy selection(&edit, &RVNDateTimeEdit::selectionChanged);
    QLineEdit *line = edit.findChild<QLineEdit *>();
    QVERIFY(line);
    line->deselect();
    const QString before = line->text();
    edit.deleteSelectedText();
    QCOMPARE(line->text(), before);
    QVERIFY(!edit.property("hasSelectedText").toBool());

    // Setup may already have emitted the signal, so the two moves are counted from this point.
    const int moves = cursor.count();
    line->setCursorPosition(1);
    line->setCursorPosition(2);
    QCOMPARE(cursor.count(), moves + 2);
    // Selects the four year digits of "2024-03-05".
    line->setSelection(0, 4);
    QVERIFY(edit.hasSelectedText());
    QVERIFY(selection.count() >= 1);
}

QTEST_MAIN(tst_LineEdits)
#include "tst_lineedits.moc"
