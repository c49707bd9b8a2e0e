// Column fitting to the page width and row heights for multi-line texts, on a real control.
#include "CellControl.h"
#include "CellDocument.h"
#include "QAxWidget.h"
#include "YDKSpreadsheetFit.h"

#include <QtTest>

namespace {

// Two sheets: sheet 1 gets the given column widths (tenths of a millimetre) and three rows.
QByteArray document(const QList<int> &widths, int pictureColumn)
{
    CellWorkbook book;
    CellSheet second;
    second.resize(3, widths.size());
    for (int c = 1; c <= widths.size(); ++c)
        second.colWidths[c] = widths[c - 1];
    if (pictureColumn > 0) {
        CellPicture p;
        p.bytes = QByteArray("GIF89a");
        p.format = "gif";
        book.pictures.append(p);
        second.cell(pictureColumn, 3).picture = 0;
    }
    book.sheets.append(second);
    return CellDocument::save(book);
}

} // namespace

class tst_SpreadsheetFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CellControl::registerControl(); }
    void fitColumnsToPage_data();
    void fitColumnsToPage();
    void fitRowHeights_data();
    void fitRowHeights();
};

void tst_SpreadsheetFit::fitColumnsToPage_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<bool>("heading"); // heading column shown (106 tenths) counts in the total
    QTest::addColumn<QList<int>>("keep");
    QTest::addColumn<int>("pictureColumn");
    QTest::addColumn<QList<int>>("expected");

    // Margins 230 + 230: 1640 available.
    QTest::newRow("exactly the available width")
        << QList<int> {1000, 640} << false << QList<int>() << 0 << QList<int> {1000, 640};
    QTest::newRow("narrower stays narrower")
        << QList<int> {300, 300} << false << QList<int>() << 0 << QList<int> {300, 300};
    // ratio 1640 / 3280 = 0.5
    QTest::newRow("too wide, nothing kept")
        << QList<int> {2000, 1280} << false << QList<int>() << 0 << QList<int> {1000, 640};
    // ratio 1640 / (106 + 3280): the heading counts but is never narrowed.
    QTest::newRow("heading column counts") << QList<int> {2000, 1280} << true << QList<int>() << 0
                                           << QList<int> {int(2000 * (1640.f / 3386.f)), int(1280 * (1640.f / 3386.f))};
    // ratio (1640 - 1000) / (3000 - 1000) = 0.32
    QTest::newRow("kept column") << QList<int> {1000, 1000, 1000} << false << QList<int> {2} << 0
                                 << QList<int> {320, 1000, 320};
    QTest::newRow("picture column keeps its width")
        << QList<int> {2000, 1280} << false << QList<int>() << 2 << QList<int> {1000, 1280};
    QTest::newRow("kept columns take the whole width")
        << QList<int> {2000, 1280} << false << QList<int> {1, 2} << 0 << QList<int> {2000, 1280};
    QTest::newRow("kept columns wider than the page")
        << QList<int> {2000, 500} << false << QList<int> {1} << 0 << QList<int> {2000, 500};
}

void tst_SpreadsheetFit::fitColumnsToPage()
{
    QFETCH(QList<int>, widths);
    QFETCH(bool, heading);
    QFETCH(QList<int>, keep);
    QFETCH(int, pictureColumn);
    QFETCH(QList<int>, expected);
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    QCOMPARE(w.dynamicCall("ReadFromBuffer(QVariant)", document(widths, pictureColumn)).toInt(), 1);
    if (!heading)
        w.dynamicCall("SetColHidden(int, int)", 0, 0);
    w.dynamicCall("SetCurSheet(int)", 0);
    ::fitColumnsToPage(&w, 1, keep);
    QList<int> actual;
    for (int c = 1; c <= widths.size(); ++c)
        actual << w.dynamicCall("GetColWidth(int, int, int)", 0, c, 1).toInt();
    QCOMPARE(actual, expected);
    QCOMPARE(w.dynamicCall("GetCurSheet()").toInt(), 0);
}

void tst_SpreadsheetFit::fitRowHeights_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("three lines") << "a\r\nb\r\nc" << 3 * 16 + 10;
    QTest::newRow("lone line feeds are one line") << "a\nb\nc" << 16 + 10;
    QTest::newRow("empty text is one line") << "" << 16 + 10;
    QTest::newRow("trailing break adds an empty line") << "a\r\n" << 2 * 16 + 10;
}

void tst_SpreadsheetFit::fitRowHeights()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", document({500, 500}, 0));
    w.dynamicCall("InsertSheet(int, int)", 2, 1);
    w.dynamicCall("SetCellString(int, int, int, QString)", 2, 3, 1, text);
    w.dynamicCall("SetCellString(int, int, int, QString)", 2, 5, 2, QStringLiteral("x\r\ny"));
    ::fitRowHeights(&w, {{2, 5}, {1, 3}}, 2, 16);
    QCOMPARE(w.dynamicCall("GetRowHeight(int, int, int)", 1, 3, 1).toInt(), expected);
    QCOMPARE(w.dynamicCall("GetRowHeight(int, int, int)", 1, 5, 2).toInt(), 2 * 16 + 10);
}

QTEST_MAIN(tst_SpreadsheetFit)
#include "tst_spreadsheetfit.moc"
