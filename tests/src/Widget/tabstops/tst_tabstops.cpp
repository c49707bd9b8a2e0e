// Tab and Shift+Tab on every template of the demo library, pressed on the shown table: from every
// cell a user fills to the next and the previous in reading order, from the last round to the
// first; never onto a text of the form itself or a value the program computes. What is typed
// before a Tab stays where it was typed, also at the next opening.
#include "CellDocument.h"
#include "CellView.h"
#include "CllTestTable.h"

#include <functional>

#include <QDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace clltest;

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

QString cellName(const QPoint &p)
{
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}

QString names(const QList<QPoint> &cells)
{
    QStringList out;
    for (const QPoint &p : cells)
        out << cellName(p);
    return out.join(QLatin1Char(' '));
}

// The cells the configuration names on sheet 0, read from its XML by element name: false for
// what the program computes (counts, check records, results, conclusions, texts taken from other
// tables, the log's weekday), true for the rest. Tolerances and the disclosure's end row name
// no cell to fill.
QHash<QPair<int, int>, bool> namedCells(const QByteArray &config)
{
    struct Named
    {
        QString name, parent;
        int column, row;
    };
    QList<Named> all;
    QSet<int> readingRows;
    QXmlStreamReader xml(config);
    QStringList path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            path.removeLast();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QString name = xml.name().toString();
        if (a.hasAttribute(QLatin1String("x")) && a.hasAttribute(QLatin1String("y"))
            && a.value(QLatin1String("sheet")).toInt() == 0) {
            all.append({name, path.value(path.size() - 1), a.value(QLatin1String("y")).toInt(),
                a.value(QLatin1String("x")).toInt()});
            if (name == QLatin1String("random"))
                readingRows << a.value(QLatin1String("x")).toInt();
        }
        path << name;
    }
    const QStringList computedSections {QStringLiteral("jyp-summary"), QStringLiteral("jyp-summary-filling"),
        QStringLiteral("fx-summary"), QStringLiteral("fx-summary-filling"), QStringLiteral("countDis")};
    const QStringList computed {QStringLiteral("minimum"), QStringLiteral("record"), QStringLiteral("result"),
        QStringLiteral("constructtion-result"), QStringLiteral("supervisor-result"), QStringLiteral("DaysOfTheWeek")};
    // A summary writes a record a row, from its configured cell down: 15 lots or 8 sub-items.
    const QStringList lotRows {QStringLiteral("jypname"), QStringLiteral("jypcapacity"), QStringLiteral("jypsite"),
        QStringLiteral("jypresult"), QStringLiteral("jypconclusion")};
    const QStringList subItemRows {QStringLiteral("Ffxname"), QStringLiteral("Fzfbname"), QStringLiteral("Fjypnumber"),
        QStringLiteral("Fresult"), QStringLiteral("Fconclusion")};
    QHash<QPair<int, int>, bool> cells;
    for (const Named &n : qAsConst(all)) {
        if (n.name == QLatin1String("formula") || n.name == QLatin1String("tcContentEndPos"))
            continue;
        const bool program = computedSections.contains(n.parent) || computed.contains(n.name)
            || (n.name == QLatin1String("actual") && readingRows.contains(n.row));
        const int rows = n.parent == QLatin1String("jyp-summary-filling") && lotRows.contains(n.name) ? 15
            : n.parent == QLatin1String("fx-summary-filling") && subItemRows.contains(n.name)         ? 8
                                                                                                      : 1;
        for (int r = 0; r < rows; ++r) {
            const QPair<int, int> key(n.column, n.row + r);
            cells.insert(key, cells.value(key, true) && !program);
        }
    }
    return cells;
}

// The cells of the template's sheet 0 a user fills, in reading order: each open cell the
// configuration names for the user (a block by its top-left), and each blank the form's lines
// rule round its left and top, but for the blanks of a row of check cells (its choices are
// ticked) and a blank block over several rows with a label to its right in each (a bracket).
QList<QPoint> expectedStops(const CellWorkbook &book, const QByteArray &config)
{
    const CellSheet &s = book.sheets.first();
    QHash<QPair<int, int>, bool> named;
    const QHash<QPair<int, int>, bool> configured = namedCells(config);
    for (auto it = configured.cbegin(); it != configured.cend(); ++it) {
        const int m = s.mergeAt(it.key().first, it.key().second);
        const QPair<int, int> at = m < 0 ? it.key() : qMakePair(s.merges[m].c1, s.merges[m].r1);
        named.insert(at, named.value(at, true) && it.value());
    }
    auto choices = [&](int r) {
        for (int c = 1; c <= s.cols; ++c) {
            if (s.cell(c, r).type == 4)
                return true;
        }
        return false;
    };
    auto bracket = [&](int m) {
        if (m < 0 || s.merges[m].r2 == s.merges[m].r1)
            return false;
        for (int r = s.merges[m].r1; r <= s.merges[m].r2; ++r) {
            bool label = false;
            for (int c = s.merges[m].c2 + 1; c <= s.cols && !label; ++c)
                label = !s.cell(c, r).text.isEmpty() && !named.contains({c, r});
            if (!label)
                return false;
        }
        return true;
    };
    QList<QPoint> stops;
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= s.cols; ++c) {
            const int m = s.mergeAt(c, r);
            if (m >= 0 && (s.merges[m].c1 != c || s.merges[m].r1 != r))
                continue;
            const Cell &cell = s.cell(c, r);
            if (s.rowHidden[r] || s.colHidden[c] || cell.type == 4 || (cell.format.input & 5) == 5)
                continue;
            const auto it = named.constFind({c, r});
            const bool ruled
                = s.edge(CellSheet::Vertical, c, r).style > 1 && s.edge(CellSheet::Horizontal, c, r).style > 1;
            if (it != named.cend() ? it.value() : cell.text.isEmpty() && ruled && !choices(r) && !bracket(m))
                stops << QPoint(c, r);
        }
    }
    return stops;
}

struct Shown
{
    Table t;
    CellView *view = nullptr;
    QByteArray config;
    CellWorkbook book; // the template's document as read apart from the control
};

bool openShown(const QString &file, Shown &s, const CellWorkbook *instead = nullptr)
{
    QByteArray document;
    if (!readTableFile(kTemplates + QLatin1Char('/') + file, document, s.config)
        || !CellDocument::load(document, &s.book))
        return false;
    s.t = openTable(instead ? *instead : s.book, s.config);
    s.t.control->resize(1400, 1000);
    s.t.control->show();
    if (!QTest::qWaitForWindowExposed(s.t.control.get(), 10000))
        return false;
    QApplication::setActiveWindow(s.t.control.get());
    s.view = static_cast<CellView *>(s.t.cell()->view());
    s.view->setFocus();
    return true;
}

QPoint active(const Table &t)
{
    return QPoint(t.control->dynamicCall("GetCurrentCol()").toInt(), t.control->dynamicCall("GetCurrentRow()").toInt());
}

QWidget *focused(CellView *view)
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : view;
}

void click(CellView *view, const QPoint &cell)
{
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(cell.x(), cell.y()).center());
}

void press(CellView *view, bool back)
{
    QTest::keyClick(focused(view), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
}

void type(CellView *view, const QString &text)
{
    for (const QChar ch : text)
        QTest::keyClick(focused(view), ch.toLatin1());
}

QStringList templateFiles()
{
    return QDir(kTemplates).entryList({QStringLiteral("*.ydk")}, QDir::Files, QDir::Name);
}

// The demo form with rows added below it, ruled or bare, each cell's input mode given by mode(the
// added row's number from 1, column); the first added row, or 0 when the form cannot be read.
int grownDemoSheet(CellWorkbook &grown, int rows, bool ruled, const std::function<int(int, int)> &mode)
{
    QByteArray document, config;
    if (!readTableFile(kTemplates + QStringLiteral("/demo-tpl-01.ydk"), document, config)
        || !CellDocument::load(document, &grown))
        return 0;
    CellSheet &sheet = grown.sheets[0];
    const int from = sheet.rows + 1;
    sheet.insertRows(from, rows, false);
    const CellBorder line {ruled ? 2 : 0, -1};
    for (int r = from; r < from + rows; ++r) {
        for (int c = 1; c <= sheet.cols + 1; ++c) {
            if (c <= sheet.cols) {
                sheet.cell(c, r).format.setInputMode(mode(r - from + 1, c));
                sheet.setEdge(CellSheet::Horizontal, c, r + 1, line);
            }
            sheet.setEdge(CellSheet::Vertical, c, r, line);
        }
    }
    return from;
}

} // namespace

class tst_TabStops : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tabWalksEveryCellAUserFills_data();
    void tabWalksEveryCellAUserFills();
    void nextValueLandsOnTheNextCell_data();
    void nextValueLandsOnTheNextCell();
    void tabFromACellThatIsNoStop_data();
    void tabFromACellThatIsNoStop();
    void typedBlanksStayStopsWhenReopened();
    void rowsAskedAboutAreNamedAsInTheWholeSheet_data();
    void rowsAskedAboutAreNamedAsInTheWholeSheet();
    void landingOnTheLotsPlaceAgainChangesNothing_data();
    void landingOnTheLotsPlaceAgainChangesNothing();
    void crossingLockedRowsReadsNoMoreOfThem_data();
    void crossingLockedRowsReadsNoMoreOfThem();
    void pressReadsTheRowsItCrossesNotTheSheet_data();
    void pressReadsTheRowsItCrossesNotTheSheet();
};

void tst_TabStops::initTestCase()
{
    CellControl::registerControl();
    QVERIFY(templateFiles().size() >= 9);
}

void tst_TabStops::tabWalksEveryCellAUserFills_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &file : templateFiles())
        QTest::newRow(qPrintable(file)) << file;
}

// From every stop Tab lands on the next and Shift+Tab on the previous, each once round.
void tst_TabStops::tabWalksEveryCellAUserFills()
{
    QFETCH(QString, file);
    Shown s;
    QVERIFY(openShown(file, s));
    const QList<QPoint> stops = expectedStops(s.book, s.config);
    QVERIFY(stops.size() > 1);
    QList<QPoint> namedStops;
    for (const QPoint &cell : s.t.controller->userCells(0).value_or(QPolygon()))
        namedStops << cell;
    QCOMPARE(names(namedStops), names(stops));
    qInfo("%s: %d cells a user fills", qPrintable(file), int(stops.size()));

    click(s.view, stops.first());
    QCOMPARE(active(s.t), stops.first());
    // A value typed into each before its Tab: none lands on another's cell.
    ShownMessages shown;
    QList<QPoint> forth, back;
    for (int k = 0; k < stops.size(); ++k) {
        type(s.view, QString::number(100 + k));
        press(s.view, false);
        forth << active(s.t);
    }
    QStringList misplaced;
    for (int k = 0; k < stops.size(); ++k) {
        const QString now = s.t.text(stops.at(k).x(), stops.at(k).y());
        if (!now.startsWith(QString::number(100 + k)))
            misplaced << cellName(stops.at(k)) + QLatin1Char('=') + now;
    }
    QCOMPARE(misplaced.join(QLatin1Char(' ')), QString());
    for (int k = 0; k < stops.size(); ++k) {
        press(s.view, true);
        back << active(s.t);
    }
    QList<QPoint> expectForth = stops.mid(1) + stops.mid(0, 1);
    QList<QPoint> expectBack;
    for (int k = stops.size() - 1; k >= 0; --k)
        expectBack << stops.at(k);
    QCOMPARE(names(forth), names(expectForth));
    QCOMPARE(names(back), names(expectBack));
    s.t.control->hide();
}

void tst_TabStops::nextValueLandsOnTheNextCell_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<bool>("back");
    QTest::addColumn<QPoint>("next");
    QTest::addColumn<QString>("kept"); // what the first cell holds of "3"
    const QString lot = QStringLiteral("demo-tpl-01.ydk"), form = QStringLiteral("demo-tpl-05.ydk");
    const QString log = QStringLiteral("demo-tpl-08.ydk");
    QTest::newRow("lot: 主控项目's first reading to its second") << lot << QPoint(7, 8) << false << QPoint(8, 8) << "3";
    // The inspected count is the user's where there are no readings for the program to count.
    QTest::newRow("lot: 主控项目's last reading to the next row's count")
        << lot << QPoint(14, 8) << false << QPoint(6, 9) << "3";
    QTest::newRow("lot: 长、宽's last reading past 检查记录 and 检查结果")
        << lot << QPoint(14, 10) << false << QPoint(7, 11) << "3";
    // The capacity takes its unit.
    QTest::newRow("lot: 检验批容量 to 分包单位") << lot << QPoint(14, 4) << false << QPoint(3, 5) << "3t";
    QTest::newRow("lot: 日期 past the conclusion to 专业监理工程师")
        << lot << QPoint(14, 23) << false << QPoint(6, 25) << "3";
    QTest::newRow("lot: the last date round to 编号") << lot << QPoint(14, 25) << false << QPoint(14, 2) << "3";
    QTest::newRow("lot: Shift+Tab from 编号 round to the last date")
        << lot << QPoint(14, 2) << true << QPoint(14, 25) << "3";
    QTest::newRow("lot: Shift+Tab from 长、宽 back past the tolerance")
        << lot << QPoint(7, 10) << true << QPoint(14, 9) << "3";
    QTest::newRow("form: 附件 past (共  页)") << form << QPoint(2, 7) << false << QPoint(2, 8) << "3";
    QTest::newRow("form: 附件 to 施工单位's name") << form << QPoint(2, 8) << false << QPoint(2, 9) << "3";
    QTest::newRow("form: 日期 past 审查或验收意见： to the opinion")
        << form << QPoint(6, 12) << false << QPoint(2, 13) << "3";
    QTest::newRow("log: 施工部位 past 生产情况记录") << log << QPoint(2, 9) << false << QPoint(2, 10) << "3";
    QTest::newRow("log: Shift+Tab from the record past its label")
        << log << QPoint(2, 11) << true << QPoint(2, 10) << "3";
}

void tst_TabStops::tabFromACellThatIsNoStop_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &file : templateFiles())
        QTest::newRow(qPrintable(file)) << file;
}

// From a label, a value the program computes, a cell inside a block or a blank nobody fills, Tab
// goes on to the next cell a user fills in reading order and Shift+Tab back to the one before it,
// round past either end: never to the cell after, nor stays.
void tst_TabStops::tabFromACellThatIsNoStop()
{
    QFETCH(QString, file);
    Shown s;
    QVERIFY(openShown(file, s));
    const QList<QPoint> stops = expectedStops(s.book, s.config);
    QVERIFY(stops.size() > 1);
    auto before = [](const QPoint &a, const QPoint &b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); };
    const CellSheet &sheet = s.book.sheets.first();
    QStringList wrong;
    int from = 0;
    for (int r = 1; r <= sheet.rows; ++r) {
        for (int c = 1; c <= sheet.cols; ++c) {
            const QPoint cell(c, r);
            if (stops.contains(cell))
                continue;
            for (const bool back : {false, true}) {
                s.t.cell()->userClick(c, r, 1);
                if (active(s.t) != cell)
                    break; // a hidden cell: the click leaves the cursor
                QPoint expected = back ? stops.last() : stops.first();
                for (const QPoint &stop : stops) {
                    if (back ? before(stop, cell) : before(cell, stop)) {
                        expected = stop;
                        if (!back)
                            break;
                    }
                }
                press(s.view, back);
                const QPoint now = active(s.t);
                if (now != expected)
                    wrong << QStringLiteral("%1 from %2: %3, not %4")
                                 .arg(back ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"), cellName(cell),
                                     cellName(now), cellName(expected));
                from += back ? 1 : 0;
            }
        }
    }
    QVERIFY(from > 0);
    QCOMPARE(wrong.join(QLatin1Char('\n')), QString());
    s.t.control->hide();
}

// Typing 3, Tab, 4 as a person does: 4 lands on the next cell a user fills, 3 stays where it was
// typed, and nothing else of the form changes but what the program computes from them.
void tst_TabStops::nextValueLandsOnTheNextCell()
{
    QFETCH(QString, file);
    QFETCH(QPoint, start);
    QFETCH(bool, back);
    QFETCH(QPoint, next);
    QFETCH(QString, kept);
    Shown s;
    QVERIFY(openShown(file, s));
    const CellSheet before = s.t.cell()->workbook().sheets.first();
    click(s.view, start);
    QCOMPARE(active(s.t), start);
    ShownMessages shown;
    type(s.view, QStringLiteral("3"));
    press(s.view, back);
    QCOMPARE(active(s.t), next);
    type(s.view, QStringLiteral("4"));
    press(s.view, back);
    QCOMPARE(s.t.text(start.x(), start.y()), kept);
    QCOMPARE(s.t.text(next.x(), next.y()), QStringLiteral("4"));
    // No text of the form itself changed.
    const CellSheet &now = s.t.cell()->workbook().sheets.first();
    for (int r = 1; r <= before.rows; ++r) {
        for (int c = 1; c <= before.cols; ++c) {
            const Cell &was = before.cell(c, r);
            if ((was.format.input & 8) && !was.text.isEmpty())
                QVERIFY2(now.cell(c, r).text == was.text, qPrintable(cellName(QPoint(c, r))));
        }
    }
    s.t.control->hide();
}

// A blank of the form the user filled is still a cell a user fills at the next opening, and a
// label typed over is still the form's own.
void tst_TabStops::typedBlanksStayStopsWhenReopened()
{
    Shown s;
    QVERIFY(openShown(QStringLiteral("demo-tpl-08.ydk"), s));
    const QPoint site(2, 9), label(1, 10), record(2, 10);
    s.t.cell()->userEdit(site.x(), site.y(), QStringLiteral("三层顶板"));
    s.t.cell()->userEdit(label.x(), label.y(), QStringLiteral("生产记录"));
    const CellWorkbook saved = s.t.cell()->workbook();
    const CellWorkbook reread = [&] {
        CellWorkbook b;
        CellDocument::load(CellDocument::save(saved), &b);
        return b;
    }();
    Shown again;
    QVERIFY(openShown(QStringLiteral("demo-tpl-08.ydk"), again, &reread));
    QCOMPARE(again.t.text(site.x(), site.y()), QStringLiteral("三层顶板"));
    click(again.view, QPoint(5, 8));
    press(again.view, false);
    QCOMPARE(active(again.t), site);
    press(again.view, false);
    QCOMPARE(active(again.t), record);
    press(again.view, true);
    QCOMPARE(active(again.t), site);
    again.t.control->hide();
    s.t.control->hide();
}

void tst_TabStops::rowsAskedAboutAreNamedAsInTheWholeSheet_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("run"); // rows a question asks about
    for (const QString &file : templateFiles()) {
        for (int run : {1, 2, 3, 7})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 rows").arg(file).arg(run))) << file << run;
    }
}

// Asked about a few rows at a time, as Tab asks near the cursor, the controller names in them
// what it names there when asked about the whole sheet: blocks and brackets cut by the rows
// asked included.
void tst_TabStops::rowsAskedAboutAreNamedAsInTheWholeSheet()
{
    QFETCH(QString, file);
    QFETCH(int, run);
    QByteArray document, config;
    CellWorkbook book;
    QVERIFY(readTableFile(kTemplates + QLatin1Char('/') + file, document, config));
    QVERIFY(CellDocument::load(document, &book));
    Table t = openTable(book, config);
    const std::optional<QPolygon> whole = t.controller->userCells(0);
    QVERIFY(whole);
    const int rows = book.sheets.first().rows;
    QList<QPoint> wanted, named;
    for (const QPoint &cell : *whole)
        wanted << cell;
    for (int first = 1; first <= rows; first += run) {
        const std::optional<QPolygon> part = t.controller->userCells(0, first, first + run - 1);
        QVERIFY(part);
        for (const QPoint &cell : *part) {
            QVERIFY2(cell.y() >= first && cell.y() < first + run, qPrintable(cellName(cell)));
            named << cell;
        }
    }
    QCOMPARE(names(named), names(wanted));
}

void tst_TabStops::landingOnTheLotsPlaceAgainChangesNothing_data()
{
    QTest::addColumn<QString>("there"); // the key that lands on 检验批部位
    QTest::addColumn<QString>("away"); // the key that leaves it

    QTest::newRow("Tab") << "Tab"
                         << "Backtab";
    QTest::newRow("Shift+Tab") << "Backtab"
                               << "Tab";
}

// Landing on the lot's 检验批部位 sets its list of places each time; once it holds them, landing
// there again changes nothing of the table: no change is counted (closing asks nothing) and the
// next press asks the controller for no stops.
void tst_TabStops::landingOnTheLotsPlaceAgainChangesNothing()
{
    QFETCH(QString, there);
    QFETCH(QString, away);
    Shown s;
    QVERIFY(openShown(QStringLiteral("demo-tpl-01.ydk"), s));
    const QPoint place(14, 5);
    const QList<QPoint> stops = expectedStops(s.book, s.config);
    const int at = stops.indexOf(place);
    QVERIFY(at > 0 && at + 1 < stops.size());
    int questions = 0;
    QObject::connect(s.t.control.get(), &QAxWidget::signal, s.t.control.get(),
        [&](const QString &name, int, void *) { questions += name.startsWith(QLatin1String("TabCells(")) ? 1 : 0; });
    auto key = [&](const QString &name) { press(s.view, name == QLatin1String("Backtab")); };
    click(s.view, there == QLatin1String("Tab") ? stops.at(at - 1) : stops.at(at + 1));
    // The first landing sets the list of places, which the cell lacked.
    key(there);
    QCOMPARE(active(s.t), place);
    key(away);
    const qulonglong changes = s.t.control->dynamicCall("GetChangeCount()").toULongLong();
    const int asked = questions;
    for (int k = 0; k < 2; ++k) {
        key(there);
        QCOMPARE(active(s.t), place);
        key(away);
    }
    QCOMPARE(s.t.control->dynamicCall("GetChangeCount()").toULongLong(), changes);
    QCOMPARE(questions, asked);
    s.t.control->hide();
}

void tst_TabStops::crossingLockedRowsReadsNoMoreOfThem_data()
{
    QTest::addColumn<int>("rows"); // rows below the form
    QTest::addColumn<bool>("ruled"); // each ruled round, or bare
    QTest::addColumn<bool>("locked"); // or open (and then bare: no stops either)
    QTest::addColumn<QString>("change"); // made before the press

    QTest::newRow("3,000 ruled, a far cell locked anew") << 3000 << true << true << "SetCellInput";
    QTest::newRow("3,000 bare, a far cell locked anew") << 3000 << false << true << "SetCellInput";
    QTest::newRow("20,000 ruled, a row inserted among them") << 20000 << true << true << "InsertRow2";
    QTest::newRow("20,000 bare, a row inserted among them") << 20000 << false << true << "InsertRow2";
    QTest::newRow("3,000 open and bare, a far cell locked anew") << 3000 << false << false << "SetCellInput";
    QTest::newRow("20,000 open and bare, a row inserted among them") << 20000 << false << false << "InsertRow2";
}

// Tab from the lot's last stop over a long stretch of rows without stops below it round to its
// first stop, the first press after a change: the control is asked about each row once, in few
// questions, and the controller reads each row once, as a reading of the whole sheet did: of
// locked rows their input modes and kinds only, not their lines; of bare ones no more than
// their own lines to know the sheet a form (the lines the form has above them are looked for
// once a press, not again for each question about a bare run).
void tst_TabStops::crossingLockedRowsReadsNoMoreOfThem()
{
    QFETCH(int, rows);
    QFETCH(bool, ruled);
    QFETCH(bool, locked);
    QFETCH(QString, change);
    CellWorkbook grown;
    const int from = grownDemoSheet(grown, rows, ruled, [locked](int, int) { return locked ? 5 : 0; });
    QVERIFY(from > 0);
    Shown s;
    QVERIFY(openShown(QStringLiteral("demo-tpl-01.ydk"), s, &grown));
    const QList<QPoint> stops = expectedStops(s.book, s.config);
    QVERIFY(stops.size() > 1);
    click(s.view, stops.last());
    QCOMPARE(active(s.t), stops.last());
    const int all = s.t.control->dynamicCall("GetRows(int)", 0).toInt() - 1;
    const int cols = s.t.control->dynamicCall("GetCols(int)", 0).toInt() - 1;
    if (change == QLatin1String("InsertRow2"))
        QCOMPARE(s.t.control->dynamicCall("InsertRow2(int, int, int, int)", all - 10, 1, 0, 2).toInt(), 1);
    else
        QCOMPARE(s.t.control->dynamicCall("SetCellInput(int, int, int, int)", cols, all, 0, 7).toInt(), 1);
    int questions = 0;
    QObject::connect(s.t.control.get(), &QAxWidget::signal, s.t.control.get(),
        [&](const QString &name, int, void *) { questions += name.startsWith(QLatin1String("TabCells(")) ? 1 : 0; });
    const qint64 read = s.t.cell()->cellsReadInBatches();
    press(s.view, false);
    QCOMPARE(active(s.t), stops.first());
    // Twice the rows each question, up to the sheet's end.
    QVERIFY2(questions <= 10, qPrintable(QString::number(questions)));
    // Each row's input modes and kinds, and an open one's lines; the form's rows may be read
    // whole, and the run of rows before a bare one again.
    const qint64 cells = s.t.cell()->cellsReadInBatches() - read;
    const int each = locked ? 2 : 3;
    QVERIFY2(cells <= qint64(each) * (all + 1) * cols + 4 * (from + CellControl::TabRowsAsked) * cols,
        qPrintable(QString::number(cells)));
    s.t.control->hide();
}

void tst_TabStops::pressReadsTheRowsItCrossesNotTheSheet_data()
{
    QTest::addColumn<bool>("lockedFarCell"); // after a first press, a far cell locked anew

    QTest::newRow("the first press after the opening") << false;
    QTest::newRow("the first press after a far cell's lock") << true;
}

// The lot over 20,000 locked ruled rows with a blank every 1,000: Tab from a blank to the next,
// over rows not asked about yet, asks about the rows it crosses (twice those at most), and the
// controller reads no more than those: never the sheet to its end.
void tst_TabStops::pressReadsTheRowsItCrossesNotTheSheet()
{
    QFETCH(bool, lockedFarCell);
    const int rows = 20000, every = 1000, column = 2;
    CellWorkbook grown;
    const int from
        = grownDemoSheet(grown, rows, true, [](int added, int c) { return added % every == 0 && c == column ? 0 : 5; });
    QVERIFY(from > 0);
    Shown s;
    QVERIFY(openShown(QStringLiteral("demo-tpl-01.ydk"), s, &grown));
    const int cols = s.t.control->dynamicCall("GetCols(int)", 0).toInt() - 1;
    auto pressFrom = [&](int row) {
        s.t.control->dynamicCall("MoveToCell(int, int)", column, row);
        press(s.view, false);
        return active(s.t);
    };
    int blank = from + every - 1;
    if (lockedFarCell) {
        QCOMPARE(pressFrom(blank), QPoint(column, blank + every));
        QCOMPARE(s.t.control->dynamicCall("SetCellInput(int, int, int, int)", cols, from + rows - 1, 0, 7).toInt(), 1);
        blank += 5 * every;
    }
    int questions = 0;
    QObject::connect(s.t.control.get(), &QAxWidget::signal, s.t.control.get(),
        [&](const QString &name, int, void *) { questions += name.startsWith(QLatin1String("TabCells(")) ? 1 : 0; });
    const qint64 read = s.t.cell()->cellsReadInBatches();
    QCOMPARE(pressFrom(blank), QPoint(column, blank + every));
    // The run round the cursor, then 128, 256, 512 and 1,024 rows.
    QVERIFY2(questions <= 5, qPrintable(QString::number(questions)));
    // The rows asked about (the stretch crossed, twice it at most): the input modes, kinds and
    // lines of each; the sheet to its end would be ten times as many.
    const qint64 cells = s.t.cell()->cellsReadInBatches() - read;
    const qint64 asked = 2 * every + 2 * CellControl::TabRowsAsked;
    QVERIFY2(cells <= 3 * asked * cols, qPrintable(QString::number(cells)));
    s.t.control->hide();
}

QTEST_MAIN(tst_TabStops)
#include "tst_tabstops.moc"
