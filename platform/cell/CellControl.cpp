#include "CellControl.h"
#include "CellLog.h"

#include "CellArgs.h"
#include "CellDocument.h"
#include "CellFormula.h"
#include "CellOperations_p.h"
#include "CellPainter.h"
#include "CellSignature.h"
#include "CellTextLines.h"
#include "CellTextMeasurer.h"
#include "CellView.h"
#include "CellWrapKey.h"
#include "QAxWidget.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QTimer>
#include <QtNumeric>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

const char *const CellControl::ClassId = "01E85C96-0576-423C-AA35-4DE078412088";

namespace {

constexpr int UndoDepth = 50;
bool logNewControls = false;

struct Resolved
{
    const void *op; // null: no operation of that name and count
    int count; // -1: the signature names no parameters; the values decide
    QByteArray name;
    QByteArray normalized;
};

} // namespace

void CellControl::registerControl()
{
    QAxWidget::registerControl(QLatin1String(ClassId), [](QAxWidget *host) { return new CellControl(host); });
}

CellControl::CellControl(QAxWidget *host)
    : m_host(host)
    , m_context(new QObject)
{
    m_logCalls = logNewControls;
    resetViews();
}

void CellControl::setCallLogForNewControls(bool on)
{
    logNewControls = on;
}

CellControl::~CellControl()
{
    delete m_view.data();
}

QWidget *CellControl::view()
{
    // Only hosted controls have a view; it builds its scroll bars, tabs and editor when first shown.
    if (!m_view && m_host)
        m_view = new CellView(this);
    return m_view.data();
}

void CellControl::notifyView()
{
    if (m_view)
        m_view->modelChanged();
}

void CellControl::raiseChanged(const QVector<QPoint> &cells)
{
    const int sheet = m_cur;
    for (const QPoint &p : cells) {
        QVariantList args {p.x(), p.y(), sheet};
        fire("ChangeCell(int,int,int)", args);
    }
    if (!cells.isEmpty())
        raiseChangesDone();
}

void CellControl::raiseChangesDone(bool replayed)
{
    // Said with the event itself: a handler that waits in an event loop of its own (a service
    // call) must still know what it follows when it goes on.
    QVariantList args {replayed ? 1 : 0};
    fire("ChangesDone(int)", args);
}

void CellControl::raiseChangedSince(const CellWorkbook &before, bool replayed)
{
    QVector<std::array<int, 3>> cells;
    bool resized = before.sheets.size() != m_book.sheets.size();
    for (int s = 0; s < m_book.sheets.size() && !resized; ++s) {
        const CellSheet &now = m_book.sheets.at(s), &then = before.sheets.at(s);
        if (now.rows != then.rows || now.cols != then.cols || now.cellRows.size() != then.cellRows.size()) {
            resized = true;
            break;
        }
        for (int r = 1; r <= now.rows; ++r) {
            // Rows a change did not touch are still shared with the snapshot.
            if (now.cellRows.at(r - 1).isSharedWith(then.cellRows.at(r - 1)))
                continue;
            for (int c = 1; c <= now.cols; ++c) {
                if (now.cell(c, r) != then.cell(c, r))
                    cells.append({c, r, s});
            }
        }
    }
    if (resized && !m_book.sheets.isEmpty())
        cells = {{m_views[m_cur].col, m_views[m_cur].row, m_cur}};
    for (const auto &cell : qAsConst(cells)) {
        QVariantList args {cell[0], cell[1], cell[2]};
        fire("ChangeCell(int,int,int)", args);
    }
    if (!cells.isEmpty())
        raiseChangesDone(replayed);
}

namespace {

// Signatures are string literals at the call sites: each spelling is parsed once, and its
// address finds it again without hashing the text (the text confirms it, as a caller may pass a
// buffer that later holds another signature).
using ResolvedEntry = std::pair<const std::string, Resolved>;
struct KnownAddress
{
    const char *address;
    const ResolvedEntry *entry;
};
constexpr int KnownAddressCount = 1024; // far more than the literals of one run
KnownAddress knownAddresses[KnownAddressCount];

Q_NEVER_INLINE const Resolved &resolveText(const char *signature, KnownAddress &known)
{
    static std::unordered_map<std::string, Resolved> byText;
    auto it = byText.find(signature);
    if (it == byText.end()) {
        const CellSignature parsed = CellSignature::parse(signature);
        Resolved r {nullptr, parsed.paramCount, parsed.name, parsed.normalized};
        if (parsed.paramCount >= 0)
            r.op = CellOperations::lookup(CellSignature::key(parsed.name, parsed.paramCount));
        it = byText.emplace(signature, r).first;
    }
    known = {signature, &*it};
    return it->second;
}

const Resolved &resolve(const char *signature)
{
    const quint64 address = quint64(quintptr(signature));
    KnownAddress &known = knownAddresses[(address * 0x9e3779b97f4a7c15ull) >> 54];
    if (known.address == signature && std::strcmp(known.entry->first.c_str(), signature) == 0)
        return known.entry->second;
    return resolveText(signature, known);
}

} // namespace

QVariant CellControl::invoke(const char *signature, QVariantList &args)
{
    CellArgs a(args);
    return call(signature, a);
}

QVariant CellControl::invokeValues(const char *signature, const QVariant *const *values, int count)
{
    CellArgs a(values, count);
    return call(signature, a);
}

QVariant CellControl::call(const char *signature, CellArgs &a)
{
    const Resolved &res = resolve(signature);
    int count = res.count;
    const CellOperations::Entry *op = static_cast<const CellOperations::Entry *>(res.op);
    if (count < 0) {
        // No parameter list: a property read/write or a method given only values.
        count = 0;
        while (count < a.size() && a.at(count).isValid())
            ++count;
        op = CellOperations::lookup(CellSignature::key(res.name, count));
    }
    if (!op) {
        const QString text = QString::fromLatin1(signature);
        if (!m_unknown.contains(text))
            m_unknown.append(text);
        qCWarning(lcCell) << "unknown spreadsheet call" << signature << "with" << a.size() << "values";
        if (m_logCalls)
            m_callLog.append({QByteArray(signature), res.normalized, a.toList(), QVariant(), false, {}});
        return QVariant();
    }
    a.setCount(count);
    if (op->flags & CellOperations::Changes) {
        if (op->unchanged && op->unchanged(*this, a)) {
            if (m_logCalls)
                m_callLog.append({QByteArray(signature), res.normalized, a.toList(), 1, false, {}});
            return 1;
        }
        beforeChange(!(op->flags & CellOperations::ValuesOnly));
        m_formulasDirty = true;
    }
    QVariant result = op->run(*this, a);
    notifyView();
    if (m_logCalls)
        m_callLog.append({QByteArray(signature), res.normalized, a.toList(), result, false, {}});
    return result;
}

void CellControl::clearCallLog()
{
    m_callLog.clear();
    m_unknown.clear();
}

void CellControl::beforeChange(bool reshapes)
{
    ++m_contentGeneration;
    if (reshapes)
        ++m_shapeGeneration;
    if (!m_undoOn || m_batchOpen || m_foldDepth > 0 || m_foldTurn)
        return;
    openStep();
}

void CellControl::beginUserStep(bool reshapes)
{
    ++m_contentGeneration;
    if (reshapes)
        ++m_shapeGeneration;
    closeStep();
    m_foldTurn = false;
    releaseReplayedPictures();
    if (m_undoOn)
        openStep();
}

void CellControl::openStep()
{
    m_undo.append({m_book, {}});
    if (m_undo.size() > UndoDepth)
        m_undo.removeFirst();
    m_redoKept = m_redo;
    m_redo.clear();
    m_batchOpen = true;
    armStepEnd(++m_batchGeneration, 0);
}

void CellControl::armStepEnd(quint64 generation, int delay)
{
    QTimer::singleShot(delay, m_context.get(), [this, generation] {
        if (!m_batchOpen || generation != m_batchGeneration)
            return;
        // Within an event (a message box of a handler runs its own loop) the step is not over yet;
        // it ends once the event is.
        if (m_eventDepth > 0)
            armStepEnd(generation, 20);
        else
            closeStep();
    });
}

void CellControl::closeStep()
{
    if (!m_batchOpen)
        return;
    m_batchOpen = false;
    if (!m_undo.isEmpty() && m_undo.last().book == m_book) {
        m_undo.removeLast();
        m_redo = m_redoKept;
    }
    m_redoKept.clear();
}

void CellControl::foldUntilTurnEnd()
{
    if (m_foldTurn)
        return;
    m_foldTurn = true;
    QTimer::singleShot(0, m_context.get(), [this] {
        m_foldTurn = false;
        releaseReplayedPictures();
    });
}

void CellControl::resetViews()
{
    m_views = QVector<SheetView>(m_book.sheets.size());
    if (m_cur >= m_book.sheets.size())
        m_cur = 0;
    m_bestSheet = m_cur;
}

void CellControl::setWorkbook(CellWorkbook book)
{
    ++m_contentGeneration;
    ++m_shapeGeneration;
    m_book = std::move(book);
    m_cur = 0;
    resetViews();
    m_undo.clear();
    m_redo.clear();
    releaseReplayedPictures();
    m_editorOpen = false;
    m_walkCol = m_walkRow = 0;
    m_formulasDirty = true;
}

void CellControl::ensureFormulas()
{
    if (!m_formulasDirty)
        return;
    m_formulasDirty = false;
    for (CellSheet &s : m_book.sheets)
        CellFormula::recompute(s);
}

CellSheet *CellControl::sheetAt(int s)
{
    if (s < 0 || s >= m_book.sheets.size())
        return nullptr;
    m_bestSheet = s;
    return &m_book.sheets[s];
}

const CellSheet *CellControl::sheetAt(int s) const
{
    return s >= 0 && s < m_book.sheets.size() ? &m_book.sheets[s] : nullptr;
}

void CellControl::scaleFontSizes(int sheet, int rows, int cols, double factor, const CellControl *sizes)
{
    const CellControl &from = sizes ? *sizes : *this;
    if (!std::as_const(*this).sheetAt(sheet) || !from.sheetAt(sheet))
        return;
    // The undo step takes the sheet as it was before the sheet is written.
    beforeChange();
    CellSheet *s = sheetAt(sheet);
    const CellSheet *source = from.sheetAt(sheet);
    for (int r = 1; r <= std::min(rows, s->rows); ++r) {
        for (int c = 1; c <= std::min(cols, s->cols); ++c) {
            double points = 0;
            if (source->isCell(c, r)) {
                const double own = source->cell(c, r).format.fontSize;
                points = (own > 0 ? own : from.m_book.defaultFontSize) * factor;
            }
            s->cell(c, r).format.fontSize = points > 0 && points < 4096 ? points : 0;
        }
    }
    notifyView();
}

Cell *CellControl::cellAt(int c, int r, int s)
{
    CellSheet *sheet = sheetAt(s);
    return sheet && sheet->isCell(c, r) ? &sheet->cell(c, r) : nullptr;
}

const Cell *CellControl::cellAt(int c, int r, int s) const
{
    const CellSheet *sheet = sheetAt(s);
    return sheet && sheet->isCell(c, r) ? &sheet->cell(c, r) : nullptr;
}

void CellControl::fire(const char *signature, QVariantList &args)
{
    const QVariantList before = args;
    if (m_host) {
        // A cursor move's handlers only follow it (fitting the new cell): what they change is no
        // step of its own.
        const bool move = !std::strncmp(signature, "SelChanged", 10) || !std::strncmp(signature, "MouseLClick", 11);
        m_foldDepth += move;
        ++m_eventDepth;
        m_host->fireEvent(QByteArray(signature), args);
        --m_eventDepth;
        m_foldDepth -= move;
    }
    notifyView();
    if (m_logCalls)
        m_callLog.append({QByteArray(signature), QByteArray(signature), args, QVariant(), true, before});
}

bool CellControl::commitEdit(int sheet, int col, int row, const QString &text, bool keepRefused)
{
    // The editor is gone before any handler runs, so a focus change cannot commit twice.
    m_editorOpen = false;
    notifyView();
    raiseEditChanged();
    // The handlers see the edited cell as current.
    m_cur = sheet;
    m_views[sheet].col = col;
    m_views[sheet].row = row;
    m_views[sheet].selection = {col, row, col, row};
    bool formula = text.startsWith(QLatin1Char('='));
    if (formula) {
        QVariantList allow {col, row, 1};
        fire("AllowInputFormula(int,int,int&)", allow);
        const CellSheet *s = sheetAt(sheet);
        if (allow.value(2).toInt() == 0 && keepRefused && s && s->isCell(col, row) && sheet == m_cur) {
            m_editorOpen = true;
            m_editorSheet = sheet;
            m_editorCol = col;
            m_editorRow = row;
            m_editorText = text;
            notifyView();
            raiseEditChanged();
            return false;
        }
        formula = allow.value(2).toInt() != 0;
    }
    beginUserStep(false); // a typed value changes what the cell shows, not what it is
    const PendingCommit outer = m_commit;
    m_commit = {sheet, col, row, true};
    QVariantList finish {text, 1};
    fire("EditFinish(QString&,int&)", finish);
    const PendingCommit target = m_commit;
    m_commit = outer;
    const bool moveOn = !target.keepCursor;
    if (finish.value(1).toInt() == 0 || !target.alive)
        return moveOn;
    Cell *cell = cellAt(target.col, target.row, target.sheet);
    if (!cell)
        return moveOn;
    const QString stored = finish.value(0).toString();
    ensureFormulas(); // compare shown results, not a stale one
    const Cell before = *cell;
    cell->clearContent();
    if (formula && stored.startsWith(QLatin1Char('=')))
        cell->formula = stored;
    else
        cell->text = stored;
    m_formulasDirty = true;
    ensureFormulas();
    if (*cell != before) {
        QVariantList changed {target.col, target.row, target.sheet};
        fire("ChangeCell(int,int,int)", changed);
        raiseChangesDone();
    }
    return moveOn;
}

void CellControl::insertLines(int s, bool rows, int at, int count, bool copyFormat)
{
    CellSheet &sheet = m_book.sheets[s];
    const int size = rows ? sheet.rows : sheet.cols;
    // Sheets stay within what a view and a document can carry.
    constexpr int MaxRows = 1 << 20, MaxCols = 1 << 14;
    if (at < 1 || at > size + 1 || count <= 0 || size + count > (rows ? MaxRows : MaxCols)
        || qint64(rows ? sheet.rows + count : sheet.rows) * (rows ? sheet.cols : sheet.cols + count) > (1 << 24))
        return;
    if (rows)
        sheet.insertRows(at, count, copyFormat);
    else
        sheet.insertCols(at, count, copyFormat);
    noteLines(s, rows, true, at, count);
    auto shift = [&](int &i) {
        if (i >= at)
            i += count;
    };
    // The cursor stays on the inserted line, as the user sees it happen: a delete that follows
    // must take the new line, not the data that moved aside.
    auto shiftPast = [&](int &i) {
        if (i > at)
            i += count;
    };
    SheetView &v = m_views[s];
    shiftPast(rows ? v.row : v.col);
    // A selection that reaches across the insert grows; one that starts on it stays there.
    int &first = rows ? v.selection.r1 : v.selection.c1;
    int &last = rows ? v.selection.r2 : v.selection.c2;
    const bool across = first < at && last >= at;
    shiftPast(first);
    if (across)
        last += count;
    else
        shiftPast(last);
    if (m_commit.alive && m_commit.sheet == s)
        shift(rows ? m_commit.row : m_commit.col);
}

void CellControl::deleteLines(int s, bool rows, int at, int count)
{
    CellSheet &sheet = m_book.sheets[s];
    const int size = rows ? sheet.rows : sheet.cols;
    if (at < 1 || at > size || count <= 0)
        return;
    count = std::min(count, size - at + 1);
    if (rows)
        sheet.deleteRows(at, count);
    else
        sheet.deleteCols(at, count);
    noteLines(s, rows, false, at, count);
    const int left = rows ? sheet.rows : sheet.cols;
    auto move = [&](int &i) {
        if (i >= at + count)
            i -= count;
        else if (i >= at)
            i = std::max(1, std::min(at, left));
    };
    SheetView &v = m_views[s];
    move(rows ? v.row : v.col);
    move(rows ? v.selection.r1 : v.selection.c1);
    move(rows ? v.selection.r2 : v.selection.c2);
    if (m_commit.alive && m_commit.sheet == s) {
        int &i = rows ? m_commit.row : m_commit.col;
        if (i >= at && i < at + count)
            m_commit.alive = false;
        else if (i >= at + count)
            i -= count;
    }
}

void CellControl::noteLines(int s, bool rows, bool insert, int at, int count)
{
    noteStructure(s, insert ? (rows ? 3 : 4) : (rows ? 1 : 2), at, count);
}

void CellControl::noteStructure(int s, int kind, int at, int count, const QVector<int> &order)
{
    if (!m_batchOpen || m_undo.isEmpty())
        return;
    for (int k = 0; k < count; ++k)
        m_undo.last().lines.append({s, kind, at, order});
}

void CellControl::raiseLines(const QVector<LineEdit> &lines, bool undone)
{
    for (int k = 0; k < lines.size(); ++k) {
        const LineEdit &line = lines[undone ? lines.size() - 1 - k : k];
        QVariantList args {line.sheet, line.kind, line.at, int(undone)};
        fire("LinesReplayed(int,int,int,int)", args);
    }
}

void CellControl::insertSheets(int at, int count)
{
    constexpr int MaxSheets = 1024;
    if (at < 0 || at > m_book.sheets.size() || count <= 0 || m_book.sheets.size() + count > MaxSheets)
        return;
    for (int k = 0; k < count; ++k) {
        CellSheet sheet;
        sheet.resize(30, 10);
        sheet.label = m_book.uniqueSheetLabel();
        m_book.sheets.insert(at + k, sheet);
        m_views.insert(at + k, SheetView());
    }
    noteStructure(at, 5, at, count);
    if (m_cur >= at)
        m_cur += count;
    if (m_commit.alive && m_commit.sheet >= at)
        m_commit.sheet += count;
}

void CellControl::deleteSheets(int at, int count)
{
    const int total = m_book.sheets.size();
    if (at < 0 || at >= total || count <= 0)
        return;
    count = std::min(count, total - at);
    if (count >= total)
        count = total - 1; // the last remaining sheet stays
    if (count <= 0)
        return;
    const QVector<SheetView> gone = m_views.mid(at, count);
    m_book.sheets.remove(at, count);
    m_views.remove(at, count);
    const int noted = m_undo.isEmpty() ? 0 : m_undo.last().lines.size();
    noteStructure(at, 6, at, count);
    // Taken back, each sheet comes back with its cell and scrolling.
    for (int k = 0; m_batchOpen && !m_undo.isEmpty() && k < count && noted + k < m_undo.last().lines.size(); ++k)
        m_undo.last().lines[noted + k].view = gone[k];
    if (m_cur >= at + count)
        m_cur -= count;
    else if (m_cur >= at)
        m_cur = std::min(at, m_book.sheets.size() - 1);
    m_bestSheet = m_cur;
    if (m_commit.alive) {
        if (m_commit.sheet >= at + count)
            m_commit.sheet -= count;
        else if (m_commit.sheet >= at)
            m_commit.alive = false;
    }
}

namespace {

QStringList linesOf(const QString &text)
{
    // Most cells hold one line: no copy, no split.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return QStringList(text);
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// Lines of a text as linesOf splits it, counted without splitting.
inline int lineCount(const QString &text)
{
    int lines = 1;
    const QChar *c = text.constData(), *end = c + text.size();
    for (; c != end; ++c) {
        if (c->unicode() > '\r') // most characters are no line break
            continue;
        if (*c == QLatin1Char('\n'))
            ++lines;
        else if (*c == QLatin1Char('\r')) {
            ++lines;
            if (c + 1 != end && c[1] == QLatin1Char('\n'))
                ++c;
        }
    }
    return lines;
}

// Lines of a cell's text at the width it is shown in; only text style 2 wraps.
int wrappedLines(
    CellTextMeasurer &m, const QString &family, double points, bool bold, bool italic, const Cell &cell, int width)
{
    if (cell.format.textStyle != 2 || width <= 0)
        return lineCount(cell.text);
    int lines = 0;
    for (const QString &line : linesOf(cell.text)) {
        if (cell.format.textStyle != 2 || line.isEmpty() || width <= 0) {
            ++lines;
            continue;
        }
        // Greedy wrap at the cell width, by words where possible, else by characters.
        QString rest = line;
        while (!rest.isEmpty()) {
            // The longest start that fits (at least one character). A start's advance grows with
            // its length, so it is found by doubling, then halving, measuring only starts about
            // as long as a line: measuring every shorter start from the whole rest down made a long
            // text in a narrow cell cost minutes.
            auto fits = [&](int n) { return m.advance(family, points, bold, italic, rest.left(n)) <= width; };
            // Most lines are short and fit whole: one measure, as before.
            const int shortLine = 256;
            int take = 1, over = rest.size() <= shortLine && fits(rest.size()) ? rest.size() + 1 : 2;
            if (over > rest.size())
                take = rest.size();
            while (over <= rest.size() && fits(over)) {
                take = over;
                over = over == rest.size() ? over + 1 : std::min(over * 2, int(rest.size()));
            }
            // take fits (or is one character), over does not (or is past the end).
            over = std::min(over, int(rest.size()) + 1);
            while (over - take > 1) {
                const int mid = take + (over - take) / 2;
                (fits(mid) ? take : over) = mid;
            }
            if (take < rest.size()) {
                const int space = rest.lastIndexOf(QLatin1Char(' '), take - 1);
                if (space > 0)
                    take = space + 1;
            }
            rest = rest.mid(take);
            ++lines;
        }
    }
    return lines;
}

// Wrapping measures every shorter start of a line until one fits. Tables repeat their texts on
// every sheet and at every open, so with the default measurer the counts are kept.
int wrappedLinesKept(
    CellTextMeasurer &m, const QString &family, double points, bool bold, bool italic, const Cell &cell, int width)
{
    if (!CellTextMeasurer::currentIsDefault() || width <= 0)
        return wrappedLines(m, family, points, bold, italic, cell, width);
    // Within one table the very strings come back: the last counts answer by the strings' data
    // (kept, so it cannot be reused for other texts) and the size, before any hashing of their
    // characters. Fitting a cell's font asks for the same text at each size in turn, twice;
    // numbers come here only in fonts whose numbers are not summed.
    struct Recent
    {
        CellWrapKey key {QString(), QString(), qQNaN(), 0, false, false};
        int lines = 0;
    };
    static Recent recent[4096];
    const quint64 address = quint64(quintptr(cell.text.constData())) ^ (quint64(quintptr(family.constData())) << 9)
        ^ (quint64(qRound(points * 2)) << 40) ^ quint64(width);
    Recent &last = recent[(address * 0x9e3779b97f4a7c15ull) >> 52];
    if (last.key.text.isSharedWith(cell.text) && last.key.family.isSharedWith(family) && last.key.points == points
        && last.key.width == width && last.key.bold == bold && last.key.italic == italic)
        return last.lines;
    // A one-line text that fits needs no wrapping (the measurer keeps its advance).
    if (lineCount(cell.text) == 1 && m.advance(family, points, bold, italic, cell.text) <= width)
        return 1;
    static std::unordered_map<CellWrapKey, int, CellWrapKeyHash> kept;
    CellWrapKey key {family, cell.text, points, width, bold, italic};
    auto hit = kept.find(key);
    if (hit == kept.end()) {
        if (kept.size() >= 4096)
            kept.clear();
        hit = kept.emplace(key, wrappedLines(m, family, points, bold, italic, cell, width)).first;
    }
    last = {std::move(key), hit->second};
    return hit->second;
}

// Whether paper prints the wrapped text of cell whole, in a cell widthTenths wide at the print
// scale, however high its row: the painter decides. Every copy of a sheet that fitting makes asks
// again for the very strings, so the last answers are kept by the strings' data (kept, so it
// cannot be reused for other texts). paper() gives the painter.
template<class Paper>
bool printsWholeKept(const Cell &cell, const QString &family, double points, double scale, int widthTenths, Paper paper)
{
    struct Recent
    {
        QString text, family;
        double points = qQNaN(), scale = 0;
        int width = 0, style = 0, flags = -1;
        bool whole = true;
    };
    static Recent recent[1024];
    const int style = cell.format.fontStyle;
    const int flags = int(cell.printHide) | int(cell.type == 4) << 1 | int(cell.contentHidden) << 2
        | int(cell.format.textStyle == 2) << 3;
    const quint64 address = quint64(quintptr(cell.text.constData())) ^ (quint64(quintptr(family.constData())) << 9)
        ^ (quint64(qRound(points * 2)) << 40) ^ quint64(widthTenths);
    Recent &last = recent[(address * 0x9e3779b97f4a7c15ull) >> 54];
    // A family not in the font table is no key: the painter takes the default font for it.
    const bool keep = !family.isEmpty();
    if (keep && last.text.isSharedWith(cell.text) && last.family.isSharedWith(family) && last.points == points
        && last.scale == scale && last.width == widthTenths && last.style == style && last.flags == flags)
        return last.whole;
    // As high as any row: only the width can stop the text standing whole.
    const bool whole = paper().printsWhole(QRectF(0, 0, widthTenths * scale, 1e6), cell);
    if (keep)
        last = {cell.text, family, points, scale, widthTenths, style, flags, whole};
    return whole;
}

} // namespace

const CellControl::MergeIndex &CellControl::mergeIndex(int s) const
{
    if (m_mergeIndex.size() != m_book.sheets.size())
        m_mergeIndex.resize(m_book.sheets.size());
    MergeIndex &index = m_mergeIndex[s];
    const CellSheet &sheet = m_book.sheets[s];
    const QVector<CellRange> &merges = sheet.merges;
    // Holding the list shares it: any change to the sheet's blocks gives the sheet a list of
    // its own, and the index is built again.
    if (index.merges.isSharedWith(merges) && index.rows == sheet.rows && index.cols == sheet.cols)
        return index;
    index.merges = merges;
    index.rows = sheet.rows;
    index.cols = sheet.cols;
    index.owner.clear();
    if (merges.isEmpty())
        return index;
    index.owner.fill(-1, sheet.rows * sheet.cols);
    int *owner = index.owner.data();
    for (int i = 0; i < merges.size(); ++i) {
        const CellRange &m = merges[i];
        const int c1 = std::max(1, m.c1), c2 = std::min(sheet.cols, m.c2);
        for (int r = std::max(1, m.r1); r <= std::min(sheet.rows, m.r2); ++r) {
            int *line = owner + (r - 1) * sheet.cols;
            for (int c = c1; c <= c2; ++c) {
                if (line[c - 1] < 0)
                    line[c - 1] = i; // the first block in the list wins, as mergeAt finds it
            }
        }
    }
    return index;
}

int CellControl::bestHeight(int row, bool valuesOnOneLine, int heightLimit, const QVector<int> *cutCols) const
{
    if (cutCols && cutCols->isEmpty())
        cutCols = nullptr;
    const CellSheet *sheet = sheetAt(m_bestSheet);
    CellTextMeasurer &m = CellTextMeasurer::current();
    auto oneLine = [&] { return m.lineHeight(fontFamily(-1), m_book.defaultFontSize, false, false) + 4; };
    if (!sheet || row < 1 || row > sheet->rows)
        return oneLine();
    // Neighbouring cells mostly share a font: its family and line height are asked once per
    // run of them.
    int lastFont = -2, lastStyle = -1, lastHeight = 0;
    double lastPoints = -1;
    const QString *family = nullptr;
    const CellNumberAdvances *numbers = nullptr;
    bool numbersAsked = false;
    const Cell *cells = sheet->rowCells(row);
    // Loading a sheet asks each row once; fitting asks one row again and again with one cell
    // changed, so from the second ask in a row on its cells' needs are kept and reused where
    // nothing they were measured from changed. Only the default measurer's results depend on
    // their arguments alone.
    RowHeights &memo = m_rowHeights;
    // Paper's print scale: whether paper prints a text whole in its cell depends on it.
    const double scale = m_book.print.scale > 0 ? m_book.print.scale : 1.0;
    // Cut cells are asked about seldom, after a print found them: those asks keep nothing.
    const bool same = memo.sheet == m_bestSheet && memo.row == row && memo.valuesOnOneLine == valuesOnOneLine
        && memo.scale == scale && memo.heightLimit == heightLimit && !cutCols;
    const bool keep = same && CellTextMeasurer::currentIsDefault();
    if (!keep)
        memo.cells.clear();
    else if (memo.cells.size() != sheet->cols)
        memo.cells = QVector<HeightInputs>(sheet->cols);
    memo.sheet = m_bestSheet;
    memo.row = row;
    memo.valuesOnOneLine = valuesOnOneLine;
    memo.scale = scale;
    memo.heightLimit = heightLimit;
    HeightInputs *kept = keep ? memo.cells.data() : nullptr;
    // Asked again, the row's measured columns and their widths are the ones found before while
    // the sheet holds the very block list and widths they were found from.
    const bool layoutKept = kept && !memo.columns.isEmpty() && memo.merges.isSharedWith(sheet->merges)
        && memo.widths.isSharedWith(sheet->colWidths);
    const QPair<int, int> *known = layoutKept ? memo.columns.constData() : nullptr;
    const int count = layoutKept ? memo.columns.size() : sheet->cols;
    const int *owners = nullptr;
    const MergeIndex *index = nullptr;
    if (!layoutKept) {
        memo.columns.clear();
        index = &mergeIndex(m_bestSheet);
        owners = index->owner.isEmpty() ? nullptr : index->owner.constData() + (row - 1) * sheet->cols;
    }
    // Asked only for texts that break into lines, made once per row.
    std::unique_ptr<CellPainter> paper;
    auto painter = [&]() -> CellPainter & {
        if (!paper) {
            paper = std::make_unique<CellPainter>(m_book, CellPainter::Paper);
            paper->setScale(scale);
        }
        return *paper;
    };
    int best = 0;
    for (int k = 0; k < count; ++k) {
        int c, widthTenths;
        if (known) {
            c = known[k].first;
            widthTenths = known[k].second;
        } else {
            c = k + 1;
            widthTenths = sheet->colWidths[c];
            if (owners && owners[c - 1] >= 0) {
                const CellRange *block = &index->merges[owners[c - 1]];
                // A block within this row counts through its top-left cell, wrapped at the
                // block's width; a block over several rows has no single row to size.
                if (block->r1 != block->r2 || c != block->c1)
                    continue;
                for (int j = block->c1 + 1; j <= block->c2; ++j)
                    widthTenths += sheet->colWidths[j];
            }
            if (kept)
                memo.columns.append({c, widthTenths});
        }
        const Cell &cell = cells ? cells[c - 1] : CellSheet::blankCell();
        const CellFormat &f = cell.format;
        const double points = f.fontSize > 0 ? f.fontSize : m_book.defaultFontSize;
        HeightInputs *in = kept ? kept + (c - 1) : nullptr;
        if (in && in->points == points && in->fontStyle == f.fontStyle && in->textStyle == f.textStyle
            && in->widthTenths == widthTenths && in->text.isSharedWith(cell.text)
            && in->family.isSharedWith(fontFamily(f.font))) {
            best = std::max(best, in->need);
            continue;
        }
        const bool bold = f.fontStyle & 2, italic = f.fontStyle & 4;
        if (f.font != lastFont || points != lastPoints || f.fontStyle != lastStyle) {
            lastFont = f.font;
            lastPoints = points;
            lastStyle = f.fontStyle;
            family = &fontFamily(f.font);
            lastHeight = m.lineHeight(*family, points, bold, italic);
            numbers = nullptr;
            numbersAsked = false;
        }
        int lines;
        if (f.textStyle == 2 && !cell.text.isEmpty()) {
            // Most cells of a table are numbers: summed and wrapped here, without a call per cell.
            const int width = tenthsToPx(widthTenths) - 4;
            // Asked once per font, and only for a text that may be a number.
            if (!numbersAsked && CellNumberAdvances::indexOf(cell.text.front()) >= 0) {
                numbers = m.numberAdvances(*family, points, bold, italic);
                numbersAsked = true;
            }
            qreal sum;
            // The advance is the sum rounded up, which fits a whole number of pixels exactly
            // when the sum does.
            if (width > 0 && numbers && numbers->sum(cell.text, sum))
                lines = sum <= width || valuesOnOneLine ? 1 : numbers->wrappedLines(cell.text, width);
            else
                lines = wrappedLinesKept(m, *family, points, bold, italic, cell, width);
            // Paper does not break a value: it shrinks on its line or prints "###". A text with a
            // piece wider than its cell even at the least size is cut at the cell's edge however
            // high its row: neither asks more height than an empty cell.
            if (lines > 1 && valuesOnOneLine
                && (celltext::isOneValue(cell.text)
                    || !printsWholeKept(cell, *family, points, scale, widthTenths, painter)))
                lines = 1;
            // Nor does a text too tall even at the least size for the most height the page can
            // give its row: paper cuts it there.
            if (lines > 1 && valuesOnOneLine && heightLimit > 0 && lines * lastHeight + 4 > heightLimit) {
                const double least = CellPainter::PaperFloorPoints / scale;
                if (least >= points
                    || wrappedLinesKept(m, *family, least, bold, italic, cell, width)
                                * m.lineHeight(*family, least, bold, italic)
                            + 4
                        > heightLimit)
                    lines = 1;
            }
        } else {
            lines = lineCount(cell.text);
        }
        if (lines > 1 && cutCols && cutCols->contains(c))
            lines = 1;
        const int need = lines * lastHeight + 4;
        if (in)
            *in = {cell.text, *family, points, f.fontStyle, f.textStyle, widthTenths, need};
        best = std::max(best, need);
    }
    if (kept && !layoutKept) {
        memo.merges = sheet->merges;
        memo.widths = sheet->colWidths;
    }
    return best > 0 ? best : oneLine();
}

int CellControl::bestWidth(int col) const
{
    const CellSheet *sheet = sheetAt(m_bestSheet);
    if (!sheet || col < 1 || col > sheet->cols)
        return 0;
    CellTextMeasurer &m = CellTextMeasurer::current();
    const MergeIndex &index = mergeIndex(m_bestSheet);
    const int *owners = index.owner.isEmpty() ? nullptr : index.owner.constData() + (col - 1);
    int lastFont = -2;
    const QString *family = nullptr;
    int best = 0;
    for (int r = 1; r <= sheet->rows; ++r) {
        if (owners && owners[(r - 1) * sheet->cols] >= 0) {
            const CellRange *block = &index.merges[owners[(r - 1) * sheet->cols]];
            // Only a block within this column counts, through its top-left cell.
            if (block->c1 != block->c2 || r != block->r1)
                continue;
        }
        const Cell &cell = sheet->cell(col, r);
        if (cell.text.isEmpty())
            continue;
        const CellFormat &f = cell.format;
        if (f.font != lastFont) {
            lastFont = f.font;
            family = &fontFamily(f.font);
        }
        const double points = f.fontSize > 0 ? f.fontSize : m_book.defaultFontSize;
        const bool bold = f.fontStyle & 2, italic = f.fontStyle & 4;
        if (lineCount(cell.text) == 1) {
            best = std::max(best, m.advance(*family, points, bold, italic, cell.text) + 4);
            continue;
        }
        for (const QString &line : linesOf(cell.text))
            best = std::max(best, m.advance(*family, points, bold, italic, line) + 4);
    }
    return best;
}

const QString &CellControl::fontFamily(int font) const
{
    static const QString none;
    const int i = font < 0 ? m_book.defaultFont : font;
    return i >= 0 && i < m_book.fonts.size() ? m_book.fonts.at(i) : none;
}

int CellControl::pictureIndexFromFile(const QString &path, QByteArray *bytes, QByteArray *format) const
{
    if (m_rejectImages || path.isEmpty())
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    *bytes = file.readAll();
    if (bytes->isEmpty())
        return -1;
    QBuffer buffer(bytes);
    buffer.open(QIODevice::ReadOnly);
    *format = QImageReader::imageFormat(&buffer);
    if (format->isEmpty())
        *format = path.section(QLatin1Char('.'), -1).toLower().toLatin1();
    return 0;
}
