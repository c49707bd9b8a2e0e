// Numbers typed and pasted into the library's inspection-lot record, as a user enters them: key
// by key, full-width runs committed by an input method, or pasted with Ctrl+V, then Tab. A
// reading (on a row of measured values or not), the lot's capacity and the counts of a check
// record take the number full-width digits spell and store it in ASCII; a value a cell refuses
// is said, and the cursor stays on its cell so the value typed again lands there. A reading and
// the inspected count of a 主控项目 row refuse nothing: they also hold what was checked in words.
#include "CellDocument.h"
#include "CellView.h"
#include "CllShownTable.h"
#include "CllTestTable.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QtTest>

using namespace clltest;

namespace {

Table openLot()
{
    QByteArray document, configBytes;
    if (!readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), document, configBytes))
        return {};
    CellWorkbook book;
    if (!CellDocument::load(document, &book))
        return {};
    return openTable(book, configBytes);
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

// The kinds of cell that ask for a number in the library's lot, with the cell a Tab goes on to.
struct Kind
{
    const char *name;
    QPoint cell, next;
};
const Kind kReadingMain {"主控项目 reading", {7, 8}, {8, 8}};
const Kind kReadingGeneral {"一般项目 reading", {7, 10}, {8, 10}};
const Kind kCapacity {"检验批容量", {14, 4}, {3, 5}};
// The check record of a 主控项目 row: its counts go to the inspected count beside it and decide
// the result ("×": fewer passed than inspected); Tab goes on to the next row's inspected count.
const Kind kRecord {"检查记录", {15, 8}, {6, 9}};
// The inspected count of a 主控项目 row, the user's where no readings count it.
const Kind kCount {"实际抽样数量", {6, 8}, {7, 8}};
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
    void fullWidthNumberIsTheNumber_data();
    void fullWidthNumberIsTheNumber();
};

void tst_NumberEntry::initTestCase()
{
    CellControl::registerControl();
}

void tst_NumberEntry::fullWidthNumberIsTheNumber_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("form");
    // What the cell stores (for the check record: its inspected count); null when refused (for
    // the check record: no count read, nothing but the sentence changes).
    QTest::addColumn<QString>("stored");
    struct Form
    {
        const char *name;
        QString text, reading, capacity, count;
    };
    const QString no;
    const QList<Form> forms {
        {"full-width decimal", QStringLiteral("１２．５"), QStringLiteral("12.5"), no, no},
        {"full-width negative", QStringLiteral("－３"), QStringLiteral("-3"), no, no},
        {"full-width plus", QStringLiteral("＋４"), QStringLiteral("+4"), no, QStringLiteral("+4")},
        {"full-width fraction", QStringLiteral("０．４３"), QStringLiteral("0.43"), no, no},
        {"full-width whole", QStringLiteral("１０"), QStringLiteral("10"), QStringLiteral("10t"), QStringLiteral("10")},
        {"full-width space before", QStringLiteral("\u3000５"), QStringLiteral("5"), no, QStringLiteral("5")},
        {"ASCII space before", QStringLiteral(" 5"), QStringLiteral("5"), no, QStringLiteral("5")},
        {"mixed widths", QStringLiteral("1２.５"), QStringLiteral("12.5"), no, no},
        {"mixed whole", QStringLiteral("1０"), QStringLiteral("10"), QStringLiteral("10t"), QStringLiteral("10")},
        {"ASCII decimal", QStringLiteral("12.5"), QStringLiteral("12.5"), no, no},
        {"letter among full-width digits", QStringLiteral("１２ａ"), no, no, no},
        {"full-width comma", QStringLiteral("１，２"), no, no, no},
        {"words", QStringLiteral("符合要求"), no, no, no},
    };
    for (const bool pasted : {false, true}) {
        for (const Kind &kind : {kReadingMain, kReadingGeneral, kCapacity, kRecord, kCount}) {
            for (const Form &form : forms) {
                const QString kindName = QString::fromUtf8(kind.name);
                // A 主控项目 reading also holds words (a norm reference): what is no number stays as
                // it came, on either road.
                const QString stored = kind.cell == kCapacity.cell ? form.capacity
                    : kind.cell == kRecord.cell                    ? form.count
                    : (kind.cell == kReadingMain.cell || kind.cell == kCount.cell) && form.reading.isNull()
                    ? form.text
                    : form.reading;
                QTest::addRow("%s, %s, %s", pasted ? "pasted" : "typed", kind.name, form.name)
                    << kindName << pasted << form.text << stored;
            }
        }
    }
}

// The form typed (then Tab) or pasted (then Tab): the cell stores the number in ASCII and the
// cursor goes on; a refused form is said, the cell keeps what it held (a typed capacity is
// emptied) and a typed one keeps the cursor, so "7" typed next lands in the same cell.
void tst_NumberEntry::fullWidthNumberIsTheNumber()
{
    QFETCH(QString, kind);
    QFETCH(bool, pasted);
    QFETCH(QString, form);
    QFETCH(QString, stored);
    const Kind *k = nullptr;
    for (const Kind *candidate : {&kReadingMain, &kReadingGeneral, &kCapacity, &kRecord, &kCount}) {
        if (kind == QString::fromUtf8(candidate->name))
            k = candidate;
    }
    QVERIFY(k);
    const bool record = k == &kRecord, capacity = k == &kCapacity;
    Table t = openLot();
    QVERIFY(t.controller);
    CellView *view = showTable(t);
    QVERIFY(view);
    const QPoint cell = k->cell;
    const QString before = t.text(cell.x(), cell.y());
    const QString nextBefore = t.text(k->next.x(), k->next.y());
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

    const bool refused = !record && stored.isNull();
    QStringList said;
    if (refused && pasted) {
        said << QStringLiteral("“%1”不能粘贴到第%2行第%3列：只能输入数字。\n没有粘贴。")
                    .arg(form.simplified())
                    .arg(cell.y())
                    .arg(cell.x());
    } else if (refused) {
        said << (capacity ? QStringLiteral("只能输入数字") : QStringLiteral("只能输入数字!"));
    }
    QCOMPARE(shown.texts, said);
    if (record) {
        QCOMPARE(t.text(cell.x(), cell.y()), entered);
        QCOMPARE(t.text(kRecordCount.x(), kRecordCount.y()), stored.isNull() ? countBefore : stored);
        QVERIFY(resultBefore != QStringLiteral("×"));
        QCOMPARE(t.text(kRecordResult.x(), kRecordResult.y()), stored.isNull() ? resultBefore : QStringLiteral("×"));
    } else if (refused) {
        QCOMPARE(t.text(cell.x(), cell.y()), capacity && !pasted ? QString() : before);
    } else {
        QCOMPARE(t.text(cell.x(), cell.y()), stored);
    }
    // Where the user looks: a typed value refused keeps the cursor; otherwise Tab went on.
    const bool stays = refused && !pasted;
    QCOMPARE(active(t), stays ? cell : k->next);
    if (stays) {
        type(view, QStringLiteral("7"));
        tab(view);
        QCOMPARE(t.text(cell.x(), cell.y()), capacity ? QStringLiteral("7t") : QStringLiteral("7"));
        QCOMPARE(active(t), k->next);
    }
    QCOMPARE(t.text(k->next.x(), k->next.y()), nextBefore);
    t.control->hide();
}

QTEST_MAIN(tst_NumberEntry)
#include "tst_numberentry.moc"
