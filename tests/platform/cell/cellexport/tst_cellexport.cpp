// The ".xls" export: an Excel 97-2003 workbook. Every file is read back by readers that are not
// ours: libfreexl (sheets, names, cells), and the office suite, which converts it to CSV (texts),
// to flat XML (merges) and to PDF (page setup: as many pages as our own print).
#include "tst_cellexport.h"
#include "../../../src/Print/PrintCheck.h"

using namespace cellexporttest;

// Exports through the control's own call and keeps that control beside the path, because the tests
// later compare the file with c.control->workbook(). QCOMPARE returns on a failed export, so such
// a case never enters m_cases. The name is also the file name, and has to be unique in the folder.
void tst_CellExport::addCase(const QString &name, const CellWorkbook &book)
{
    Case c;
    c.name = name;
    c.control = std::make_unique<CellControl>(nullptr);
    c.control->setWorkbook(book);
    c.path = m_dir.filePath(name + QStringLiteral(".xls"));
    QCOMPARE(call(*c.control, "ExportExcelFile(string)", {c.path}).toInt(), 1);
    m_cases.push_back(std::move(c));
}

// Answers nullptr for an unknown name, and callers here dereference the result directly, so they
// pass names that initTestCase or a data row has added. The pointer leads into m_cases: look the
// case up again after adding others.
tst_CellExport::Case *tst_CellExport::findCase(const QString &name)
{
    for (Case &c : m_cases) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// Order matters here: the twelve short texts stand at indexes 0 to 11, which is the range the
// template filling picks from with k % 12. The three long ones follow at 12 to 14 and are used by
// the hostile sheet alone. A new short text belongs before them, with the modulus raised to match.
static const QStringList &hostileTexts()
{
    static const QStringList texts = [] {
        QStringList t {QStringLiteral("钢筋安装检验批质量验收记录"), QStringLiteral("two\r\nlines"),
            QStringLiteral("line\nbreak"), QStringLiteral("007"), QStringLiteral("1e5"), QStringLiteral("=1+1"),
            QStringLiteral("TRUE"), QStringLiteral("emoji 😀 and 𠀀"), QStringLiteral("\"quotes\" & <amps> &&"),
            QStringLiteral("  leading and trailing  "), QStringLiteral("tab\there"), QStringLiteral("-0.50")};
        QString longText;
        // The piece is 14 characters long, so the loop stops at 308 and the cut below brings it to
        // exactly 300.
        while (longText.size() < 300)
            longText += QStringLiteral("长文本 long text ");
        t.append(longText.left(300));
        // Longer than one record: the string table continues, narrow and wide. (libfreexl reads
        // a text over at most two records and at most about 8200 wide characters.)
        t.append(QString(9000, QLatin1Char('a')) + QStringLiteral("end"));
        QString wide;
        // The piece is four UTF-16 units, the emoji taking two, so 1500 repeats give exactly 6000
        // units and no surrogate pair is split at the end. At two bytes a unit that is 12000
        // bytes, more than the 8224 a BIFF8 record can hold.
        while (wide.size() < 6000)
            wide += QStringLiteral("中文😀");
        t.append(wide);
        return t;
    }();
    return texts;
}

// Runs once before the test functions and their data functions, and fills m_cases, which most of
// them go through. A case added here is therefore also read by freexl and sent to the office
// suite, so it has to satisfy those general comparisons too.
void tst_CellExport::initTestCase()
{
    CellControl::registerControl();
    QVERIFY(m_dir.isValid());
    // With the variable set to anything but an empty value, the folder with the exported and
    // converted files stays on disk after the run for a look at them.
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("YDK_CELLEXPORT_KEEP"));

    // Hostile texts and numbers beside merges, hidden lines, fills, borders and check boxes.
    {
        CellControl c(nullptr);
        call(c, "InsertRow2(int, int, int, int)", {1, 19, 0, 0});
        call(c, "InsertCol2(int, int, int, int)", {1, 6, 0, 0});
        call(c, "SetSheetLabel(int, string)", {0, QStringLiteral("检验/批[1]")});
        const QStringList &texts = hostileTexts();
        // Column 1 takes the fifteen texts in rows 2 to 16, which the inserted rows have to make
        // room for; row 1 is left for the title block.
        for (int k = 0; k < texts.size(); ++k)
            call(c, "SetCellString(int, int, int, QString)", {1, k + 2, 0, texts[k]});
        // The values mix a fraction, a negative, zero, a very small and a very large one, so that
        // both whole and floating storage in the file get used.
        const double numbers[] = {2.5, -3, 0, 1e-7, 123456789.125, 1e20};
        for (int k = 0; k < 6; ++k)
            call(c, "SetCellDouble(int, int, int, double)", {2, k + 2, 0, numbers[k]});
        call(c, "SetCellString(int, int, int, QString)", {2, 1, 0, QStringLiteral("合并 & <标题>")});
        // Column 2 of row 1 holds the title, so this merge keeps its text in the top left cell.
        // The next merge covers otherwise unfilled cells and spans several rows as well as
        // columns.
        call(c, "MergeCells(int, int, int, int)", {2, 1, 4, 1});
        call(c, "MergeCells(int, int, int, int)", {3, 3, 4, 5});
        // Row 8 holds one of the texts, so a hidden line with content is exported too, and the
        // reading tests still visit it.
        call(c, "SetRowHidden(int, int)", {8, 1});
        call(c, "SetColHidden(int, int)", {5, 1});
        call(c, "SetCellBackColor(int, int, int, int)", {3, 2, 0, call(c, "FindColorIndex(int, int)", {255, 1})});
        call(c, "DrawGridLine(int, int, int, int, int, int, int)", {1, 1, 4, 6, 1, 3, -1});
        call(c, "SetCellShowHide(int, int, int, int)", {2, 7, 0, 1});
        // A copy, so the cell types and the second sheet set below go into the exported case and
        // leave c as it was.
        CellWorkbook book = c.workbook();
        book.sheets[0].cell(6, 2).type = 4;
        book.sheets[0].cell(6, 2).text = QStringLiteral("1");
        book.sheets[0].cell(6, 3).type = 4;
        // Copied after the last cell change, so both sheets carry the same cells, merges and
        // hidden lines and differ in their label alone.
        CellSheet second = book.sheets[0];
        second.label = QStringLiteral("检验_批_1_"); // the first one's name once cleaned: kept apart
        book.sheets.append(second);
        addCase(QStringLiteral("hostile"), book);
    }

    // Every demo template, with numbers and hostile texts in its empty, unmerged cells.
    int k = 0;
    for (const LibraryTemplate &t : buildTemplateLibrary()) {
        CellControl c(nullptr);
        QCOMPARE(call(c, "ReadFromBuffer(QVariant)", {t.document}).toInt(), 1);
        CellWorkbook book = c.workbook();
        for (CellSheet &s : book.sheets) {
            for (int r = 1; r <= s.rows; ++r) {
                for (int col = 1; col <= s.cols; ++col) {
                    Cell &cell = s.cell(col, r);
                    // The order of the conditions matters: ++k is reached only by an empty,
                    // unmerged cell that is not of type 4, so k counts the candidates and every
                    // third one is filled. k runs on from sheet to sheet and template to template.
                    if (!cell.text.isEmpty() || s.mergeAt(col, r) >= 0 || cell.type == 4 || ++k % 3 != 0)
                        continue;
                    // k is a multiple of 3 here, so numbers and texts alternate: k = 3 gives a
                    // text, k = 6 a number, k = 9 a text again.
                    if (k % 2 == 0) {
                        cell.hasNumber = true;
                        cell.number = k * 1.25;
                        // The text has to be set with the number, since the CSV comparison expects
                        // a numeric cell to show its text. For k = 6 both are 7.5.
                        cell.text = QString::number(cell.number);
                    } else {
                        // k is an odd multiple of 3 here, so k % 12 is 3 or 9: the cell gets "007"
                        // or the text with spaces at both ends.
                        cell.text = hostileTexts()[k % 12];
                    }
                }
            }
        }
        addCase(t.id, book);
    }

    // Pictures: floating over the cells, in a cell, stretched over a merged block; PNG, BMP, JPEG.
    {
        CellWorkbook book;
        CellSheet &s = book.sheets[0];
        s.resize(12, 6);
        for (int r = 1; r <= 12; ++r)
            s.cell(1, r).text = QStringLiteral("行%1").arg(r);
        // Encodes a plain image in the given format, appends the bytes to the workbook's pictures
        // and answers their index, which is what cells and floating images refer to. It changes
        // book.pictures and not book.sheets, so the reference s stays good across the calls.
        auto picture = [&book](const char *format, QColor color, QSize size) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(color);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, format);
            book.pictures.append({bytes, QByteArray(format).toLower()});
            return book.pictures.size() - 1;
        };
        CellFloatImage stamp;
        stamp.name = QStringLiteral("stamp");
        // The image is 40 by 30 pixels while the size set below is 60 by 45, so the shown size has
        // to come from the floating image and not from the picture's own pixels.
        stamp.picture = picture("PNG", Qt::red, {40, 30});
        stamp.anchorCol = 2;
        stamp.anchorRow = 2;
        stamp.dx = 5;
        stamp.dy = 3;
        stamp.width = 60;
        stamp.height = 45;
        s.floats.append(stamp);
        s.cell(4, 5).picture = picture("BMP", Qt::blue, {20, 12});
        // Columns 1 to 3 of rows 8 and 9; the picture goes into the top left cell, (1, 8).
        s.merges.append({1, 8, 3, 9});
        // The loop above wrote a row label here; without clearing it the cell would hold a text as
        // well as the picture.
        s.cell(1, 8).text.clear();
        s.cell(1, 8).picture = picture("JPG", Qt::green, {10, 10});
        s.cell(1, 8).pictureFit = 1;
        addCase(QStringLiteral("pictures"), book);
    }

    // Page setups, each on a form that prints on a different number of pages under it.
    CellWorkbook form;
    // The form has to be finished through s before the variants below are copied from it, as each
    // starts from the form as it is at that moment.
    CellSheet &s = form.sheets[0];
    s.resize(60, 8);
    for (int col = 1; col <= 8; ++col)
        s.colWidths[col] = pxToTenths(90);
    // Sixty rows of 26 pixels and eight columns of 90 make 1560 by 720 pixels, large enough that
    // orientation, margins and scale each change the page count, which officePrintsAsManyPages
    // insists on.
    for (int r = 1; r <= 60; ++r) {
        s.rowHeights[r] = pxToTenths(26);
        for (int col = 1; col <= 8; ++col) {
            s.cell(col, r).text = QStringLiteral("%1-%2").arg(r).arg(col);
            s.setEdge(CellSheet::Vertical, col, r, {2, -1});
            s.setEdge(CellSheet::Horizontal, col, r, {2, -1});
        }
    }
    addCase(QStringLiteral("page-portrait"), form);
    CellWorkbook landscape = form;
    landscape.print.orient = 1;
    addCase(QStringLiteral("page-landscape"), landscape);
    CellWorkbook margins = form;
    for (int &m : margins.print.margins)
        m = 600;
    addCase(QStringLiteral("page-wide-margins"), margins);
    CellWorkbook half = form;
    half.print.scale = 0.5;
    addCase(QStringLiteral("page-half-scale"), half);
    // The print fits this one onto a single page; the workbook says so, its widths unchanged.
    addCase(QStringLiteral("page-fitted"), form);
    {
        // addCase has already written the file without the fit, so the setting is made on the kept
        // control and the same path is exported again. The reference is used up inside this block,
        // before the next case is added.
        Case &fitted = *findCase(QStringLiteral("page-fitted"));
        QCOMPARE(call(*fitted.control, "PrintSetFitPages(int, int, int)", {0, 1, 1}).toInt(), 1);
        QCOMPARE(call(*fitted.control, "ExportExcelFile(string)", {fitted.path}).toInt(), 1);
    }
    addCase(QStringLiteral("reader-fit"), readerFitForm());
    CellWorkbook centred = form;
    // Centring, header and footer must not alter the number of pages: the case goes through the
    // same page comparison as the others.
    centred.print.hCenter = centred.print.vCenter = 1;
    centred.print.header[1] = QStringLiteral("第&P页 共&S页");
    centred.print.footer[2] = QStringLiteral("&D &T");
    addCase(QStringLiteral("page-centred-header"), centred);
}

void tst_CellExport::fileIsACompoundWorkbook()
{
    const QString path = findCase(QStringLiteral("hostile"))->path;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The fixed signature that opens a compound file. It is checked on the raw bytes, before a
    // reader that might be more lenient gets the file.
    QCOMPARE(f.read(8), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    const void *handle = nullptr;
    // This call reads the workbook's general information without loading its cells, which is
    // enough for the BIFF version.
    QCOMPARE(freexl_open_info(path.toUtf8().constData(), &handle), FREEXL_OK);
    unsigned int biff = 0;
    QCOMPARE(freexl_get_info(handle, FREEXL_BIFF_VERSION, &biff), FREEXL_OK);
    QCOMPARE(biff, unsigned(FREEXL_BIFF_VER_8));
    freexl_close(handle);
    // An additional opinion where the tool exists; without it the test rests on the signature and
    // freexl. The -b option keeps the file's name out of the answer.
    if (!QStandardPaths::findExecutable(QStringLiteral("file")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("file"), {QStringLiteral("-b"), path});
        QVERIFY(p.waitForFinished(30000));
        const QString said = QString::fromUtf8(p.readAllStandardOutput());
        // "CDFV2 Microsoft Excel" where the storage's class id is recognised.
        QVERIFY2(said.contains(QStringLiteral("Composite Document File V2 Document"))
                || said.contains(QStringLiteral("CDFV2 Microsoft Excel")),
            qPrintable(said));
    }
}

// The rows come from m_cases, which is already filled because initTestCase runs before any data
// function. A failure then names the case, and a single one can be run by its name.
void tst_CellExport::freexlReadsEveryCell_data()
{
    QTest::addColumn<QString>("name");
    for (const Case &c : m_cases)
        QTest::newRow(qPrintable(c.name)) << c.name;
}

void tst_CellExport::freexlReadsEveryCell()
{
    QFETCH(QString, name);
    const Case &c = *findCase(name);
    const CellWorkbook &book = c.control->workbook();
    const void *h = nullptr;
    QCOMPARE(freexl_open(c.path.toUtf8().constData(), &h), FREEXL_OK);
    // QCOMPARE and QVERIFY2 leave the function on a failure, so the handle is closed by the guard
    // and not by a call at the end.
    auto closer = qScopeGuard([h] { freexl_close(h); });
    unsigned int sheets = 0;
    QCOMPARE(freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets), FREEXL_OK);
    QCOMPARE(int(sheets), book.sheets.size());
    const QStringList names = exportedNames(book);
    for (int si = 0; si < book.sheets.size(); ++si) {
        const CellSheet &s = book.sheets[si];
        const char *sheetName = nullptr;
        QCOMPARE(freexl_get_worksheet_name(h, quint16(si), &sheetName), FREEXL_OK);
        QCOMPARE(QString::fromUtf8(sheetName), names[si]);
        // The dimensions and cell values asked for below are those of the active worksheet, so the
        // selection has to come first for each sheet.
        QCOMPARE(freexl_select_active_worksheet(h, quint16(si)), FREEXL_OK);
        unsigned int rows = 0;
        unsigned short cols = 0;
        QCOMPARE(freexl_worksheet_dimensions(h, &rows, &cols), FREEXL_OK);
        // The whole grid must be reported, including outer rows and columns whose cells are empty.
        QCOMPARE(int(rows), s.rows);
        QCOMPARE(int(cols), s.cols);
        for (int r = 1; r <= s.rows; ++r) {
            for (int col = 1; col <= s.cols; ++col) {
                FreeXL_CellValue v;
                // freexl counts from 0 and takes the row first, while the sheet counts from 1 and
                // takes the column first: cell (2, 7) is asked for as row 6, column 1.
                QCOMPARE(freexl_get_cell_value(h, unsigned(r - 1), quint16(col - 1), &v), FREEXL_OK);
                const Expected e = expected(s, col, r);
                const QString where = QStringLiteral("sheet %1 cell (%2, %3)").arg(si).arg(col).arg(r);
                switch (e.kind) {
                case Expected::Empty: QVERIFY2(v.type == FREEXL_CELL_NULL, qPrintable(where)); break;
                case Expected::Text:
                    // Texts are required to come from the shared string table; a text stored in
                    // the cell record itself would have another type and fail here.
                    QVERIFY2(v.type == FREEXL_CELL_SST_TEXT, qPrintable(where));
                    QCOMPARE(QString::fromUtf8(v.value.text_value), e.text);
                    break;
                case Expected::Number:
                    // A whole number may be stored as an integer, so both numeric types are
                    // accepted and compared as double. QCOMPARE on doubles allows a tiny relative
                    // difference.
                    QVERIFY2(v.type == FREEXL_CELL_DOUBLE || v.type == FREEXL_CELL_INT, qPrintable(where));
                    QCOMPARE(v.type == FREEXL_CELL_INT ? double(v.value.int_value) : v.value.double_value, e.number);
                    break;
                }
            }
        }
    }
}

// Starts the suite once for each kind and converts every case in that one run; later calls answer
// the stored result. A failed or missing suite is stored as well and not tried again, so callers
// look at installed and then finished before they open any output.
const officeconversion::Run &tst_CellExport::officeConverted(const QString &kind)
{
    auto done = m_converted.constFind(kind);
    if (done != m_converted.constEnd())
        return *done;
    QStringList files;
    for (const Case &c : m_cases)
        files.append(c.path);
    QString format = kind, form;
    if (kind == QLatin1String("csv")) {
        // Comma, double quote, UTF-8 (76), from row 1, texts as shown, every sheet into its own file.
        format = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1");
        // The limit workbook is no case of m_cases, so it joins the CSV run here, where
        // longestTextIsCutAtTheLimit picks up its output. It has to be on disk before the run, as
        // the result is kept.
        form = limitForm();
    }
    QStringList forms {form};
    if (kind == QLatin1String("pdf"))
        forms = QStringList {hashesForm(), cutForm()};
    // For other kinds the list holds one empty name, and a form that could not be written answers
    // an empty path too; neither is passed to the suite. The run below uses officeEnvironment with
    // its defaults, so all kinds share one font configuration and break lines alike.
    for (const QString &path : qAsConst(forms)) {
        if (!path.isEmpty())
            files.append(path);
    }
    // One profile for every start: made on the first, reused after.
    return *m_converted.insert(kind,
        officeconversion::convert(m_dir.filePath(QStringLiteral("office-profile")), format, convertedFolder(kind),
            files, officeEnvironment(QDir(m_dir.path()))));
}

void tst_CellExport::officeReadsTheSameTexts()
{
    const officeconversion::Run &csv = officeConverted(QStringLiteral("csv"));
    if (!csv.installed)
        QSKIP("the office suite is not installed; freexl still read every file");
    QVERIFY2(csv.finished, qPrintable(csv.said));
    const QString out = convertedFolder(QStringLiteral("csv"));
    for (const Case &c : m_cases) {
        const CellWorkbook &book = c.control->workbook();
        const QStringList names = exportedNames(book);
        for (int si = 0; si < book.sheets.size(); ++si) {
            const CellSheet &s = book.sheets[si];
            // With every sheet exported, the suite names each file after the workbook and the
            // sheet, so the name must be the cleaned one from exportedNames and not the label.
            QFile f(QDir(out).filePath(c.name + QLatin1Char('-') + names[si] + QStringLiteral(".csv")));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            const QVector<QStringList> rows = parseCsv(QString::fromUtf8(f.readAll()));
            for (int r = 1; r <= s.rows; ++r) {
                for (int col = 1; col <= s.cols; ++col) {
                    const Expected e = expected(s, col, r);
                    // value() answers an empty text beyond the end, so rows or fields the CSV
                    // leaves out count as empty cells, and a missing text still fails the
                    // comparison.
                    const QString got = rows.value(r - 1).value(col - 1);
                    // A number shows as typed, in ASCII digits where it was typed in full width.
                    const QString want
                        = e.kind == Expected::Number ? printcheck::asciiForms(s.cell(col, r).text) : e.text;
                    // The message gives the cell and cuts the texts, which run to thousands of
                    // characters. Both are filled in by one arg call, so a percent sign with a
                    // digit in the first is not taken for a placeholder.
                    if (got != want)
                        QFAIL(qPrintable(QStringLiteral("%1 sheet %2 cell (%3, %4): \"%5\" instead of \"%6\"")
                                             .arg(c.name)
                                             .arg(si)
                                             .arg(col)
                                             .arg(r)
                                             .arg(got.left(80), want.left(80))));
                }
            }
        }
    }
}

void tst_CellExport::officeKeepsMergesAndPictures()
{
    const officeconversion::Run &fodsRun = officeConverted(QStringLiteral("fods"));
    if (!fodsRun.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(fodsRun.finished, qPrintable(fodsRun.said));
    const QString out = convertedFolder(QStringLiteral("fods"));
    for (const Case &c : m_cases) {
        const CellWorkbook &book = c.control->workbook();
        const Fods fods = readFods(QDir(out).filePath(c.name + QStringLiteral(".fods")));
        const QMap<QString, QVector<CellRange>> &merges = fods.merges;
        const QStringList names = exportedNames(book);
        // The flat XML reading has an entry for each sheet even if it has no merges, so a lost or
        // an extra sheet shows here before the merges are compared.
        QCOMPARE(merges.keys().size(), book.sheets.size());
        for (int si = 0; si < book.sheets.size(); ++si) {
            QVERIFY2(merges.contains(names[si]), qPrintable(c.name + QLatin1Char(' ') + names[si]));
            QVector<CellRange> want = book.sheets[si].merges, got = merges.value(names[si]);
            // By row first, then column. Both lists are sorted with it because the suite need not
            // write the merges in the order in which the sheet holds them.
            auto order = [](const CellRange &a, const CellRange &b) {
                return std::tie(a.r1, a.c1, a.r2, a.c2) < std::tie(b.r1, b.c1, b.r2, b.c2);
            };
            std::sort(want.begin(), want.end(), order);
            std::sort(got.begin(), got.end(), order);
            QVERIFY2(got == want,
                qPrintable(QStringLiteral("%1 sheet %2: %3 merges instead of %4")
                               .arg(c.name)
                               .arg(si)
                               .arg(got.size())
                               .arg(want.size())));
        }
        if (c.name == QLatin1String("pictures")) {
            // The floating picture in its anchor cell, the cell pictures in their cells.
            QVector<QPoint> got = fods.pictures.value(names[0]);
            // Points are column and row, sorted by row: the floating stamp anchored at (2, 2), the
            // cell picture at (4, 5) and the merged block's at (1, 8).
            std::sort(got.begin(), got.end(),
                [](QPoint a, QPoint b) { return qMakePair(a.y(), a.x()) < qMakePair(b.y(), b.x()); });
            QCOMPARE(got, (QVector<QPoint> {{2, 2}, {4, 5}, {1, 8}}));
        }
    }
}

void tst_CellExport::officePrintsAsManyPages()
{
    // The page setups really differ, so a setup lost on the way would show.
    auto ownPages = [](CellControl &control) {
        // Summed over the sheets because the PDF holds the pages of the whole workbook.
        int pages = 0;
        for (int s = 0; s < control.workbook().sheets.size(); ++s)
            pages += call(control, "PrintGetPages(int)", {s}).toInt();
        return pages;
    };
    // A set keeps equal counts once, so four entries mean four different page counts. This is
    // checked before the suite is asked for, and so also on a machine without it.
    QSet<int> setups;
    for (const char *name : {"page-portrait", "page-landscape", "page-wide-margins", "page-half-scale"})
        setups.insert(ownPages(*findCase(QLatin1String(name))->control));
    QCOMPARE(setups.size(), 4);

    const officeconversion::Run &pdf = officeConverted(QStringLiteral("pdf"));
    if (!pdf.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(pdf.finished, qPrintable(pdf.said));
    const QString out = convertedFolder(QStringLiteral("pdf"));
    for (const Case &c : m_cases) {
        if (c.name == QLatin1String("page-fitted"))
            continue; // fitted as the print engine fits it: officePrintsOnTheFittedPages
        const int theirs = pdfPages(QDir(out).filePath(c.name + QStringLiteral(".pdf")));
        const int ours = ownPages(*c.control);
        if (theirs != ours)
            QFAIL(qPrintable(QStringLiteral("%1: %2 pages instead of %3").arg(c.name).arg(theirs).arg(ours)));
    }
}

void tst_CellExport::officePrintsOnTheFittedPages()
{
    CellControl &control = *findCase(QStringLiteral("page-fitted"))->control;
    // Our own count stays above one even with the fit set, so the single page in the PDF has to
    // come from the fit stored in the file and not from a form that is small anyway.
    QVERIFY(call(control, "PrintGetPages(int)", {0}).toInt() > 1);
    const officeconversion::Run &pdf = officeConverted(QStringLiteral("pdf"));
    if (!pdf.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(pdf.finished, qPrintable(pdf.said));
    QCOMPARE(pdfPages(QDir(convertedFolder(QStringLiteral("pdf"))).filePath(QStringLiteral("page-fitted.pdf"))), 1);
}

void tst_CellExport::xlrdReadsNumbersAndCodes_data()
{
    // The text goes into a single cell whose number type is numType, 0 unless a row is about that
    // type. In the expected result the value is printed as Python prints a float, so 200 reads
    // 200.0, and a text has an empty format.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("numType");
    QTest::addColumn<QString>("read"); // kind|value|format as xlrd gives them

    QTest::newRow("measured value") << QStringLiteral("198.5") << 0 << QStringLiteral("number|198.5|0.0");
    // The zero lives in the format: the value is 12.3, and 0.00 makes it show as 12.30 again.
    QTest::newRow("trailing zero kept") << QStringLiteral("12.30") << 0 << QStringLiteral("number|12.3|0.00");
    QTest::newRow("typed whole number") << QStringLiteral("200") << 0 << QStringLiteral("number|200.0|0");
    QTest::newRow("count") << QStringLiteral("12") << 0 << QStringLiteral("number|12.0|0");
    QTest::newRow("strength") << QStringLiteral("30.5") << 0 << QStringLiteral("number|30.5|0.0");
    QTest::newRow("below one") << QStringLiteral("0.50") << 0 << QStringLiteral("number|0.5|0.00");
    QTest::newRow("negative deviation") << QStringLiteral("-3") << 0 << QStringLiteral("number|-3.0|0");
    // As a number this would read 1, so a code with leading zeros stays a text.
    QTest::newRow("leading zeros") << QStringLiteral("0001") << 0 << QStringLiteral("text|0001|");
    QTest::newRow("code with dashes") << QStringLiteral("BG-2026-12-0001") << 0
                                      << QStringLiteral("text|BG-2026-12-0001|");
    // A value alone is a number under a format that shows it as typed.
    QTest::newRow("exponent") << QStringLiteral("1e5") << 0 << QStringLiteral("number|100000.0|0e-0");
    QTest::newRow("plus sign") << QStringLiteral("+5") << 0 << QStringLiteral("number|5.0|\"+\"0");
    QTest::newRow("minus zero") << QStringLiteral("-0.0") << 0 << QStringLiteral("text|-0.0|");
    // Excel keeps 15 significant digits, so as a number the sixteenth would be lost.
    QTest::newRow("16 digits") << QStringLiteral("1234567890123456") << 0 << QStringLiteral("text|1234567890123456|");
    // The stored value is the fraction 0.875, and the percent format shows it multiplied by 100,
    // with the one decimal that was typed.
    QTest::newRow("percent") << QStringLiteral("87.5%") << 0 << QStringLiteral("number|0.875|00.0%");
    // The number type decides here: digits alone, like 200 above, become a number under type 0 but
    // stay a text under type 7.
    QTest::newRow("digits in a text-number cell") << QStringLiteral("2026") << 7 << QStringLiteral("text|2026|");
}

void tst_CellExport::xlrdReadsNumbersAndCodes()
{
    QFETCH(QString, text);
    QFETCH(int, numType);
    QFETCH(QString, read);
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python))
        QSKIP("python3 is not installed");
    if (!xlrdread::installed(python))
        QSKIP("python3-xlrd is not installed");
    CellWorkbook book;
    book.sheets[0].resize(1, 1);
    book.sheets[0].cell(1, 1).text = text;
    book.sheets[0].cell(1, 1).format.numType = numType;
    const QString path = m_dir.filePath(QStringLiteral("xlrd.xls"));
    // Written straight by the exporter, without a control, over the file of the previous row.
    QVERIFY(CellExcelExport::write(book, path));
    // formatting_info is needed for the format lookup: without it xlrd does not give the cell its
    // xf_index or fill the format tables.
    const xlrdread::Run xlrd = xlrdread::run(python, QStringLiteral(R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
cell = book.sheet_by_index(0).cell(0, 0)
if cell.ctype == xlrd.XL_CELL_NUMBER:
    print('number|%r|%s' % (cell.value, book.format_map[book.xf_list[cell.xf_index].format_key].format_str))
else:
    print('text|%s|' % cell.value)
)"),
        path);
    QVERIFY2(xlrd.ok, xlrd.error.constData());
    QCOMPARE(xlrd.output, read);
}

// Two texts past the 32767 characters a cell can hold. The first has 40000 and is simply cut. In
// the second, 32766 letters and the emoji's two units make 32768, one too many, so the cut falls
// inside the emoji and 32766 letters remain.
static CellWorkbook limitBook()
{
    CellWorkbook book;
    book.sheets[0].resize(2, 1);
    book.sheets[0].cell(1, 1).text = QString(40000, QLatin1Char('x'));
    // An emoji across the limit is left out whole, never halved.
    book.sheets[0].cell(1, 2).text = QString(32766, QLatin1Char('y')) + QStringLiteral("😀tail");
    return book;
}

// The file on disk is the memory of whether the work is done, and book is passed as a function so
// that the workbook is built only when it has to be written. The name shares the folder and suffix
// with addCase, so it must not equal a case's name. An empty answer means the export failed.
QString tst_CellExport::exportedOnce(const QString &name, CellWorkbook (*book)())
{
    const QString path = m_dir.filePath(name + QStringLiteral(".xls"));
    if (!QFileInfo::exists(path) && !CellExcelExport::write(book(), path))
        return QString();
    return path;
}

QString tst_CellExport::limitForm()
{
    return exportedOnce(QStringLiteral("limit"), limitBook);
}

void tst_CellExport::longestTextIsCutAtTheLimit()
{
    // Checked first, since officeConverted silently leaves out a form without a path, and the
    // failure would then show up only as a missing CSV file.
    QVERIFY(!limitForm().isEmpty());
    const officeconversion::Run &csv = officeConverted(QStringLiteral("csv"));
    if (!csv.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(csv.finished, qPrintable(csv.said));
    QFile f(QDir(convertedFolder(QStringLiteral("csv")))
                .filePath(QStringLiteral("limit-") + exportedNames(limitBook()).value(0) + QStringLiteral(".csv")));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QVector<QStringList> rows = parseCsv(QString::fromUtf8(f.readAll()));
    QCOMPARE(rows.size(), 2);
    // 40000 letters are cut to the limit itself, while the row below ends one short of it because
    // half an emoji may not be kept.
    QCOMPARE(rows[0].value(0), QString(32767, QLatin1Char('x')));
    QCOMPARE(rows[1].value(0), QString(32766, QLatin1Char('y')));
}

void tst_CellExport::largeWorkbookNeedsMoreThanOneFatMap()
{
    // Over 7 MB the container's sector map no longer fits its header; rows past the format's
    // 65536 are left out.
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    // 464 rows more than the format holds, so the cut at 65536 is exercised as well as the size.
    s.resize(66000, 8);
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= 8; ++c) {
            Cell &cell = s.cell(c, r);
            cell.hasNumber = true;
            // Row and column can be read back from the value: 655368 is row 65536, column 8. The
            // largest, 660008, still has six digits, which is as many as QString::number gives a
            // double by default.
            cell.number = r * 10 + c;
            cell.text = QString::number(cell.number);
        }
    }
    const QString path = m_dir.filePath(QStringLiteral("large.xls"));
    QVERIFY(CellExcelExport::write(book, path));
    // The header of a compound file lists 109 sectors of the sector map; each has 128 entries, and
    // each entry stands for 512 bytes. That is 7143424 bytes, and a smaller file would not reach
    // the case this test is for.
    QVERIFY(QFileInfo(path).size() > 109 * 128 * 512);
    const void *h = nullptr;
    QCOMPARE(freexl_open(path.toUtf8().constData(), &h), FREEXL_OK);
    auto closer = qScopeGuard([h] { freexl_close(h); });
    QCOMPARE(freexl_select_active_worksheet(h, 0), FREEXL_OK);
    unsigned int rows = 0;
    unsigned short cols = 0;
    QCOMPARE(freexl_worksheet_dimensions(h, &rows, &cols), FREEXL_OK);
    QCOMPARE(rows, 65536u);
    QCOMPARE(int(cols), 8);
    FreeXL_CellValue v;
    // Counted from 0, this is row 65536, column 8: the last cell kept, whose value shows that the
    // end of the file is reached through the longer sector map.
    QCOMPARE(freexl_get_cell_value(h, 65535, 7, &v), FREEXL_OK);
    QCOMPARE(v.type == FREEXL_CELL_INT ? double(v.value.int_value) : v.value.double_value, 655368.0);
}

void tst_CellExport::sheetNames_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("forbidden characters")
        << QStringList {QStringLiteral("a/b\\c[d]e:f*g?h")} << QStringList {QStringLiteral("a_b_c_d_e_f_g_h")};
    // A label with nothing usable in it gets a name from its position, which starts at 0 in the
    // call and at 1 in the name.
    QTest::newRow("empty and blank") << QStringList {QString(), QStringLiteral("  ")}
                                     << QStringList {QStringLiteral("Sheet1"), QStringLiteral("Sheet2")};
    QTest::newRow("apostrophes at the ends")
        << QStringList {QStringLiteral("'quoted'")} << QStringList {QStringLiteral("quoted")};
    // Excel takes sheet names that differ in case alone for the same name, so the later ones get a
    // number while keeping their own spelling.
    QTest::newRow("same name in other case")
        << QStringList {QStringLiteral("Sheet"), QStringLiteral("SHEET"), QStringLiteral("sheet")}
        << QStringList {QStringLiteral("Sheet"), QStringLiteral("SHEET(2)"), QStringLiteral("sheet(3)")};
    QTest::newRow("32 characters") << QStringList {QString(32, QLatin1Char('x'))}
                                   << QStringList {QString(31, QLatin1Char('x'))};
    // Thirty letters and the emoji's two units make 32, one over the 31 allowed; the emoji goes as
    // a whole, leaving 30.
    QTest::newRow("emoji across the limit") << QStringList {QString(30, QLatin1Char('x')) + QStringLiteral("😀")}
                                            << QStringList {QString(30, QLatin1Char('x'))};
    // Both labels are the same once cut to 31, so the second gives up three more letters for its
    // suffix: 28 and "(2)" are 31 again.
    QTest::newRow("long duplicates") << QStringList {QString(40, QLatin1Char('y')), QString(35, QLatin1Char('y'))}
                                     << QStringList {QString(31, QLatin1Char('y')),
                                            QString(28, QLatin1Char('y')) + QStringLiteral("(2)")};
}

void tst_CellExport::sheetNames()
{
    QFETCH(QStringList, labels);
    QFETCH(QStringList, names);
    // Passed to every call of the row and not filled here: sheetName has to record the names it
    // gives out in it, or the duplicates below would not be told apart. The calls must therefore
    // go in sheet order.
    QStringList taken;
    QStringList got;
    for (int k = 0; k < labels.size(); ++k)
        got.append(CellExcelExport::sheetName(labels[k], taken, k));
    QCOMPARE(got, names);
}

void tst_CellExport::headerCodes_data()
{
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    // The letters differ between the two sides: our &S, the number of pages, is &N in the
    // workbook, while our &N is the sheet's name there, &A.
    QTest::newRow("page of pages") << QStringLiteral("第&P页 共&S页") << QStringLiteral("第&P页 共&N页");
    QTest::newRow("sheet, date, time") << QStringLiteral("&N &d &T") << QStringLiteral("&A &D &T");
    QTest::newRow("doubled ampersand") << QStringLiteral("A&&B") << QStringLiteral("A&&B");
    // An ampersand that starts none of our codes is doubled to stay a character; left alone, &B
    // would switch to bold in Excel.
    QTest::newRow("lone ampersands") << QStringLiteral("R&B &") << QStringLiteral("R&&B &&");
    // In Excel &L starts the left section and &20 sets the font size, so both must come out as
    // plain text.
    QTest::newRow("format codes of theirs stay text") << QStringLiteral("&L&20") << QStringLiteral("&&L&&20");
}

void tst_CellExport::headerCodes()
{
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QCOMPARE(CellBiffSheet::headerCodes(ours), theirs);
}

void tst_CellExport::unwritablePathAnswersZero()
{
    CellControl c(nullptr);
    // The folders in the path do not exist, so the file cannot be created, and the call has to
    // answer 0 where addCase expects 1 for success.
    QCOMPARE(call(c, "ExportExcelFile(string)", {m_dir.filePath(QStringLiteral("missing/dir/x.xls"))}).toInt(), 0);
}

QTEST_MAIN(tst_CellExport)
