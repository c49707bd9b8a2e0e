// Numbers typed and pasted into the library's inspection-lot record and its original record, as
// a user enters them: key by key, full-width runs committed by an input method, or pasted with
// Ctrl+V, then Tab, undo and redo. Every cell that holds a reading or a count (a reading, the
// lot's capacity, an inspected count, the counts of a check record, an original record's
// reading) takes the number full-width digits spell and stores it in ASCII without the blanks
// around it; a value a cell refuses is said with one set of words, leaves the cell, its mark
// and the counts built on it as they were, and a typed one keeps the cursor on its cell so the
// value typed again lands there. A 主控项目 reading and an original record's reading refuse
// nothing: they also hold what was checked in words.
#include "CellDocument.h"
#include "CellView.h"
#include "CllShownTable.h"
#include "CllTestTable.h"
#include "TurnEnd.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QtTest>

using namespace clltest;

namespace {

Table openTemplate(const char *file, const QString &tableId)
{
    QByteArray document, configBytes;
    if (!readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/") + QString::fromLatin1(file), document, configBytes))
        return {};
    CellWorkbook book;
    if (!CellDocument::load(document, &book))
        return {};
    Table t;
    t.control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    t.cell()->setWorkbook(book);
    t.controller = std::make_unique<YDKCllWidget>(nullptr, tableId, t.control.get(), configBytes, QStringLiteral("表"));
    t.controller->init();
    return t;
}

QPoint active(const Table &t)
{
    return QPoint(t.control->dynamicCall("GetCurrentCol()").toInt(), t.control->dynamicCall("GetCurrentRow()").toInt());
}

// ASCII key by key; a run of other characters committed at once, as an input method in
// full-width mode delivers what it composed.
void type(CellView *view, const QString &text)
{
    QString run;
    auto commit = [&] {
        if (run.isEmpty())
            return;
        QInputMethodEvent composed;
        composed.setCommitString(run);
        QApplication::sendEvent(focused(view), &composed);
        run.clear();
    };
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            commit();
            QTest::keyClick(focused(view), ch.toLatin1());
        } else {
            run += ch;
        }
    }
    commit();
}

void tab(CellView *view)
{
    QTest::keyClick(focused(view), Qt::Key_Tab);
}

// Every cell's text and picture of the first sheet: what a refusal and an undo leave alone.
struct Shown
{
    QStringList texts;
    QList<int> pictures;
    bool operator==(const Shown &o) const { return texts == o.texts && pictures == o.pictures; }
};

Shown shownOf(const Table &t)
{
    Shown shown;
    const CellSheet &s = t.cell()->workbook().sheets[0];
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= s.cols; ++c) {
            shown.texts << s.cell(c, r).text;
            shown.pictures << s.cell(c, r).picture;
        }
    }
    return shown;
}

// The cell of the first difference, for a readable failure.
QString firstDifference(const Table &t, const Shown &a, const Shown &b)
{
    const int cols = t.cell()->workbook().sheets[0].cols;
    for (int k = 0; k < a.texts.size() && k < b.texts.size(); ++k) {
        if (a.texts.at(k) != b.texts.at(k) || a.pictures.at(k) != b.pictures.at(k)) {
            return QStringLiteral("(%1, %2): “%3” picture %4, not “%5” picture %6")
                .arg(k % cols + 1)
                .arg(k / cols + 1)
                .arg(a.texts.at(k))
                .arg(a.pictures.at(k))
                .arg(b.texts.at(k))
                .arg(b.pictures.at(k));
        }
    }
    return QStringLiteral("sizes differ");
}

// The kinds of cell that hold a reading or a count, with the cell a Tab goes on to and what the
// cell held before (typed there first, so the counts, records and marks follow it).
enum class Family { Reading, PlainReading, Capacity, Count, Record };
struct Kind
{
    const char *name;
    Family family;
    QPoint cell, next;
    QString before;
    bool originalRecord = false;
};
const QList<Kind> kKinds {
    // A reading of a 主控项目 row: no record counts it, it also holds words.
    {"主控项目 reading", Family::PlainReading, {7, 8}, {8, 8}, QStringLiteral("5")},
    // A failing reading: it carries the mark, its row's counts say one point failed.
    {"一般项目 reading", Family::Reading, {7, 10}, {8, 10}, QStringLiteral("999")},
    {"检验批容量", Family::Capacity, {14, 4}, {3, 5}, QStringLiteral("20")},
    // The check record of a 主控项目 row: its counts go to the inspected count beside it and
    // decide the result ("×": fewer passed than inspected); Tab goes on to the next row's count.
    {"检查记录", Family::Record, {15, 8}, {6, 9}, QString()},
    // The inspected count of a 主控项目 row, the user's where no readings count it.
    {"实际抽样数量", Family::Count, {6, 8}, {7, 8}, QStringLiteral("3")},
    {"原始记录表 reading", Family::PlainReading, {4, 7}, {5, 7}, QStringLiteral("7"), true},
};
const QPoint kRecordCount(6, 8), kRecordResult(16, 8);

// One point of those inspected passed, in full width: "×" only where both counts were read.
QString recordSentence(const QString &count)
{
    return QStringLiteral("抽查 %1处，合格 １处").arg(count);
}

} // namespace

class tst_NumberEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readingOrCountIsTheNumber_data();
    void readingOrCountIsTheNumber();
};

void tst_NumberEntry::initTestCase()
{
    CellControl::registerControl();
}

void tst_NumberEntry::readingOrCountIsTheNumber_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("form");
    // What the cell stores (capacity: with its unit; check record: its inspected count); null
    // when refused (check record: no count read, nothing but the sentence changes).
    QTest::addColumn<QString>("stored");
    struct Form
    {
        const char *name;
        QString text, reading, count;
    };
    const QString no;
    const QList<Form> forms {
        {"full-width decimal", QStringLiteral("１２．５"), QStringLiteral("12.5"), no},
        {"full-width negative", QStringLiteral("－３"), QStringLiteral("-3"), no},
        {"full-width plus", QStringLiteral("＋４"), QStringLiteral("+4"), QStringLiteral("4")},
        {"full-width fraction", QStringLiteral("０．４３"), QStringLiteral("0.43"), no},
        {"full-width whole", QStringLiteral("１０"), QStringLiteral("10"), QStringLiteral("10")},
        {"full-width space before", QStringLiteral("\u3000５"), QStringLiteral("5"), QStringLiteral("5")},
        {"full-width spaces around", QStringLiteral("\u3000１２\u3000"), QStringLiteral("12"), QStringLiteral("12")},
        {"ASCII space before", QStringLiteral(" 5"), QStringLiteral("5"), QStringLiteral("5")},
        {"mixed widths", QStringLiteral("1２.５"), QStringLiteral("12.5"), no},
        {"mixed whole", QStringLiteral("1０"), QStringLiteral("10"), QStringLiteral("10")},
        {"leading zero", QStringLiteral("０７"), QStringLiteral("07"), QStringLiteral("7")},
        {"ASCII decimal", QStringLiteral("12.5"), QStringLiteral("12.5"), no},
        {"negative decimal", QStringLiteral("-3.25"), QStringLiteral("-3.25"), no},
        {"letter among full-width digits", QStringLiteral("１２ａ"), no, no},
        {"full-width comma", QStringLiteral("１，２"), no, no},
        {"nan", QStringLiteral("nan"), no, no},
        {"inf", QStringLiteral("inf"), no, no},
        {"negative infinity", QStringLiteral("-infinity"), no, no},
        {"hexadecimal", QStringLiteral("0x1A"), no, no},
        {"words", QStringLiteral("符合要求"), no, no},
    };
    for (const bool pasted : {false, true}) {
        for (int k = 0; k < kKinds.size(); ++k) {
            const Kind &kind = kKinds.at(k);
            for (const Form &form : forms) {
                QString stored;
                switch (kind.family) {
                case Family::Reading: stored = form.reading; break;
                // What is no number stays as it came, on either road.
                case Family::PlainReading: stored = form.reading.isNull() ? form.text : form.reading; break;
                case Family::Capacity: stored = form.count.isNull() ? no : form.count + QLatin1Char('t'); break;
                case Family::Count:
                case Family::Record: stored = form.count; break;
                }
                QTest::addRow("%s, %s, %s", pasted ? "pasted" : "typed", kind.name, form.name)
                    << k << pasted << form.text << stored;
            }
        }
    }
    // A unit typed after a blank, as readings trim: the capacity takes it.
    for (const bool pasted : {false, true}) {
        QTest::addRow("%s, 检验批容量, unit after a full-width space", pasted ? "pasted" : "typed")
            << 2 << pasted << QStringLiteral("１２\u3000t") << QStringLiteral("12t");
        QTest::addRow("%s, 检验批容量, unit and blanks", pasted ? "pasted" : "typed")
            << 2 << pasted << QStringLiteral(" 12 T ") << QStringLiteral("12t");
        QTest::addRow("%s, 检验批容量, ten digits", pasted ? "pasted" : "typed")
            << 2 << pasted << QStringLiteral("1234567890") << QString();
    }
}

// The form typed (then Tab) or pasted (then Tab), then undone and redone. Taken: the cell stores
// the number in ASCII, the cursor goes on; undo brings back every text and mark the entry
// changed, redo the entry again. Refused: it is said once, nothing changes (the cell, its mark,
// the counts, records and results built on it), undo and redo find nothing of it, and a typed
// one keeps the cursor, so "7" typed next lands in the same cell.
void tst_NumberEntry::readingOrCountIsTheNumber()
{
    QFETCH(int, kind);
    QFETCH(bool, pasted);
    QFETCH(QString, form);
    QFETCH(QString, stored);
    const Kind &k = kKinds.at(kind);
    const bool record = k.family == Family::Record, capacity = k.family == Family::Capacity;
    Table t = k.originalRecord ? openTemplate("demo-tpl-02.ydk", QStringLiteral("lot1originalRecordTable"))
                               : openTemplate("demo-tpl-01.ydk", QStringLiteral("t1"));
    QVERIFY(t.controller);
    CellView *view = showTable(t);
    QVERIFY(view);
    const QPoint cell = k.cell;
    if (!k.before.isEmpty()) {
        ShownMessages none;
        t.cell()->userEdit(cell.x(), cell.y(), k.before);
        QCOMPARE(none.texts, QStringList());
    }
    if (k.family == Family::Reading)
        QVERIFY(t.at(cell.x(), cell.y()).picture >= 0);
    QVERIFY(turnend::ended(t.cell())); // the set-up's own changes end with their turn
    t.control->dynamicCall("EnableUndo(int)", 1);
    t.control->dynamicCall("DiscardUndo()");
    const Shown before = shownOf(t);
    const QString nextBefore = t.text(k.next.x(), k.next.y());
    const QString countBefore = t.text(kRecordCount.x(), kRecordCount.y());
    const QString resultBefore = t.text(kRecordResult.x(), kRecordResult.y());
    const QString entered = record ? recordSentence(form) : form;

    ShownMessages shown;
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(cell.x(), cell.y()).center());
    QCOMPARE(active(t), cell);
    if (pasted) {
        QGuiApplication::clipboard()->setText(entered);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    } else {
        type(view, entered);
    }
    tab(view);
    QVERIFY(turnend::ended(t.cell())); // the entry's step ends with its turn

    const bool refused = !record && stored.isNull();
    const bool tooLarge = form.size() == 10;
    const QString why = tooLarge ? QStringLiteral("数据过大,请重新输入") : QStringLiteral("只能输入数字");
    QStringList said;
    if (refused && pasted)
        said << QStringLiteral("“%1”不能粘贴到第%2行第%3列：%4。\n没有粘贴。")
                    .arg(form.simplified())
                    .arg(cell.y())
                    .arg(cell.x())
                    .arg(why);
    else if (refused)
        // A reading says it with its own mark; a count as the lot's cells say it.
        said << (tooLarge || capacity || k.family == Family::Count ? why : why + QLatin1Char('!'));
    QCOMPARE(shown.texts, said);
    const Shown after = shownOf(t);
    if (record) {
        QCOMPARE(t.text(cell.x(), cell.y()), entered);
        QCOMPARE(t.text(kRecordCount.x(), kRecordCount.y()), stored.isNull() ? countBefore : stored);
        QVERIFY(resultBefore != QStringLiteral("×"));
        QCOMPARE(t.text(kRecordResult.x(), kRecordResult.y()), stored.isNull() ? resultBefore : QStringLiteral("×"));
    } else if (refused) {
        QVERIFY2(after == before, qPrintable(firstDifference(t, after, before)));
    } else {
        QCOMPARE(t.text(cell.x(), cell.y()), stored);
    }
    // Where the user looks: a typed value refused keeps the cursor; otherwise Tab went on.
    const bool stays = refused && !pasted;
    QCOMPARE(active(t), stays ? cell : k.next);
    QCOMPARE(t.text(k.next.x(), k.next.y()), nextBefore);

    // Undo takes back the entry whole, with what the program wrote after it; redo brings it again.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(turnend::ended(t.cell()));
    QVERIFY2(shownOf(t) == before, qPrintable(firstDifference(t, shownOf(t), before)));
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(turnend::ended(t.cell()));
    QVERIFY2(shownOf(t) == after, qPrintable(firstDifference(t, shownOf(t), after)));
    QCOMPARE(shown.texts, said);

    if (stays) {
        QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(cell.x(), cell.y()).center());
        type(view, QStringLiteral("7"));
        tab(view);
        QCOMPARE(t.text(cell.x(), cell.y()), capacity ? QStringLiteral("7t") : QStringLiteral("7"));
        QCOMPARE(active(t), k.next);
    }
    t.control->hide();
}

QTEST_MAIN(tst_NumberEntry)
#include "tst_numberentry.moc"
