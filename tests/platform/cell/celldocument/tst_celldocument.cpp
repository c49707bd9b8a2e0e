// The spreadsheet document bytes: everything a workbook holds survives save and load, the same
// workbook always gives the same bytes, and bytes that are not a whole document are refused
// without touching the workbook already loaded.
#include "CellControl.h"
#include "CellDocument.h"
#include "CellDocumentBuilder.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>
#include <zlib.h>

namespace {

// The control without a host window: the document needs no widget, so this test runs without
// a GUI application. Calls take the same path as QAxWidget::dynamicCall.
class Control
{
public:
    QVariant dynamicCall(const char *signature, const QVariant &a1 = QVariant(), const QVariant &a2 = QVariant(),
        const QVariant &a3 = QVariant(), const QVariant &a4 = QVariant(), const QVariant &a5 = QVariant(),
        const QVariant &a6 = QVariant(), const QVariant &a7 = QVariant())
    {
        QVariantList args {a1, a2, a3, a4, a5, a6, a7};
        while (!args.isEmpty() && !args.constLast().isValid())
            args.removeLast();
        return cell.invoke(signature, args);
    }
    QVariant dynamicCall(const char *signature, QVariantList &args) { return cell.invoke(signature, args); }

    CellControl cell {nullptr};
};

} // namespace

class tst_CellDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTripKeepsEverything();
    void builtDocumentsRead();
    void unusedPicturesAreLeftOut();
    void manyRepeatedTextsRoundTrip();
    void shortTextsKeptApart();
    void consecutiveLoadsKeepTheirOwnTexts();
    void loadedTextsCountTheirHolders();
    void blankRowsStayWithoutCells();
    void edgesRoundTrip();
    void badBuffersKeepThePreviousWorkbook_data();
    void badBuffersKeepThePreviousWorkbook();
    void mergedBlocksMayNotOverlap_data();
    void mergedBlocksMayNotOverlap();
    void failedSaveAnswersZero();
    void saveToBufferIsTheSavedFile();
    void loadResetsInstanceState();

private:
    // A workbook with every saved property set away from its default.
    void buildFull(Control &w);
    QByteArray saveThrough(Control &w, const QString &name);

    QTemporaryDir m_dir;
    QString m_png, m_gif;
};

void tst_CellDocument::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_png = m_dir.filePath(QStringLiteral("a.png"));
    m_gif = m_dir.filePath(QStringLiteral("b.bmp"));
    QImage a(7, 5, QImage::Format_RGB32);
    a.fill(Qt::blue);
    QVERIFY(a.save(m_png));
    QImage b(3, 9, QImage::Format_RGB32);
    b.fill(Qt::green);
    QVERIFY(b.save(m_gif));
}

QByteArray tst_CellDocument::saveThrough(Control &w, const QString &name)
{
    const QString path = m_dir.filePath(name);
    if (w.dynamicCall("SaveFile(string, int)", path, 1).toInt() < 1)
        return QByteArray();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void tst_CellDocument::buildFull(Control &w)
{
    w.dynamicCall("InsertSheet(int, int)", 1, 2);
    w.dynamicCall("InsertRow2(int, int, int, int)", 1, 6, 0, 0);
    w.dynamicCall("InsertCol2(int, int, int, int)", 1, 6, 0, 0);
    w.dynamicCall("SetSheetLabel(int, string)", 1, QStringLiteral(" 填表说明 "));
    w.dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 0, QStringLiteral("two\r\nlines\rand=1"));
    w.dynamicCall("SetCellDouble(int, int, int, double)", 2, 1, 0, 0.1);
    w.dynamicCall("SetCellInput(int, int, int, int)", 1, 2, 0, 5);
    w.dynamicCall("SetCellNumType(int, int, int, int)", 2, 2, 0, 7);
    w.dynamicCall("SetCellTextStyle(int, int, int, int)", 3, 2, 0, 2);
    const int font = w.dynamicCall("FindFontIndex(QString, int)", QStringLiteral("Noto Sans"), 1).toInt();
    w.dynamicCall("SetCellFont(int, int, int, int)", 4, 2, 0, font);
    w.dynamicCall("SetCellFontSize(int, int, int, double)", 1, 3, 0, 5.8);
    w.dynamicCall("SetCellFontStyle(int, int, int, int)", 2, 3, 0, 2 | 4 | 8 | 64);
    w.dynamicCall("SetCellAlign(int, int, int, int)", 3, 3, 0, 4 | 32);
    const int red = w.dynamicCall("FindColorIndex(int, int)", 255, 1).toInt();
    const int blue = w.dynamicCall("FindColorIndex(int, int)", 14665873, 1).toInt();
    w.dynamicCall("SetCellBackColor(int, int, int, int)", 4, 3, 0, blue);
    w.dynamicCall("SetDroplistCell(int, int, int, QString, int)", 1, 4, 0, QStringLiteral("是\n否\n"), 6);
    const int a = w.dynamicCall("AddImage(string)", m_png).toInt();
    const int b = w.dynamicCall("AddImage(string)", m_gif).toInt();
    w.dynamicCall("SetCellImage(int, int, int, int, int, int, int)", 2, 4, 0, a, 3, 2, 1);
    w.dynamicCall("SetCellShowHide(int, int, int, bool)", 3, 4, 0, true);
    w.dynamicCall("SetCellPrintHide(int,int,int,int)", 4, 4, 0, 1);
    w.dynamicCall("DrawGridLine(int, int, int, int, int, int, int)", 1, 1, 3, 3, 1, 2, -1);
    w.dynamicCall("DrawGridLine(int, int, int, int, int, int, int)", 1, 5, 4, 6, 5, 7, red);
    w.dynamicCall("MergeCells(int, int, int, int)", 1, 5, 2, 6);
    w.dynamicCall("SetColWidth(int, int, int, int)", 0, 333, 2, 0);
    w.dynamicCall("SetRowHeight(int, int, int, int)", 1, 37, 3, 0);
    w.dynamicCall("SetRowHidden(int, int)", 6, 0);
    w.dynamicCall("SetColHidden(int, int)", 4, 0);
    w.dynamicCall("ShowGridLine(int, int)", 0, 0);
    w.dynamicCall("SetSelectMode(int,int)", 2, 0);
    w.dynamicCall("SetCellFloatImage(int, int, int, QString, int)", 2, 2, 1, QStringLiteral("stamp"), b);
    w.dynamicCall("SetCellFloatImage(int, int, int, QString, int)", 1, 1, 1, QStringLiteral("a"), a);
    w.dynamicCall("MoveFloatImage(int, QString, int, int, int, int)", 1, QStringLiteral("a"), 150, 41, 30, -1);
    w.dynamicCall("SetFloatImageAttribute(int, QString, int, bool)", 1, QStringLiteral("stamp"), 4, false);
    w.dynamicCall("SetWorkbookReadonly(bool)", true);
    w.dynamicCall("SetProtectFormula(bool)", true);
    w.dynamicCall("PrintSetMargin(int,int,int,int)", 150, 200, 150, 100);
    w.dynamicCall("PrintSetOrient(int)", 1);
    w.dynamicCall("PrintSetScale(double)", 0.83);
    w.dynamicCall("PrintRange(int, int,int,int)", 1, 2, 3, 4);
    w.dynamicCall("PrintLabel(int, int)", 0, 1);
    w.dynamicCall("PrintSetHead(string, string, string)", QStringLiteral("l"), QStringLiteral("第&P页"), QString());
    w.dynamicCall("PrintSetFoot(string, string,string)", QString(), QStringLiteral("a\r\nb"), QStringLiteral("&D"));
    w.dynamicCall("PrintSetAlign()", 1, 1);
    w.dynamicCall("PrintPageBreak(int)", 3);
    w.dynamicCall("PrintAdjustPageLen(int)", 4);
    w.dynamicCall("SetMergeRangePrintAttr(int,int)", 0, 5);
    w.dynamicCall("PrintPara(int, int, int, int)", 0, 1, 7, 8);
    w.dynamicCall("PrintPara1(int, int)", 1, 0);
    w.dynamicCall("SetPrinter(GString)", QStringLiteral("Office printer"));
}

void tst_CellDocument::roundTripKeepsEverything()
{
    Control w;
    buildFull(w);
    auto *cell = &w.cell;
    // What no API call creates: check cells and formulas come from fixtures.
    CellWorkbook book = cell->workbook();
    book.sheets[0].cell(5, 1).type = 4;
    book.sheets[0].cell(6, 1).formula = QStringLiteral("=SUM(B1:B1)*10");
    book.defaultFontSize = 11;
    cell->setWorkbook(book);
    const QByteArray first = saveThrough(w, QStringLiteral("first.cll"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 6, 1, 0).toString(), QStringLiteral("1"));
    const CellWorkbook saved = cell->workbook();

    Control again;
    QCOMPARE(again.dynamicCall("ReadFromBuffer(QVariant)", first).toInt(), 1);
    auto *reloaded = &again.cell;
    QCOMPARE(CellDocumentBuilder::firstDifference(reloaded->workbook(), saved), QString());
    QVERIFY(reloaded->workbook() == saved);
    QCOMPARE(saveThrough(again, QStringLiteral("second.cll")), first);
    // Spot checks through the calls themselves.
    QCOMPARE(
        again.dynamicCall("GetCellString(int, int, int)", 1, 1, 0).toString(), QStringLiteral("two\r\nlines\rand=1"));
    QCOMPARE(again.dynamicCall("GetCellFontSize(int, int, int)", 1, 3, 0).toDouble(), 5.8);
    QCOMPARE(again.dynamicCall("GetSheetLabel(int)", 1).toString(), QStringLiteral(" 填表说明 "));
    QCOMPARE(again.dynamicCall("PrintGetFooter()").toString(), QStringLiteral("|a\r\nb|&D"));
    QCOMPARE(again.dynamicCall("GetPrintLabel()").toInt(), 2);
    QCOMPARE(again.dynamicCall("WorkbookReadonly").toBool(), true);
    QVariantList pos {1, QStringLiteral("a"), 0, 0, 0, 0};
    QCOMPARE(again.dynamicCall("GetFloatImagePos(int, QString, int&, int&, int&, int&)", pos).toInt(), 1);
    QCOMPARE(pos.mid(2), QVariantList({150, 41, 30, 5}));
}

void tst_CellDocument::builtDocumentsRead()
{
    CellDocumentBuilder b;
    b.sheet(0, 4, 3, QStringLiteral("记录")).sheet(1, 2, 2);
    b.text(1, 1, 0, QStringLiteral("项目")).number(2, 1, 0, 3).formula(3, 1, 0, QStringLiteral("=B1*2"));
    b.checkCell(1, 2, 0, 1).input(2, 2, 0, 5).dropList(3, 2, 0, QStringLiteral("合格\n不合格\n"));
    b.merge(0, 1, 3, 3, 4);
    QFile png(m_png);
    QVERIFY(png.open(QIODevice::ReadOnly));
    const int p = b.picture(png.readAll(), "png");
    b.cellPicture(2, 2, 1, p, 3, 2, 2).floatImage(1, QStringLiteral("stamp"), p, 1, 1, 7, 5, 3, 4);
    b.workbook().print.orient = 1;
    QVERIFY_EXCEPTION_THROWN(b.text(4, 1, 0, QStringLiteral("outside")), std::out_of_range);

    Control w;
    QCOMPARE(w.dynamicCall("ReadFromBuffer(QVariant)", b.bytes()).toInt(), 1);
    QCOMPARE(CellDocumentBuilder::firstDifference(w.cell.workbook(), b.workbook()), QString());
    QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 3, 1, 0).toString(), QStringLiteral("6"));
    QCOMPARE(w.dynamicCall("GetCellType(int, int, int)", 1, 2, 0).toInt(), 4);
    QCOMPARE(w.dynamicCall("GetCellDouble(int, int, int)", 1, 2, 0).toInt(), 1);
    QCOMPARE(w.dynamicCall("GetDroplistCellItemString(int, int, int)", 3, 2, 0).toString(),
        QStringLiteral("合格\n不合格\n"));
    QCOMPARE(w.dynamicCall("PrintGetOrient()").toInt(), 1);
    QVariantList pos {1, QStringLiteral("stamp"), 0, 0, 0, 0};
    QCOMPARE(w.dynamicCall("GetFloatImagePos(int, QString, int&, int&, int&, int&)", pos).toInt(), 1);
    QCOMPARE(pos.mid(2), QVariantList({3, 4, 7, 5}));
}

void tst_CellDocument::unusedPicturesAreLeftOut()
{
    Control w;
    w.dynamicCall("InsertRow2(int, int, int, int)", 1, 2, 0, 0);
    w.dynamicCall("InsertCol2(int, int, int, int)", 1, 2, 0, 0);
    w.dynamicCall("AddImage(string)", m_png); // never placed
    const int used = w.dynamicCall("AddImage(string)", m_gif).toInt();
    QCOMPARE(used, 1);
    w.dynamicCall("SetCellImage(int, int, int, int, int, int, int)", 2, 2, 0, used, 0, 0, 0);
    const QByteArray bytes = saveThrough(w, QStringLiteral("pictures.cll"));
    // The loaded model is left alone.
    QCOMPARE(w.dynamicCall("GetCellImageIndex(int, int, int)", 2, 2, 0).toInt(), 1);
    Control again;
    QCOMPARE(again.dynamicCall("ReadFromBuffer(QVariant)", bytes).toInt(), 1);
    QCOMPARE(again.dynamicCall("GetCellImageIndex(int, int, int)", 2, 2, 0).toInt(), 0);
    const QString copy = m_dir.filePath(QStringLiteral("copy.png"));
    QVERIFY(again.dynamicCall("SaveImageFile(int, string)", 0, copy).toBool());
    QCOMPARE(QImage(copy).size(), QSize(3, 9));
}

// Loading shares each text read before; hundreds of texts, short and long, each repeated on
// every sheet, come back as saved.
void tst_CellDocument::manyRepeatedTextsRoundTrip()
{
    CellWorkbook book;
    book.sheets[0].resize(40, 30);
    for (int r = 1; r <= 40; ++r) {
        for (int c = 1; c <= 30; ++c) {
            const int k = (r * 31 + c * 7) % 700;
            Cell &cell = book.sheets[0].cell(c, r);
            cell.text = k % 3 ? QString::number(k) : QStringLiteral("检验批 %1 %2").arg(k).arg(QString(k % 17, 'x'));
            if (k % 5 == 0)
                cell.formula = QStringLiteral("=A%1").arg(k % 40 + 1);
        }
    }
    book.sheets.append(book.sheets[0]);
    CellWorkbook loaded;
    QVERIFY(CellDocument::load(CellDocument::save(book), &loaded));
    QVERIFY(loaded == book);
}

// Texts of up to 8 bytes are told apart by their hash alone: thousands of them, differing in
// one byte anywhere, at every length up to 9 bytes, with multi-byte and NUL characters, come
// back each as it was.
void tst_CellDocument::shortTextsKeptApart()
{
    const QString alphabet = QStringLiteral("0123456789.-+ab\u00e9\u68c0");
    CellWorkbook book;
    book.sheets[0].resize(200, 50);
    int k = 0;
    for (int r = 1; r <= 200; ++r) {
        for (int c = 1; c <= 50; ++c, ++k) {
            QString text = QStringLiteral("12345678").left(k % 10);
            if (!text.isEmpty())
                text[k / 10 % text.size()] = alphabet.at(k / 7 % alphabet.size());
            if (k % 97 == 0)
                text += QChar(0);
            book.sheets[0].cell(c, r).text = text;
        }
    }
    CellWorkbook loaded;
    QVERIFY(CellDocument::load(CellDocument::save(book), &loaded));
    QCOMPARE(CellDocumentBuilder::firstDifference(loaded, book), QString());
    QVERIFY(loaded == book);
}

// The decoder keeps its texts for the next loads: a load after another, of other texts of the
// same lengths at the same places (the previous document's bytes gone, its buffer perhaps reused),
// of fewer texts, of more texts than are kept, and many loads on, gives each document's own; a
// text read again is shared with the earlier load's.
void tst_CellDocument::consecutiveLoadsKeepTheirOwnTexts()
{
    const auto book = [](const QString &prefix, int rows, int cols = 20) {
        CellWorkbook b;
        b.sheets[0].resize(rows, cols);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c)
                b.sheets[0].cell(c, r).text = prefix + QString::number(r * cols + c);
        }
        return b;
    };
    const CellWorkbook first = book(QStringLiteral("甲检验批"), 300), second = book(QStringLiteral("乙检验批"), 300),
                       third = book(QStringLiteral("甲检验批"), 3), shortOnes = book(QStringLiteral("a"), 300),
                       others = book(QStringLiteral("b"), 300), many = book(QString(), 2000, 30);
    QVector<const CellWorkbook *> order {&first, &second, &third, &first, &shortOnes, &others, &many, &shortOnes};
    for (int i = 0; i < 6; ++i)
        order << &first << &shortOnes << &others;
    CellWorkbook previous;
    for (const CellWorkbook *expected : qAsConst(order)) {
        CellWorkbook loaded;
        QVERIFY(CellDocument::load(CellDocument::save(*expected), &loaded));
        QCOMPARE(CellDocumentBuilder::firstDifference(loaded, *expected), QString());
        QVERIFY(loaded == *expected);
        previous = std::move(loaded);
    }
    CellWorkbook again;
    QVERIFY(CellDocument::load(CellDocument::save(others), &again));
    QVERIFY(again.sheets[0].cell(3, 7).text.isSharedWith(previous.sheets[0].cell(3, 7).text));
}

// The texts a load shares among cells and keeps for the next loads are counted for each holder:
// once the loads that follow let a text go, its one string left holds it alone.
void tst_CellDocument::loadedTextsCountTheirHolders()
{
    CellWorkbook repeated;
    repeated.sheets[0].resize(40, 20);
    for (int r = 1; r <= 40; ++r) {
        for (int c = 1; c <= 20; ++c)
            repeated.sheets[0].cell(c, r).text = (r + c) % 7 ? QStringLiteral("合格") : QString::number(r * c);
    }
    CellWorkbook other;
    other.sheets[0].resize(3, 3);
    other.sheets[0].cell(1, 1).text = QStringLiteral("x");
    const QByteArray bytes = CellDocument::save(repeated), otherBytes = CellDocument::save(other);
    QString held;
    for (int round = 0; round < 3; ++round) {
        CellWorkbook loaded;
        QVERIFY(CellDocument::load(bytes, &loaded));
        QVERIFY(loaded == repeated);
        held = loaded.sheets[0].cell(1, 1).text;
        QVERIFY(held.isSharedWith(loaded.sheets[0].cell(3, 1).text));
    }
    for (int i = 0; i < 8; ++i) {
        CellWorkbook loaded;
        QVERIFY(CellDocument::load(otherBytes, &loaded));
    }
    QCOMPARE(held.data_ptr()->ref.atomic.loadRelaxed(), 1);
}

// Only rows with a cell that is not blank get cells: at a load, and after reading calls; a
// write gives its row cells, and the document saved is the same whether a row holds blank
// cells or none.
void tst_CellDocument::blankRowsStayWithoutCells()
{
    CellDocumentBuilder b;
    b.sheet(0, 50, 20).text(3, 4, 0, QStringLiteral("四")).input(7, 30, 0, 5);
    const QByteArray bytes = b.bytes();
    Control w;
    QCOMPARE(w.dynamicCall("ReadFromBuffer(QVariant)", bytes).toInt(), 1);
    const auto rowsWithCells = [&w] {
        QList<int> rows;
        const CellSheet &s = w.cell.workbook().sheets[0];
        for (int r = 1; r <= s.rows; ++r) {
            if (s.rowCells(r))
                rows.append(r);
        }
        return rows;
    };
    QCOMPARE(rowsWithCells(), QList<int>({4, 30}));
    QCOMPARE(w.dynamicCall("GetCellString(int, int, int)", 5, 9, 0).toString(), QString());
    QCOMPARE(w.dynamicCall("GetCellInput(int, int, int)", 7, 30, 0).toInt(), 5);
    QCOMPARE(w.dynamicCall("GetCellFontSize(int, int, int)", 2, 12, 0).toDouble(), 12.0);
    QVERIFY(w.dynamicCall("GetCellTextStates(int, int, int, int, int)", 1, 1, 20, 50, 0).isValid());
    QVERIFY(w.dynamicCall("GetRowBestHeight(int)", 17).toInt() > 0);
    QCOMPARE(rowsWithCells(), QList<int>({4, 30}));
    QCOMPARE(w.dynamicCall("SetCellString(int, int, int, QString)", 1, 12, 0, QStringLiteral("x")).toInt(), 1);
    QCOMPARE(rowsWithCells(), QList<int>({4, 12, 30}));
    QCOMPARE(w.dynamicCall("SetCellString(int, int, int, QString)", 1, 12, 0, QString()).toInt(), 1);
    QCOMPARE(CellDocument::save(w.cell.workbook()), bytes);
}

// Edges are read in runs along a line: full lines, lines ending at the sheet's last edge, gaps
// wider than a byte, colours of several bytes, and lines that follow each other or not.
void tst_CellDocument::edgesRoundTrip()
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(12, 300);
    for (int c = 1; c <= 301; ++c) {
        s.setEdge(CellSheet::Vertical, c, 1, {2, -1});
        s.setEdge(CellSheet::Vertical, c, 2, {2 + c % 3, c % 5 ? 5 : 70000});
    }
    for (int c = 1; c <= 300; c += 1 + c % 200)
        s.setEdge(CellSheet::Vertical, c, 5, {7, 64});
    s.setEdge(CellSheet::Vertical, 301, 12, {2, 0});
    for (int c = 1; c <= 300; c += 2) {
        s.setEdge(CellSheet::Horizontal, c, 1, {3, 1});
        s.setEdge(CellSheet::Horizontal, c, 13, {40, -2});
    }
    s.setEdge(CellSheet::Horizontal, 300, 7, {2, 1});
    CellWorkbook loaded;
    QVERIFY(CellDocument::load(CellDocument::save(book), &loaded));
    QCOMPARE(CellDocumentBuilder::firstDifference(loaded, book), QString());
    QVERIFY(loaded == book);
}

void tst_CellDocument::badBuffersKeepThePreviousWorkbook_data()
{
    QTest::addColumn<QByteArray>("bytes");
    CellWorkbook book;
    book.sheets[0].resize(3, 3);
    book.sheets[0].cell(1, 1).text = QStringLiteral("x");
    const QByteArray valid = CellDocument::save(book);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("foreign") << QByteArray("PK\x03\x04 this is some zip file, not ours");
    QTest::newRow("header only") << valid.left(14);
    QTest::newRow("truncated body") << valid.left(valid.size() - 3);
    QTest::newRow("one byte short of the header") << valid.left(13);
    QByteArray flipped = valid;
    flipped[flipped.size() / 2 + 7] = char(flipped[flipped.size() / 2 + 7] ^ 0x20);
    QTest::newRow("flipped body byte") << flipped;
    QByteArray newer = valid;
    qToLittleEndian<quint16>(CellDocument::Version + 1, newer.data() + 8);
    QTest::newRow("newer version") << newer;
    QByteArray magic = valid;
    magic[0] = 'X';
    QTest::newRow("other magic") << magic;
    QByteArray huge = valid;
    qToLittleEndian<quint32>(0xfffffff0u, huge.data() + 10);
    QTest::newRow("claims a huge body") << huge;
    QByteArray shortClaim = valid;
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(valid.constData() + 10) - 1, shortClaim.data() + 10);
    QTest::newRow("claims one byte less") << shortClaim;
    // A body of zeros one byte past the bound, packed as a thousandth of that: refused on its
    // claim, before anything is inflated.
    const QByteArray zeros(int(CellDocument::MaxBody) + 1, '\0');
    uLongf packedSize = compressBound(uLong(zeros.size()));
    QByteArray bomb(14 + int(packedSize), '\0');
    compress2(reinterpret_cast<Bytef *>(bomb.data() + 14), &packedSize,
        reinterpret_cast<const Bytef *>(zeros.constData()), uLong(zeros.size()), 9);
    bomb.resize(14 + int(packedSize));
    std::memcpy(bomb.data(), valid.constData(), 10);
    qToLittleEndian<quint32>(quint32(zeros.size()), bomb.data() + 10);
    QTest::newRow("claims a body past the bound") << bomb;
    QTest::newRow("trailing garbage") << valid + QByteArray("zz");
}

void tst_CellDocument::badBuffersKeepThePreviousWorkbook()
{
    QFETCH(QByteArray, bytes);
    Control w;
    buildFull(w);
    auto *cell = &w.cell;
    const CellWorkbook before = cell->workbook();
    w.dynamicCall("SetCurSheet(int)", 2);
    const QVariant result = w.dynamicCall("ReadFromBuffer(QVariant)", bytes);
    QCOMPARE(result.toInt(), -1);
    QVERIFY(cell->workbook() == before);
    QCOMPARE(w.dynamicCall("GetCurSheet()").toInt(), 2);
}

void tst_CellDocument::mergedBlocksMayNotOverlap_data()
{
    QTest::addColumn<QVector<int>>("blocks"); // c1, r1, c2, r2 of each, on a 3 x 3 sheet
    QTest::addColumn<bool>("accepted");
    QTest::newRow("side by side") << QVector<int> {1, 1, 2, 2, 3, 1, 3, 2, 1, 3, 3, 3} << true;
    QTest::newRow("one cell") << QVector<int> {2, 2, 2, 2} << true;
    QTest::newRow("sharing a corner cell") << QVector<int> {1, 1, 2, 2, 2, 2, 3, 3} << false;
    QTest::newRow("one inside another") << QVector<int> {1, 1, 3, 3, 2, 2, 2, 3} << false;
    QTest::newRow("the same twice") << QVector<int> {1, 2, 3, 2, 1, 2, 3, 2} << false;
    QTest::newRow("the last over the first") << QVector<int> {1, 1, 1, 3, 3, 3, 3, 3, 1, 3, 2, 3} << false;
    QTest::newRow("reaching out of the sheet") << QVector<int> {2, 2, 4, 2} << false;
    QTest::newRow("corners swapped") << QVector<int> {2, 2, 1, 1} << false;
}

void tst_CellDocument::mergedBlocksMayNotOverlap()
{
    QFETCH(QVector<int>, blocks);
    QFETCH(bool, accepted);
    CellWorkbook book;
    book.sheets[0].resize(3, 3);
    book.sheets.append(book.sheets[0]);
    for (int i = 0; i + 3 < blocks.size(); i += 4)
        book.sheets[1].merges.append({blocks[i], blocks[i + 1], blocks[i + 2], blocks[i + 3]});
    CellWorkbook loaded;
    QCOMPARE(CellDocument::load(CellDocument::save(book), &loaded), accepted);
    QVERIFY(loaded == (accepted ? book : CellWorkbook()));
}

void tst_CellDocument::failedSaveAnswersZero()
{
    Control w;
    auto *cell = &w.cell;
    QCOMPARE(
        w.dynamicCall("SaveFile(string, int)", m_dir.filePath(QStringLiteral("no/such/folder/x.cll")), 0).toInt(), 0);
    cell->setFailingSaves(1);
    QCOMPARE(w.dynamicCall("SaveFile(QString, int)", m_dir.filePath(QStringLiteral("x.cll")), 1).toInt(), 0);
    QCOMPARE(w.dynamicCall("SaveFile(QString, int)", m_dir.filePath(QStringLiteral("x.cll")), 1).toInt(), 1);
    // A workbook whose body would pass the bound could never be read again: its save fails.
    CellWorkbook large;
    large.sheets[0].resize(1, 1);
    large.pictures.append({QByteArray(int(CellDocument::MaxBody), 'p'), QByteArrayLiteral("png")});
    large.sheets[0].cell(1, 1).picture = 0;
    cell->setWorkbook(std::move(large));
    QCOMPARE(w.dynamicCall("SaveFile(QString, int)", m_dir.filePath(QStringLiteral("large.cll")), 1).toInt(), 0);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("large.cll"))));
    cell->setRejectReads(true);
    QFile f(m_dir.filePath(QStringLiteral("x.cll")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(w.dynamicCall("ReadFromBuffer(QVariant)", f.readAll()).toInt(), -1);
}

// The document handed back in memory is byte for byte the file SaveFile writes; a failing save
// hands back nothing.
void tst_CellDocument::saveToBufferIsTheSavedFile()
{
    Control w;
    buildFull(w);
    const QByteArray saved = saveThrough(w, QStringLiteral("buffer.cll"));
    QVERIFY(!saved.isEmpty());
    QCOMPARE(w.dynamicCall("SaveToBuffer()").toByteArray(), saved);
    w.cell.setFailingSaves(1);
    QCOMPARE(w.dynamicCall("SaveToBuffer()").toByteArray(), QByteArray());
    QCOMPARE(w.dynamicCall("SaveToBuffer()").toByteArray(), saved);
}

void tst_CellDocument::loadResetsInstanceState()
{
    Control w;
    buildFull(w);
    const QByteArray bytes = saveThrough(w, QStringLiteral("state.cll"));
    w.dynamicCall("EnableUndo(int)", 1);
    w.dynamicCall("SetCurSheet(int)", 2);
    w.dynamicCall("MoveToCell(int, int)", 3, 4);
    w.dynamicCall("SetCellString(int, int, int, QString)", 1, 1, 2, QStringLiteral("undoable"));
    auto *cell = &w.cell;
    QCOMPARE(cell->undoDepth(), 1);
    QCOMPARE(w.dynamicCall("ReadFromBuffer(QVariant)", bytes).toInt(), 1);
    QCOMPARE(w.dynamicCall("GetCurSheet()").toInt(), 0);
    for (int s = 0; s < 3; ++s) {
        w.dynamicCall("SetCurSheet(int)", s);
        QCOMPARE(w.dynamicCall("GetCurrentCol()").toInt(), 1);
        QCOMPARE(w.dynamicCall("GetCurrentRow()").toInt(), 1);
    }
    QCOMPARE(cell->undoDepth(), 0);
}

QTEST_GUILESS_MAIN(tst_CellDocument)
#include "tst_celldocument.moc"
