// The spreadsheet control as callers reach it: every spelling of every call through
// QAxWidget::dynamicCall, properties, and the neutral answers outside a sheet.
#include "CellControl.h"
#include "CellDocument.h"
#include "QAxWidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

namespace {

// Builds a workbook whose cell texts name their own address as sheet-column-row, so a wrong cell
// shows up in the value read. The sheet number in the text counts from 0 while the label counts
// from 1: "1-2-3" is column 2, row 3 of the sheet labelled "Sheet2". Expected values throughout
// the tests are written against these three sheets of five columns and six rows.
CellWorkbook fixtureBook()
{
    CellWorkbook book;
    // Empties the list first, so the result holds exactly the three sheets appended below whatever
    // a default workbook starts with.
    book.sheets.clear();
    for (int s = 0; s < 3; ++s) {
        CellSheet sheet;
        // Rows come first here, then columns, the reverse of cell(column, row) below. Swapping
        // them would leave the filling loops out of step with the sheet size.
        sheet.resize(6, 5);
        sheet.label = QStringLiteral("Sheet%1").arg(s + 1);
        // Filling starts at 1 because row 0 and column 0 are headings. That is also why the call
        // table expects GetCols to answer 6 and GetRows 7 for this sheet.
        for (int r = 1; r <= 6; ++r) {
            for (int c = 1; c <= 5; ++c)
                sheet.cell(c, r).text = QStringLiteral("%1-%2-%3").arg(s).arg(c).arg(r);
        }
        book.sheets.append(sheet);
    }
    return book;
}

// Reaches behind the widget to the control itself, for what dynamicCall does not offer here: the
// workbook, the call log and the unknown signatures. The cast is unchecked, so use it only on a
// widget created with CellControl::ClassId.
CellControl *cellOf(QAxWidget &w)
{
    return static_cast<CellControl *>(w.controlObject());
}

} // namespace

// Qt Test runs the private slots one by one after initTestCase, feeding a slot from the one of the
// same name ending in _data where there is one. The tests share only the control registration, the
// temporary directory and the picture file; each builds its own widgets, so no document state
// passes from one to the next.
class tst_CellCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void classIdSpellings_data();
    void classIdSpellings();
    void everySignatureReachesItsOperation_data();
    void everySignatureReachesItsOperation();
    void unknownCallsAnswerInvalid();
    void propertiesAreRealAndShared();
    void outOfRangeIsHarmless_data();
    void outOfRangeIsHarmless();
    void doublesRoundForIntegers();
    void batchReadsMatchCellReads_data();
    void batchReadsMatchCellReads();
    void listFormWritesOutputs();
    void deletingHostDestroysWorkbook();
    void readFromControlTakesTheDocumentAsItStands();
    void eventsConnectBySignatureText();

private:
    // Receives the files written by the save and export rows, and is removed with its contents
    // when the test object is destroyed.
    QTemporaryDir m_dir;
    // Path of the small picture written in initTestCase. It has to be set before the data
    // functions run, because they copy it into their rows.
    QString m_picture;
};

// Registration has to come before the first widget is created, since a class id resolves only to a
// registered control. A failed check here makes Qt Test skip the remaining tests instead of
// running them without a directory or picture.
void tst_CellCalls::initTestCase()
{
    CellControl::registerControl();
    QVERIFY(m_dir.isValid());
    m_picture = m_dir.filePath(QStringLiteral("mark.png"));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(m_picture));
}

// The three accepted spellings differ only in braces and letter case and have to resolve to the
// same control. A file path and an empty string are no class ids and must leave the widget without
// a control.
void tst_CellCalls::classIdSpellings_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("created");
    QTest::newRow("bare") << "01E85C96-0576-423C-AA35-4DE078412088" << true;
    QTest::newRow("braces") << "{01E85C96-0576-423C-AA35-4DE078412088}" << true;
    QTest::newRow("lower case") << "{01e85c96-0576-423c-aa35-4de078412088}" << true;
    QTest::newRow("office file path") << "/tmp/report.doc" << false;
    QTest::newRow("empty") << "" << false;
}

// Sets each id on an empty widget and then calls it either way. Without a control the calls must
// still return, and their answers convert to 0.
void tst_CellCalls::classIdSpellings()
{
    QFETCH(QString, id);
    QFETCH(bool, created);
    QAxWidget w;
    // The expected warning has to be announced before setControl produces it. Qt Test fails the
    // row if the message never comes, so this also checks that a refused id is reported.
    if (!created)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no control registered")));
    QCOMPARE(w.setControl(id), created);
    QCOMPARE(w.isNull(), !created);
    // A fresh control: one sheet, no content, the page margins every new document starts with.
    QCOMPARE(w.dynamicCall("GetTotalSheets()").toInt(), created ? 1 : 0);
    QCOMPARE(w.dynamicCall("PrintGetMargin(int)", 1).toInt(), created ? 250 : 0);
}

// Lists the calls with the argument spelling callers use. Spacing, type names such as string,
// String, QString or GString, and even missing parentheses vary on purpose, so near-duplicate rows
// are separate cases and should not be merged.
void tst_CellCalls::everySignatureReachesItsOperation_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("listForm");
    // The type stored here also selects how the answer is compared: text, double, bool, or int for
    // the rest.
    QTest::addColumn<QVariant>("expected"); // invalid: only "answered" is checked

    const QString pic = m_picture;
    const QString out = m_dir.filePath(QStringLiteral("out"));
    // An invalid QVariant, for rows whose exact answer is not pinned down, such as best widths and
    // heights.
    const QVariant any;
    struct Row
    {
        const char *signature;
        QVariantList args;
        bool listForm;
        QVariant expected;
    };
    // Each row runs on a newly loaded fixture, so no row sees the effect of an earlier one: both
    // AddImage rows with a picture answer index 0, and UnMergeCells answers 0 because nothing is
    // merged. Some values follow from units: the first argument of GetRowHeight is 1 for pixels
    // and 0 for tenths of a millimetre, so a 20 pixel row reads 20 / 96 * 254 = 52.9, rounded to
    // 53.
    const QVector<Row> rows {
        // documents
        {"CloseFile()", {}, false, any},
        {"closeFile()", {}, false, any},
        {"closeFile", {}, false, any},
        {"ExportExcelFile(string)", {QString(out + QStringLiteral(".xls"))}, false, 1},
        {"ReadFromBuffer(QVariant)", {CellDocument::save(fixtureBook())}, false, 1},
        {"SaveFile(string, int)", {QString(out + QStringLiteral("0.cll")), 0}, false, 1},
        {"SaveFile(QString, int)", {QString(out + QStringLiteral("1.cll")), 1}, false, 1},
        // sheets
        {"CopySheet(int, int)", {2, 0}, false, 1},
        {"Deletecol(int, int, int)", {1, 1, 0}, false, 1},
        {"DeleteRow(int, int, int)", {1, 1, 0}, false, 1},
        {"DeleteSheet(int, int)", {1, 1}, false, 1},
        {"GetCols(int)", {0}, false, 6},
        {"GetCurSheet()", {}, false, 0},
        {"GetRows(int)", {0}, false, 7},
        {"GetSheetLabel(int)", {1}, false, QStringLiteral("Sheet2")},
        {"GetTotalSheets()", {}, false, 3},
        {"InsertCol2(int, int, int, int)", {2, 1, 0, 2}, false, 1},
        {"InsertRow2(int, int, int, int)", {7, 1, 0, 2}, false, 1},
        {"InsertSheet(int, int)", {3, 1}, false, 1},
        {"SetCurSheet(int)", {2}, false, 1},
        {"SetSheetLabel(int, string)", {0, QStringLiteral(" 填写说明 ")}, false, 1},
        // cells
        {"GetCellDouble(int, int, int)", {1, 1, 0}, false, 0.0},
        {"GetCellInput(int, int, int)", {1, 1, 0}, false, 0},
        {"GetCellShowHide(int, int, int)", {1, 1, 0}, false, false},
        {"GetCellString(int, int, int)", {2, 3, 1}, false, QStringLiteral("1-2-3")},
        {"GetCellString2(int, int, int)", {2, 3, 1}, false, QStringLiteral("1-2-3")},
        {"GetCellType(int, int, int)", {1, 1, 0}, false, 0},
        {"GetDroplistCellItemString(int, int, int)", {1, 1, 0}, false, QString()},
        {"IsFormulaCell(int, int, int)", {1, 1, 0}, false, 0},
        {"SetCellDouble(int, int, int, int)", {1, 1, 0, 1}, false, 1},
        {"SetCellDouble(int, int, int, double)", {1, 1, 0, 0.5}, false, 1},
        {"SetCellInput(int, int, int, int)", {1, 1, 0, 5}, false, 1},
        {"SetCellNumType(int, int, int, int)", {1, 1, 0, 7}, false, 1},
        {"SetCellShowHide(int, int, int, bool)", {1, 1, 0, true}, false, 1},
        {"SetCellString(int, int, int, QString)", {1, 1, 0, QStringLiteral("a\r\nb")}, false, 1},
        {"SetCellString(int, int, int, string)", {1, 1, 0, QStringLiteral("=1+1")}, false, 1},
        {"SetCellString(int,int,int,string)", {1, 1, 0, QStringLiteral("x")}, false, 1},
        {"SetDroplistCell(int, int, int, QString, int)", {1, 1, 0, QStringLiteral("a\nb\n"), 6}, false, 1},
        {"SetDroplistCell(int, int, int, string, int)", {1, 1, 0, QStringLiteral("a\r\nb\r\n"), 6}, false, 1},
        // formats
        {"ClearGridLine(int, int, int, int, int)", {1, 1, 2, 2, 1}, false, 1},
        {"DrawGridLine(int, int, int, int, int, int, int)", {1, 1, 2, 2, 1, 2, -1}, false, 1},
        {"DrawGridLine(int,int,int,int,int,int,int)", {1, 1, 2, 2, 5, 3, -1}, false, 1},
        {"FindColorIndex(int, int)", {14665873, 1}, false, 0},
        {"FindFontIndex(QString, int)", {QStringLiteral("宋体"), 1}, false, 16},
        {"GetCellAlign(int, int, int)", {1, 1, 0}, false, 0},
        {"GetCellFont(int, int, int)", {1, 1, 0}, false, 16},
        {"GetCellFontSize(int, int, int)", {1, 1, 0}, false, 12.0},
        {"GetCellFontStyle(int, int, int)", {1, 1, 0}, false, 0},
        {"GetCellTextStyle(int, int, int)", {1, 1, 0}, false, 0},
        {"GetColBestWidth(int)", {1}, false, any},
        {"GetColWidth(int, int, int)", {1, 1, 0}, false, 72},
        {"GetDefaultFontSize()", {}, false, 12},
        {"GetFontName(int)", {16}, false, QStringLiteral("宋体")},
        {"GetMergeRange(int, int, int&, int&, int&, int&)", {2, 2, 0, 0, 0, 0}, true, 0},
        {"GetMergeRange(int,int,int&,int&,int&,int&)", {2, 2, 0, 0, 0, 0}, true, 0},
        {"GetRowBestHeight(int)", {1}, false, any},
        {"GetRowHeight(int, int, int)", {1, 1, 0}, false, 20},
        {"GetRowHeight(int,int,int)", {0, 1, 0}, false, 53},
        {"MergeCells(int, int, int, int)", {1, 1, 2, 2}, false, 1},
        {"SetCellAlign(int, int, int, int)", {1, 1, 0, 36}, false, 1},
        {"SetCellBackColor(int, int, int, int)", {1, 1, 0, -1}, false, 1},
        {"SetCellBorder(int, int, int, int, int)", {1, 1, 0, 3, 1}, false, 1},
        {"SetCellFont(int, int, int, int)", {1, 1, 0, 16}, false, 1},
        {"SetCellFontSize(int, int, int, double)", {1, 1, 0, 10.5}, false, 1},
        {"SetCellFontStyle(int, int, int, int)", {1, 1, 0, 2}, false, 1},
        {"SetCellTextStyle(int, int, int, int)", {1, 1, 0, 2}, false, 1},
        {"SetColHidden(int, int)", {0, 0}, false, 1},
        {"SetColWidth(int, int, int, int)", {1, 80, 1, 0}, false, 1},
        {"SetColWidth(int,int,int, int)", {0, 200, 1, 0}, false, 1},
        {"SetRowHeight(int, int, int, int)", {1, 26, 1, 0}, false, 1},
        {"SetRowHeight(int,int,int, int)", {0, 60, 1, 0}, false, 1},
        {"SetRowHidden(int, int)", {0, 0}, false, 1},
        {"UnMergeCells(int, int, int, int)", {1, 1, 2, 2}, false, 0},
        // pictures
        {"AddImage(string)", {pic}, false, 0},
        {"AddImage(String)", {pic}, false, 0},
        {"AddImage(QString)", {QString()}, false, -1},
        {"DeleteFloatImage(int, QString)", {0, QStringLiteral("a")}, false, 0},
        {"GetCellImageIndex(int, int, int)", {1, 1, 0}, false, -1},
        {"GetCellImageIndex(int,int,int)", {0, 0, 0}, false, -1},
        {"GetFirstFloatImage(int)", {0}, false, QString()},
        {"GetNextFloatImage(int)", {0}, false, QString()},
        {"GetFloatImagePos(int, QString, int&, int&, int&, int&)", {0, QStringLiteral("a"), 0, 0, 0, 0}, true, 0},
        {"MoveFloatImage(int, QString, int, int, int, int)", {0, QStringLiteral("a"), 1, 1, -1, -1}, false, 0},
        {"SaveImageFile(int, string)", {0, QString(out + QStringLiteral(".bmp"))}, false, false},
        {"SetCellFloatImage(int, int, int, QString, int)", {1, 1, 0, QStringLiteral("a"), -1}, false, 0},
        {"SetCellFloatImage(int, int, int, string, int)", {1, 1, 0, QStringLiteral("a"), -1}, false, 0},
        {"SetCellImage(int, int, int, int, int, int, int)", {1, 1, 0, -1, 0, 0, 0}, false, 1},
        {"SetCellImage(int,int,int,int,int,int,int)", {1, 1, 0, -1, 1, 0, 0}, false, 1},
        {"SetFloatImageAttribute(int, QString, int, bool)", {0, QStringLiteral("a"), 4, false}, false, 0},
        {"UpdateImage(int,string)", {0, pic}, false, 0},
        // selection, cursor, editing
        {"Clear(int)", {8}, false, 1},
        {"CopyRange(int, int, int, int)", {1, 1, 2, 2}, false, 1},
        {"CutRange(int, int, int, int)", {1, 1, 2, 2}, false, 1},
        {"DiscardUndo()", {}, false, 1},
        {"EnableUndo(int)", {1}, false, 1},
        {"Find(QString, int, int, int, int)", {QStringLiteral("0-3-4"), 1, 0, 0, 0}, false, 1},
        {"GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", {1, 1, 0, 0, 0, 0, true, true}, true, 0},
        {"GetCurrentCol()", {}, false, 1},
        {"GetCurrentRow()", {}, false, 1},
        {"GetFirstSelectedCell(int&, int&)", {0, 0}, true, 0},
        {"GetNextSelectedCell(int&, int&)", {0, 0}, true, 1},
        {"GetSelectRange(int&, int&, int&, int&)", {0, 0, 0, 0}, true, 0},
        {"MoveToCell(int, int)", {2, 2}, false, 1},
        {"Paste(int, int, int, int, int)", {1, 1, 2, 1, 1}, false, 0},
        {"Redo()", {}, false, 0},
        {"Undo()", {}, false, 0},
        {"SaveEdit()", {}, false, 0},
        {"SetProtectFormula(bool)", {false}, false, 1},
        {"SetWorkbookReadonly(bool)", {true}, false, 1},
        {"StartEdit(int, int)", {1, 1}, false, 1},
        // dialogs and menus (no runner installed: cancelled)
        {"AddPopMenu(int, string, int)", {1050, QStringLiteral("前插表页"), 0}, false, 0},
        {"CellPropertyDlg()", {}, false, 1},
        {"FormulaWizard(int, int)", {1, 1}, false, 1},
        {"SortStyleSheetDlg()", {}, false, 1},
        // view and properties
        {"AllowDragdrop", {false}, false, 1},
        {"Border", {0}, false, 1},
        {"WndBkColor", {0xFFFFFF}, false, 1},
        {"WorkbookReadonly", {true}, false, 1},
        {"WorkbookReadonly", {}, false, false},
        {"LocalizeControl(int)", {2052}, false, 1},
        {"SetScreenScale(int,double)", {0, 0.8}, false, 1},
        {"SetSelectMode(int,int)", {0, 0}, false, 1},
        {"SetSelectMode(int,int,int,int)", {0, 1, QVariant(), QVariant()}, false, 1},
        {"ShowGridLine(int, int)", {0, 0}, false, 1},
        {"ShowHScroll(int, int)", {0, 0}, false, 1},
        {"ShowVScroll(int, int)", {0, 0}, false, 1},
        {"ShowPageBreak(int)", {0}, false, 1},
        {"ShowSheetLabel(int, int)", {0, 0}, false, 1},
        // print settings
        {"GetMergeRangePrintAttr(int)", {0}, false, 0},
        {"SetMergeRangePrintAttr(int,int)", {0, 0}, false, 1},
        {"SetMergeRangePrintAttr(int, int)", {0, 1}, false, 1},
        {"GetPrinter()", {}, false, QString()},
        {"GetPrintLabel()", {}, false, 0},
        {"PrintLabel(int, int)", {1, 1}, false, 1},
        {"PrintAdjustPageLen(int)", {1}, false, 1},
        {"PrintGetAdjustPageLen(int)", {0}, false, 0},
        {"PrintGetFooter()", {}, false, QStringLiteral("||")},
        {"PrintGetHeader()", {}, false, QStringLiteral("||")},
        {"PrintGetHAlign(int)", {0}, false, 0},
        {"PrintGetVAlign(int)", {0}, false, 0},
        {"PrintGetMargin(int)", {0}, false, 230},
        {"PrintGetOrient()", {}, false, 0},
        {"PrintGetPageBreak(int)", {0}, false, 0},
        {"PrintPageBreak(int)", {1}, false, 1},
        {"PrintGetPrintArea(int,int)", {2, 0}, false, 0},
        {"PrintRange(int, int,int,int)", {1, 1, 3, 3}, false, 1},
        {"PrintGetScale()", {}, false, 1.0},
        {"PrintSetScale(double)", {0.9}, false, 1},
        {"PrintPara(int, int, int, int)", {0, 1, 0, 0}, false, 1},
        {"PrintPara1(int, int)", {1, 0}, false, 1},
        {"PrintSetAlign(int,int)", {1, 0}, false, 1},
        {"PrintSetAlign()", {1, 1}, false, 1},
        {"PrintSetFoot(string, string,string)", {QStringLiteral("&P"), QString(), QStringLiteral("&S")}, false, 1},
        {"PrintSetHead(string, string, string)", {QString(), QStringLiteral("&N"), QString()}, false, 1},
        {"PrintSetMargin(int,int,int,int)", {150, 200, 150, 100}, false, 1},
        {"PrintSetMargin(int, int, int, int)", {150, 200, 150, 100}, false, 1},
        {"PrintSetOrient(int)", {1}, false, 1},
        {"PrintSetPrintCopies(int)", {2}, false, 1},
        {"SetCellPrintHide(int,int,int,int)", {1, 1, 0, 1}, false, 1},
        {"SetPrinter(GString)", {QString()}, false, 1},
        // print jobs (sheet 9 does not exist: nothing is printed)
        {"PrintGetPages(int)", {0}, false, 1},
        {"PrintSheet(int, int)", {0, 9}, false, 0},
        {"ExportPdfFile(string,int,int,int)", {QString(out + QStringLiteral(".pdf")), 0, 0, 3}, false, 1},
    };
    // The signature doubles as the row name, so a failure names the exact spelling. It is wrapped
    // in QByteArray because streaming a plain C string into a row would store a QString and not
    // match the column type.
    for (const Row &r : rows)
        QTest::newRow(r.signature) << QByteArray(r.signature) << r.args << r.listForm << r.expected;
}

// Makes one call per row and requires that it was recognised, logged exactly once and answered
// with a valid value. The value itself is compared only when the row gives one.
void tst_CellCalls::everySignatureReachesItsOperation()
{
    QFETCH(QByteArray, signature);
    QFETCH(QVariantList, args);
    QFETCH(bool, listForm);
    QFETCH(QVariant, expected);

    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    CellControl *cell = cellOf(w);
    // Loading comes before the log is switched on, so the log holds nothing but the call under
    // test and its size can be compared with 1.
    QCOMPARE(w.dynamicCall("ReadFromBuffer(QVariant)", CellDocument::save(fixtureBook())).toInt(), 1);
    cell->setCallLogEnabled(true);
    // Copies go to the clipboard every control shares: each row starts with nothing to paste.
    QGuiApplication::clipboard()->clear();
    QVariant result;
    // Rows with output parameters go through the overload taking a list, which can write results
    // back into it. The others pass separate values, as most callers do.
    if (listForm) {
        result = w.dynamicCall(signature.constData(), args);
    } else {
        // Positional calls carry at most eight values, so a row that is not in list form must not
        // have more. Unused places stay invalid, which makes a trailing invalid QVariant in a row,
        // as with SetSelectMode, look the same as an argument left out.
        QVariant v[8];
        for (int i = 0; i < args.size(); ++i)
            v[i] = args[i];
        result = w.dynamicCall(signature.constData(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    // Checked first, so that a misspelt or unmatched signature is printed by name and not reported
    // as a wrong value.
    QVERIFY2(cell->unknownSignatures().isEmpty(), qPrintable(cell->unknownSignatures().join(QLatin1Char(' '))));
    // Operations with nothing to report, such as CloseFile, also have to answer something valid.
    // This check matters for rows expecting 0 or an empty text too, because an invalid answer
    // would convert to exactly those.
    QVERIFY(result.isValid());
    QCOMPARE(cell->callLog().size(), 1);
    if (expected.isValid()) {
        // Both sides are converted to the type of the expected value, so an operation may answer
        // in a different numeric type than the row was written with.
        if (expected.userType() == QMetaType::QString)
            QCOMPARE(result.toString(), expected.toString());
        else if (expected.userType() == QMetaType::Double)
            QCOMPARE(result.toDouble(), expected.toDouble());
        else if (expected.userType() == QMetaType::Bool)
            QCOMPARE(result.toBool(), expected.toBool());
        else
            QCOMPARE(result.toInt(), expected.toInt());
    }
}

// Unknown calls must return an invalid value, log a warning and be remembered with the caller's
// spelling, in call order.
void tst_CellCalls::unknownCallsAnswerInvalid()
{
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    // Each ignoreMessage covers one message, hence one line for each of the two failing calls
    // below.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown spreadsheet call")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown spreadsheet call")));
    // A wrong argument count is as unknown as a wrong name.
    QVERIFY(!w.dynamicCall("GetCellString(int, int)", 1, 1).isValid());
    QVERIFY(!w.dynamicCall("NoSuchCall()").isValid());
    QCOMPARE(cellOf(w)->unknownSignatures(),
        QStringList({QStringLiteral("GetCellString(int, int)"), QStringLiteral("NoSuchCall()")}));
}

// Writes each setting through one route and reads it through the other, so the Qt property and the
// call have to share one value. A bare property name reads when called without a value and writes
// when given one.
void tst_CellCalls::propertiesAreRealAndShared()
{
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    // setProperty returns true only for a property declared in the meta-object, so the check would
    // fail if the name merely created a dynamic property.
    QVERIFY(w.setProperty("WorkbookReadonly", true));
    QCOMPARE(w.dynamicCall("WorkbookReadonly").toBool(), true);
    w.dynamicCall("SetWorkbookReadonly(bool)", false);
    QCOMPARE(w.property("WorkbookReadonly").toBool(), false);
    QVERIFY(w.setProperty("Border", 0));
    QCOMPARE(w.dynamicCall("Border").toInt(), 0);
    w.dynamicCall("WndBkColor", 0x123456);
    QCOMPARE(w.property("WndBkColor").toInt(), 0x123456);
    QVERIFY(w.setProperty("AllowDragdrop", false));
    QCOMPARE(w.property("AllowDragdrop").toBool(), false);
    // None of them is a dynamic property: they live in the meta-object.
    QVERIFY(w.dynamicPropertyNames().isEmpty());
    // API calls ignore the read-only flag.
    w.setProperty("WorkbookReadonly", true);
    w.dynamicCall("InsertSheet(int, int)", 0, 1);
    w.dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 0, QStringLiteral("kept"));
    QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 1, 1, 0).toString(), QStringLiteral("kept"));
}

// The edge rows are tied to the fixture: columns 1 to 5, rows 1 to 6 and sheets 0 to 2 exist, so
// 6, 7 and 3 are the first values past the end. Row 0 and column 0 exist as headings but hold no
// cell content. Resizing the fixture means adjusting these rows.
void tst_CellCalls::outOfRangeIsHarmless_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("sheet");
    QTest::newRow("negative everything") << -1 << -1 << -1;
    QTest::newRow("far beyond") << 9999 << 9999 << 9999;
    QTest::newRow("column one past the last") << 6 << 1 << 0;
    QTest::newRow("row one past the last") << 1 << 7 << 0;
    QTest::newRow("heading row") << 1 << 0 << 0;
    QTest::newRow("heading column") << 0 << 1 << 0;
    QTest::newRow("sheet one past the last") << 1 << 1 << 3;
}

// Every operation, called with the address under test in its cell/sheet positions and a large
// value elsewhere, answers a defined value and leaves the document as it was.
void tst_CellCalls::outOfRangeIsHarmless()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, sheet);
    // Calls that change the document whatever the address (settings, palette, fonts, the
    // selection-based editing commands) or write files.
    static const QSet<QByteArray> notAddressed {
        "FindColorIndex",
        "FindFontIndex",
        "SaveFile",
        "ExportExcelFile",
        "ExportPdfFile",
        "Clear",
        "SetWorkbookReadonly",
        "WorkbookReadonly",
        "SetProtectFormula",
        "PrintSetMargin",
        "PrintSetOrient",
        "PrintSetScale",
        "PrintRange",
        "PrintLabel",
        "PrintSetHead",
        "PrintSetFoot",
        "PrintSetAlign",
        "PrintPageBreak",
        "PrintAdjustPageLen",
        "SetMergeRangePrintAttr",
        "PrintPara",
        "PrintPara1",
        "SetPrinter",
        "SaveImageFile",
    };
    // Calls whose first three values are (column, row, sheet).
    auto cellAddressed = [](const QByteArray &name) {
        // The name prefix decides for most operations, and the drop-list and formula calls are
        // added by name because they lack it. GetCellRect has the prefix but takes no sheet: its
        // third value is already an output.
        return (name.startsWith("GetCell") || name.startsWith("SetCell") || name == "IsFormulaCell"
                   || name == "GetDroplistCellItemString" || name == "SetDroplistCell")
            && name != "GetCellRect";
    };
    // Runs over the control's own table of operations, so a newly added one is covered without
    // touching this test.
    for (const CellControl::OperationKey &op : CellControl::operationKeys()) {
        if (notAddressed.contains(op.name))
            continue;
        // A new control for each operation keeps one call from changing the document that the next
        // is judged by.
        QAxWidget w(QString::fromLatin1(CellControl::ClassId));
        QCOMPARE(w.dynamicCall("ReadFromBuffer(QVariant)", CellDocument::save(fixtureBook())).toInt(), 1);
        // The saved form stands for the whole document, so one byte comparison after the call
        // catches a change anywhere in it.
        const QByteArray before = CellDocument::save(cellOf(w)->workbook());
        QVariantList args;
        // Cell operations get column, row, sheet and then 1s: for "column one past the last",
        // SetCellInput receives 6, 1, 0, 1. Others get 9999 throughout, except that a sheet other
        // than 0 goes first: with sheet 3, DeleteRow receives 3, 9999, 9999. Sheet 0 is held back
        // because it exists, and a call such as SetSheetLabel could rightly change it.
        for (int i = 0; i < op.count; ++i) {
            int v = 9999;
            if (cellAddressed(op.name))
                v = i == 0 ? col : i == 1 ? row : i == 2 ? sheet : 1;
            else if (i == 0 && sheet != 0)
                v = sheet;
            args.append(v);
        }
        // Empty parentheses: the values passed decide the argument count.
        const QByteArray signature = op.name + "()";
        const QVariant result = w.dynamicCall(signature.constData(), args);
        QVERIFY2(result.isValid(), op.name.constData());
        QVERIFY2(CellDocument::save(cellOf(w)->workbook()) == before, op.name.constData());
        // Reads outside the sheet must also answer neutrally, not just validly.
        if (cellAddressed(op.name) && op.name.startsWith("Get")) {
            // Picture reads use -1 for none, because 0 is the index of the first picture added.
            const bool picture = op.name == "GetCellImageIndex" || op.name == "GetCellImageStyle";
            const bool neutral
                = picture ? result.toInt() == -1 : (result.toString().isEmpty() || result.toDouble() == 0);
            QVERIFY2(neutral, op.name.constData());
        }
    }
}

// Arguments given as double or float have to be rounded to the nearest whole number where an
// operation takes integers. Here 2.6, 1.4 and 0.0 become column 3, row 1 and sheet 0, and a width
// of 80.4 is stored as 80.
void tst_CellCalls::doublesRoundForIntegers()
{
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", CellDocument::save(fixtureBook()));
    // Single-precision products arrive unrounded; 2.6 is column 3, not 2.
    QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 2.6, 1.4, 0.0).toString(), QStringLiteral("0-3-1"));
    QCOMPARE(w.dynamicCall("SetColWidth(int, int, int, int)", 1, 80.4f, 1, 0).toInt(), 1);
    QCOMPARE(w.dynamicCall("GetColWidth(int, int, int)", 1, 1, 0).toInt(), 80);
}

// The expected count is columns times rows, whether or not the cells exist: 0 to 6 by 5 to 7 is 7
// * 3 = 21, and a missing sheet still yields 2 * 2 = 4 neutral values. Reversed ranges and those
// too large to answer give an empty list.
void tst_CellCalls::batchReadsMatchCellReads_data()
{
    QTest::addColumn<QVector<int>>("range"); // col1, row1, col2, row2, sheet
    QTest::addColumn<int>("cells"); // how many values each batch read answers
    QTest::newRow("whole sheet") << QVector<int> {1, 1, 5, 6, 0} << 30;
    QTest::newRow("one cell") << QVector<int> {2, 3, 2, 3, 1} << 1;
    QTest::newRow("over the edges") << QVector<int> {0, 5, 6, 7, 0} << 21;
    QTest::newRow("no such sheet") << QVector<int> {1, 1, 2, 2, 3} << 4;
    QTest::newRow("reversed") << QVector<int> {3, 1, 1, 2, 0} << 0;
    // 16384 columns by 1048576 rows is 2^34 cells, more than an int can count.
    QTest::newRow("too large") << QVector<int> {1, 1, 1 << 14, 1 << 20, 0} << 0;
    // From -2 to INT_MAX there are 2147483650 columns, three more than an int holds, so the width
    // alone overflows when computed as int.
    QTest::newRow("wider than an int counts") << QVector<int> {-2, 1, INT_MAX, 1, 0} << 0;
    // Only four cells, but an int column counter would overflow when stepping past the last one.
    QTest::newRow("at the largest column") << QVector<int> {INT_MAX - 1, 1, INT_MAX, 2, 0} << 4;
}

// The batch reads answer, row by row, what the per-cell reads answer for the same cells,
// including the neutral values outside a sheet and formula results made stale by a write.
void tst_CellCalls::batchReadsMatchCellReads()
{
    QFETCH(QVector<int>, range);
    QFETCH(int, cells);
    // Plants one cell of each special kind in the fixture: a formula, a check cell and repeated
    // returns on sheet 0, and mixed line ends on sheet 1 at the address the "one cell" row reads.
    CellWorkbook book = fixtureBook();
    book.sheets[0].cell(2, 2).formula = QStringLiteral("=A1*2");
    book.sheets[0].cell(3, 3).type = 4;
    book.sheets[0].cell(4, 2).text = QStringLiteral("a\r\r\rb");
    book.sheets[1].cell(2, 3).text = QStringLiteral("\r\n\r");
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    // The workbook is handed over directly, because the cell type and formula were set on the
    // model and not through calls.
    cellOf(w)->setWorkbook(book);
    // The new picture must get index 0, since the next call places it by that index in column 4,
    // row 5. Both the whole sheet and the range over the edges include that cell.
    QCOMPARE(w.dynamicCall("AddImage(string)", m_picture).toInt(), 0);
    w.dynamicCall("SetCellImage(int, int, int, int, int, int, int)", 4, 5, 0, 0, 0, 0, 0);
    // Written last, so that the formula in B2 depends on a value changed after loading. The batch
    // read that follows is then the first to need the new result; reading single cells before it
    // could hide a batch read that returns the old one.
    w.dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 0, QStringLiteral("5"));

    const int c1 = range[0], r1 = range[1], c2 = range[2], r2 = range[3], sheet = range[4];
    const QStringList texts
        = w.dynamicCall("GetCellStrings(int, int, int, int, int)", c1, r1, c2, r2, sheet).toStringList();
    const QVector<int> types
        = w.dynamicCall("GetCellTypes(int, int, int, int, int)", c1, r1, c2, r2, sheet).value<QVector<int>>();
    // The list form answers the same.
    QVariantList args {c1, r1, c2, r2, sheet};
    const QVector<int> pictures
        = w.dynamicCall("GetCellImageIndexes(int, int, int, int, int)", args).value<QVector<int>>();
    const QVector<int> states
        = w.dynamicCall("GetCellTextStates(int, int, int, int, int)", c1, r1, c2, r2, sheet).value<QVector<int>>();
    // Sizes are compared before any element is touched, since the loop below indexes all four
    // lists with the same counter.
    QCOMPARE(texts.size(), cells);
    QCOMPARE(types.size(), cells);
    QCOMPARE(pictures.size(), cells);
    QCOMPARE(states.size(), cells);
    int k = 0;
    // The counters are 64-bit so that stepping past INT_MAX ends the loop instead of overflowing.
    // The check on cells keeps the refused ranges out, where the lists are empty and the loop
    // could run over billions of cells.
    for (qint64 r = r1; cells > 0 && r <= r2; ++r) {
        for (qint64 c = c1; c <= c2; ++c, ++k) {
            const int col = int(c), row = int(r);
            QCOMPARE(texts[k], w.dynamicCall("GetCellString(int, int, int)", col, row, sheet).toString());
            QCOMPARE(types[k], w.dynamicCall("GetCellType(int, int, int)", col, row, sheet).toInt());
            QCOMPARE(pictures[k], w.dynamicCall("GetCellImageIndex(int, int, int)", col, row, sheet).toInt());
            // Text (1), doubled return (2), check cell (4), picture (8).
            const QString text = texts[k];
            // Rebuilds the state bits from the other three reads, using the text as it was
            // returned. The picture cell gives 1 + 8 = 9 and the check cell 1 + 4 = 5.
            const int state = (text.isEmpty() ? 0 : 1) | (text.contains(QLatin1String("\r\r")) ? 2 : 0)
                | (types[k] == 4 ? 4 : 0) | (pictures[k] >= 0 ? 8 : 0);
            QCOMPARE(states[k], state);
        }
    }
    // Applies only where the range covers B2 of sheet 0. For the whole sheet the index is (2 - 1)
    // * 5 + (2 - 1) = 6, and the formula must read 5 * 2 = 10, not the text stored when the
    // workbook was loaded.
    if (cells > 0 && sheet == 0 && c1 <= 2 && r1 <= 2 && c2 >= 2 && r2 >= 2)
        QCOMPARE(texts[(2 - r1) * (c2 - c1 + 1) + (2 - c1)], QStringLiteral("10"));
}

// Output parameters come back in the caller's list at their own positions, while the input values
// before them stay as they were.
void tst_CellCalls::listFormWritesOutputs()
{
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    w.dynamicCall("ReadFromBuffer(QVariant)", CellDocument::save(fixtureBook()));
    w.dynamicCall("MergeCells(int, int, int, int)", 2, 2, 3, 4);
    // Column 3, row 3 is inside the merged block but not its corner, so the answer has to be
    // looked up: columns 2 to 3, rows 2 to 4.
    QVariantList merge {3, 3, 0, 0, 0, 0};
    QCOMPARE(w.dynamicCall("GetMergeRange(int, int, int&, int&, int&, int&)", merge).toInt(), 1);
    QCOMPARE(merge, QVariantList({3, 3, 2, 2, 3, 4}));
    // Outputs may start out invalid and are still filled. A cell that is not merged answers 0 and
    // reports itself as a range of one cell.
    QVariantList plain {5, 6, QVariant(), QVariant(), QVariant(), QVariant()};
    QCOMPARE(w.dynamicCall("GetMergeRange(int,int,int&,int&,int&,int&)", plain).toInt(), 0);
    QCOMPARE(plain, QVariantList({5, 6, 5, 6, 5, 6}));
    // The geometry of units: 0 tenths of a millimetre and 1 pixels at 96 DPI agree.
    w.dynamicCall("SetColWidth(int, int, int, int)", 0, 254, 2, 0);
    QCOMPARE(w.dynamicCall("GetColWidth(int, int, int)", 1, 2, 0).toInt(), 96);
    QVariantList rect {2, 2, 0, 0, 0, 0, true, true};
    QCOMPARE(w.dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", rect).toInt(), 0);
    // Heading column 40 px, column 1 72 px; the merged block spans columns 2-3 and rows 2-4.
    QCOMPARE(rect.mid(2, 4), QVariantList({40 + 72, 20 + 20, 40 + 72 + 96 + 72, 20 + 20 + 3 * 20}));
}

// The spy is an object of its own, so its count can still be read after the widget is gone. The
// QPointer converts to the plain pointer for delete and becomes null by itself.
void tst_CellCalls::deletingHostDestroysWorkbook()
{
    QPointer<QAxWidget> w = new QAxWidget(QString::fromLatin1(CellControl::ClassId));
    QSignalSpy spy(w.data(), &QObject::destroyed);
    delete w;
    QCOMPARE(spy.count(), 1);
}

// Supplies slots with the argument lists that the signals need. The bodies stay empty because only
// the connecting is tested and nothing is emitted.
class Receiver : public QObject
{
    Q_OBJECT
public slots:
    void editFinish(QString &, int &) { }
    void allowInputFormula(int, int, int &) { }
    void twoInts(int, int) { }
    void threeInts(int, int, int) { }
    void fourInts(int, int, int, int) { }
    void generic(const QString &, int, void *) { }
};

// Callers connect with SIGNAL() strings spelled as in their code.
void tst_CellCalls::eventsConnectBySignatureText()
{
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    Receiver r;
    // String-based connections are matched at run time, so a renamed signal or changed argument
    // type would still compile and show up only as a false result here. The sender is the widget,
    // so the signals must be reachable through its meta-object, including the references that let
    // a receiver answer back.
    QVERIFY(connect(&w, SIGNAL(EditFinish(QString &, int &)), &r, SLOT(editFinish(QString &, int &))));
    QVERIFY(connect(&w, SIGNAL(AllowInputFormula(int, int, int &)), &r, SLOT(allowInputFormula(int, int, int &))));
    QVERIFY(connect(&w, SIGNAL(CheckCellChanged(int, int)), &r, SLOT(twoInts(int, int))));
    QVERIFY(connect(&w, SIGNAL(MouseDClick(int, int)), &r, SLOT(twoInts(int, int))));
    QVERIFY(connect(&w, SIGNAL(MouseLClick(int, int, int)), &r, SLOT(threeInts(int, int, int))));
    QVERIFY(connect(&w, SIGNAL(SelChanged(int, int, int, int)), &r, SLOT(fourInts(int, int, int, int))));
    QVERIFY(connect(&w, SIGNAL(MenuStart(int, int, int)), &r, SLOT(threeInts(int, int, int))));
    QVERIFY(connect(&w, SIGNAL(MenuCommand(int, int, int)), &r, SLOT(threeInts(int, int, int))));
    QVERIFY(connect(&w, SIGNAL(signal(const QString &, int, void *)), &r, SLOT(generic(const QString &, int, void *))));
}

// Copies a live document from one control to another and checks three things: the copy equals the
// source including unsaved edits, later changes stay apart, and a refused source leaves the target
// untouched.
void tst_CellCalls::readFromControlTakesTheDocumentAsItStands()
{
    QAxWidget shown(QString::fromLatin1(CellControl::ClassId));
    QCOMPARE(shown.dynamicCall("ReadFromBuffer(QVariant)", CellDocument::save(fixtureBook())).toInt(), 1);
    // An edit never saved goes along.
    shown.dynamicCall("SetCellString(int, int, int, QString)", 2, 3, 0, QStringLiteral("未保存"));
    QAxWidget copy(QString::fromLatin1(CellControl::ClassId));
    QCOMPARE(copy.dynamicCall("ReadFromControl(QObject*)", QVariant::fromValue<QObject *>(&shown)).toInt(), 1);
    QCOMPARE(CellDocument::save(cellOf(copy)->workbook()), CellDocument::save(cellOf(shown)->workbook()));
    QCOMPARE(copy.dynamicCall("GetCellString(int, int, int)", 2, 3, 0).toString(), QStringLiteral("未保存"));
    // The copy is its own: changing it leaves the shown control alone.
    copy.dynamicCall("SetCellString(int, int, int, QString)", 2, 3, 0, QStringLiteral("改"));
    QCOMPARE(shown.dynamicCall("GetCellString(int, int, int)", 2, 3, 0).toString(), QStringLiteral("未保存"));

    // Anything but another spreadsheet control is refused, and the document stays.
    const QByteArray before = CellDocument::save(cellOf(copy)->workbook());
    QObject other;
    // Covers a plain object, the control's own widget, a null pointer and a value that is no
    // object at all. Each must answer -1, and the document is compared after all four.
    for (const QVariant &from : {QVariant::fromValue<QObject *>(&other), QVariant::fromValue<QObject *>(&copy),
             QVariant::fromValue<QObject *>(nullptr), QVariant(7)})
        QCOMPARE(copy.dynamicCall("ReadFromControl(QObject*)", from).toInt(), -1);
    QCOMPARE(CellDocument::save(cellOf(copy)->workbook()), before);
}

// Supplies main with the application object that widgets and the clipboard need. The moc output is
// included after it because the Q_OBJECT classes are declared in a source file and not in a
// header.
QTEST_MAIN(tst_CellCalls)
#include "tst_cellcalls.moc"
