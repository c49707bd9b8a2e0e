// Every call the spreadsheet control answers, indexed by folded name and argument count.
// Addresses are (column, row, sheet); anything outside a sheet reads neutral values and is
// ignored by setters, so callers that loop one index too far do no harm.
#include "CellArgs.h"
#include "CellControl.h"
#include "CellControl_p.h"
#include "CellDocument.h"
#include "CellExcelExport.h"
#include "CellFormula.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>

#define OP(...) [](CellControl &x, CellArgs &a) -> QVariant { Q_UNUSED(x) Q_UNUSED(a) __VA_ARGS__ }

namespace {

constexpr int HeadingColPx = CellControl::HeadingColPx;
constexpr int HeadingRowPx = CellControl::HeadingRowPx;

QVariant done(bool applied) { return applied ? 1 : 0; }

int sizeIn(int unit, int tenths) { return unit == 0 ? tenths : tenthsToPx(tenths); }
int tenthsFrom(int unit, int size) { return unit == 0 ? size : pxToTenths(size); }

CellRange ordered(int c1, int r1, int c2, int r2)
{
    return { std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2) };
}

bool inside(const CellSheet &s, const CellRange &r) { return s.isCell(r.c1, r.r1) && s.isCell(r.c2, r.r2); }

} // namespace

const QVector<CellControl::Operation> &CellControl::operations()
{
    static const QVector<Operation> table {
        // --- Documents ---------------------------------------------------------------------------
        { "CloseFile", 0, Reads, OP(x.m_lastSaved.clear(); return 1;) },
        { "ReadFromBuffer", 1, Reads, OP(
            CellWorkbook book;
            if (x.m_rejectReads || !CellDocument::load(a.bytes(0), &book))
                return -1;
            x.setWorkbook(std::move(book));
            return 1;) },
        { "SaveFile", 2, Reads, OP(
            if (x.m_failSaves != 0) {
                if (x.m_failSaves > 0)
                    --x.m_failSaves;
                return 0;
            }
            x.ensureFormulas();
            QSaveFile file(a.s(0));
            if (!file.open(QIODevice::WriteOnly))
                return 0;
            file.write(CellDocument::save(x.m_book));
            if (!file.commit())
                return 0;
            x.m_lastSaved = a.s(0);
            return 1;) },
        { "ExportExcelFile", 1, Reads, OP(x.ensureFormulas(); return CellExcelExport::write(x.m_book, a.s(0)) ? 1 : 0;) },

        // --- Sheets and structure ----------------------------------------------------------------
        { "GetTotalSheets", 0, Reads, OP(return x.m_book.sheets.size();) },
        { "GetCurSheet", 0, Reads, OP(return x.m_cur;) },
        { "SetCurSheet", 1, Reads, OP(
            const int s = a.i(0);
            if (s < 0 || s >= x.m_book.sheets.size())
                return 0;
            x.m_cur = s;
            x.m_bestSheet = s;
            return 1;) },
        { "GetRows", 1, Reads, OP(const CellSheet *s = x.sheetAt(a.i(0)); return s ? s->rows + 1 : 0;) },
        { "GetCols", 1, Reads, OP(const CellSheet *s = x.sheetAt(a.i(0)); return s ? s->cols + 1 : 0;) },
        { "GetSheetLabel", 1, Reads, OP(const CellSheet *s = x.sheetAt(a.i(0)); return s ? s->label : QString();) },
        { "SetSheetLabel", 2, Changes, OP(
            CellSheet *s = x.sheetAt(a.i(0));
            if (!s)
                return 0;
            s->label = a.s(1);
            return 1;) },
        { "InsertSheet", 2, Changes, OP(
            const int n = x.m_book.sheets.size();
            x.insertSheets(a.i(0), a.i(1));
            return done(x.m_book.sheets.size() != n);) },
        { "DeleteSheet", 2, Changes, OP(
            const int n = x.m_book.sheets.size();
            x.deleteSheets(a.i(0), a.i(1));
            return done(x.m_book.sheets.size() != n);) },
        { "CopySheet", 2, Changes, OP(
            const int target = a.i(0), source = a.i(1);
            if (!x.sheetAt(target) || !x.sheetAt(source) || target == source)
                return 0;
            const QString label = x.m_book.sheets[target].label;
            x.m_book.sheets[target] = x.m_book.sheets[source];
            x.m_book.sheets[target].label = label;
            x.m_views[target] = CellControl::SheetView();
            return 1;) },
        { "InsertRow2", 4, Changes, OP(
            if (!x.sheetAt(a.i(2)))
                return 0;
            x.insertLines(a.i(2), true, a.i(0), a.i(1), a.i(3) == 2);
            return 1;) },
        { "InsertCol2", 4, Changes, OP(
            if (!x.sheetAt(a.i(2)))
                return 0;
            x.insertLines(a.i(2), false, a.i(0), a.i(1), a.i(3) == 2);
            return 1;) },
        { "DeleteRow", 3, Changes, OP(
            if (!x.sheetAt(a.i(2)))
                return 0;
            x.deleteLines(a.i(2), true, a.i(0), a.i(1));
            return 1;) },
        { "DeleteCol", 3, Changes, OP(
            if (!x.sheetAt(a.i(2)))
                return 0;
            x.deleteLines(a.i(2), false, a.i(0), a.i(1));
            return 1;) },

        // --- Cell contents -----------------------------------------------------------------------
        { "GetCellString", 3, Reads, OP(
            const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (c && !c->formula.isEmpty()) {
                x.ensureFormulas();
                return c->text;
            }
            return c ? c->text : QString();) },
        { "GetCellString2", 3, Reads, OP(
            const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (c && !c->formula.isEmpty())
                x.ensureFormulas();
            return c ? c->text : QString();) },
        { "SetCellString", 4, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0;
            c->clearContent();
            c->text = a.s(3);
            return 1;) },
        { "GetCellDouble", 3, Reads, OP(
            const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0.0;
            if (c->hasNumber)
                return c->number;
            if (!c->formula.isEmpty())
                x.ensureFormulas();
            bool ok = false;
            const double d = c->text.trimmed().toDouble(&ok);
            return ok ? d : 0.0;) },
        { "SetCellDouble", 4, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0;
            c->clearContent();
            c->number = a.d(3);
            c->hasNumber = true;
            c->text = CellFormula::numberText(c->number);
            return 1;) },
        { "GetCellType", 3, Reads, OP(const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2)); return c ? c->type : 0;) },
        { "GetCellInput", 3, Reads, OP(const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2)); return c ? c->format.input : 0;) },
        { "SetCellInput", 4, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0;
            c->format.input = a.i(3);
            return 1;) },
        { "SetCellNumType", 4, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0;
            c->format.numType = a.i(3);
            return 1;) },
        { "GetCellShowHide", 3, Reads, OP(const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2)); return c ? c->contentHidden : false;) },
        { "SetCellShowHide", 4, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0;
            c->contentHidden = a.b(3);
            return 1;) },
        { "IsFormulaCell", 3, Reads, OP(const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2)); return c && !c->formula.isEmpty() ? 1 : 0;) },
        { "SetDroplistCell", 5, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0;
            c->hasDropList = true;
            c->dropList = a.s(3);
            c->dropStyle = a.i(4);
            return 1;) },
        { "GetDroplistCellItemString", 3, Reads, OP(
            const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            return c && c->hasDropList ? c->dropList : QString();) },

        // --- Formats -----------------------------------------------------------------------------
        { "FindColorIndex", 2, Changes, OP(
            const quint32 v = quint32(a.i(0));
            const int i = x.m_book.palette.indexOf(v);
            if (i >= 0 || a.i(1) == 0)
                return i;
            x.m_book.palette.append(v);
            return x.m_book.palette.size() - 1;) },
        { "FindFontIndex", 2, Changes, OP(
            const QString name = a.s(0);
            for (int i = 0; i < x.m_book.fonts.size(); ++i) {
                if (x.m_book.fonts[i].compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            }
            if (a.i(1) == 0 || name.isEmpty())
                return -1;
            x.m_book.fonts.append(name);
            return x.m_book.fonts.size() - 1;) },
        { "GetFontName", 1, Reads, OP(return x.m_book.fonts.value(a.i(0));) },
        { "GetDefaultFontSize", 0, Reads, OP(return x.m_book.defaultFontSize;) },
        { "GetCellFont", 3, Reads, OP(
            const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            return c ? (c->format.font < 0 ? x.m_book.defaultFont : c->format.font) : 0;) },
        { "SetCellFont", 4, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            const int f = a.i(3);
            if (!c || f < 0 || f >= x.m_book.fonts.size())
                return 0;
            c->format.font = f;
            return 1;) },
        { "GetCellFontSize", 3, Reads, OP(
            const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0.0;
            return c->format.fontSize > 0 ? c->format.fontSize : double(x.m_book.defaultFontSize);) },
        { "SetCellFontSize", 4, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0;
            const double points = a.d(3);
            c->format.fontSize = points > 0 && points < 4096 ? points : 0;
            return 1;) },
        { "GetCellFontStyle", 3, Reads, OP(const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2)); return c ? c->format.fontStyle : 0;) },
        { "SetCellFontStyle", 4, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0;
            c->format.fontStyle = a.i(3);
            return 1;) },
        { "GetCellAlign", 3, Reads, OP(const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2)); return c ? c->format.align : 0;) },
        { "SetCellAlign", 4, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0;
            c->format.align = a.i(3);
            return 1;) },
        { "GetCellTextStyle", 3, Reads, OP(const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2)); return c ? c->format.textStyle : 0;) },
        { "SetCellTextStyle", 4, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0;
            c->format.textStyle = a.i(3);
            return 1;) },
        { "SetCellBackColor", 4, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            const int color = a.i(3);
            if (!c || color < -1 || color >= x.m_book.palette.size())
                return 0;
            c->format.backColor = color;
            return 1;) },
        { "SetCellBorder", 5, Changes, OP(
            CellSheet *s = x.sheetAt(a.i(2));
            const int c = a.i(0), r = a.i(1), side = a.i(3), style = a.i(4);
            if (!s || !s->isCell(c, r) || side < 1 || side > 4 || style < 0 || style > 12)
                return 0;
            const CellBorder b { style, -1 };
            switch (side) {
            case 1: s->setEdge(CellSheet::Vertical, c, r, b); break;
            case 2: s->setEdge(CellSheet::Horizontal, c, r, b); break;
            case 3: s->setEdge(CellSheet::Vertical, c + 1, r, b); break;
            case 4: s->setEdge(CellSheet::Horizontal, c, r + 1, b); break;
            }
            return 1;) },
        { "DrawGridLine", 7, Changes, OP(
            const CellRange r = ordered(a.i(0), a.i(1), a.i(2), a.i(3));
            const int side = a.i(4), style = a.i(5), color = a.i(6);
            if (!inside(x.current(), r) || side < 1 || side > 5 || style < 2 || style > 12 || color < -1
                || color >= x.m_book.palette.size())
                return 0;
            x.drawLines(r, side, { style, color });
            return 1;) },
        { "ClearGridLine", 5, Changes, OP(
            const CellRange r = ordered(a.i(0), a.i(1), a.i(2), a.i(3));
            const int side = a.i(4);
            if (!inside(x.current(), r) || side < 1 || side > 5)
                return 0;
            x.drawLines(r, side, CellBorder());
            return 1;) },
        { "GetMergeRange", 6, Reads, OP(
            const int c = a.i(0), r = a.i(1);
            const CellSheet &s = x.current();
            const int m = s.mergeAt(c, r);
            const CellRange block = m >= 0 ? s.merges[m] : CellRange { c, r, c, r };
            a.out(2, block.c1);
            a.out(3, block.r1);
            a.out(4, block.c2);
            a.out(5, block.r2);
            return m >= 0 ? 1 : 0;) },
        { "MergeCells", 4, Changes, OP(
            const CellRange r = ordered(a.i(0), a.i(1), a.i(2), a.i(3));
            CellSheet &s = x.current();
            if (!inside(s, r) || (r.c1 == r.c2 && r.r1 == r.r2))
                return 0;
            s.unmerge(r);
            s.merges.append(r);
            return 1;) },
        { "UnMergeCells", 4, Changes, OP(
            const CellRange r = ordered(a.i(0), a.i(1), a.i(2), a.i(3));
            CellSheet &s = x.current();
            const int before = s.merges.size();
            s.unmerge(r);
            return done(s.merges.size() != before);) },
        { "GetColWidth", 3, Reads, OP(
            const int col = a.i(1);
            const CellSheet *s = x.sheetAt(a.i(2));
            if (!s)
                return 0;
            if (col == 0)
                return x.m_headingCol ? sizeIn(a.i(0), pxToTenths(HeadingColPx)) : 0;
            if (col < 1 || col > s->cols || s->colHidden[col])
                return 0;
            return sizeIn(a.i(0), s->colWidths[col]);) },
        { "SetColWidth", 4, Changes, OP(
            CellSheet *s = x.sheetAt(a.i(3));
            const int col = a.i(2), width = a.i(1);
            if (!s || col < 1 || col > s->cols || width < 0)
                return 0;
            s->colWidths[col] = tenthsFrom(a.i(0), width);
            return 1;) },
        { "GetRowHeight", 3, Reads, OP(
            const int row = a.i(1);
            const CellSheet *s = x.sheetAt(a.i(2));
            if (!s)
                return 0;
            if (row == 0)
                return x.m_headingRow ? sizeIn(a.i(0), pxToTenths(HeadingRowPx)) : 0;
            if (row < 1 || row > s->rows || s->rowHidden[row])
                return 0;
            return sizeIn(a.i(0), s->rowHeights[row]);) },
        { "SetRowHeight", 4, Changes, OP(
            CellSheet *s = x.sheetAt(a.i(3));
            const int row = a.i(2), height = a.i(1);
            if (!s || row < 1 || row > s->rows || height < 0)
                return 0;
            s->rowHeights[row] = tenthsFrom(a.i(0), height);
            return 1;) },
        { "SetRowHidden", 2, Changes, OP(
            const int row = a.i(0);
            if (row == 0) {
                x.m_headingRow = a.i(1) != 0;
                return 1;
            }
            CellSheet &s = x.current();
            if (row < 0 || row > s.rows)
                return 0;
            s.rowHidden[row] = a.i(1) == 0;
            return 1;) },
        { "SetColHidden", 2, Changes, OP(
            const int col = a.i(0);
            if (col == 0) {
                x.m_headingCol = a.i(1) != 0;
                return 1;
            }
            CellSheet &s = x.current();
            if (col < 0 || col > s.cols)
                return 0;
            s.colHidden[col] = a.i(1) == 0;
            return 1;) },
        { "GetRowBestHeight", 1, Reads, OP(return x.bestHeight(a.i(0));) },
        { "GetColBestWidth", 1, Reads, OP(return x.bestWidth(a.i(0));) },

        // --- Pictures ----------------------------------------------------------------------------
        { "AddImage", 1, Changes, OP(
            CellPicture p;
            if (x.pictureIndexFromFile(a.s(0), &p.bytes, &p.format) < 0)
                return -1;
            x.m_book.pictures.append(p);
            return x.m_book.pictures.size() - 1;) },
        { "UpdateImage", 2, Changes, OP(
            const int i = a.i(0);
            CellPicture p;
            if (i < 0 || i >= x.m_book.pictures.size() || x.pictureIndexFromFile(a.s(1), &p.bytes, &p.format) < 0)
                return 0;
            x.m_book.pictures[i] = p;
            return 1;) },
        { "DeleteImage", 1, Reads, OP(return 0;) },
        { "SaveImageFile", 2, Reads, OP(
            const int i = a.i(0);
            if (i < 0 || i >= x.m_book.pictures.size())
                return false;
            const QImage image = QImage::fromData(x.m_book.pictures[i].bytes);
            return !image.isNull() && image.save(a.s(1));) },
        { "GetCellImageIndex", 3, Reads, OP(const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2)); return c ? c->picture : -1;) },
        { "SetCellImage", 7, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            const int i = a.i(3);
            if (!c || i < -1 || i >= x.m_book.pictures.size())
                return 0;
            c->picture = i;
            c->pictureFit = i < 0 ? 0 : a.i(4);
            c->pictureHAlign = i < 0 ? 0 : a.i(5);
            c->pictureVAlign = i < 0 ? 0 : a.i(6);
            return 1;) },
        { "SetCellFloatImage", 5, Changes, OP(
            CellSheet *s = x.sheetAt(a.i(2));
            const int c = a.i(0), r = a.i(1), i = a.i(4);
            if (!s || !s->isCell(c, r) || i < 0 || i >= x.m_book.pictures.size())
                return 0;
            CellFloatImage f;
            f.name = a.s(3);
            f.picture = i;
            f.anchorCol = c;
            f.anchorRow = r;
            const QImage image = QImage::fromData(x.m_book.pictures[i].bytes);
            f.width = image.width();
            f.height = image.height();
            for (CellFloatImage &old : s->floats) {
                if (old.name == f.name) {
                    old = f;
                    return 1;
                }
            }
            s->floats.append(f);
            return 1;) },
        { "GetFirstFloatImage", 1, Reads, OP(
            CellSheet *s = x.sheetAt(a.i(0));
            if (!s)
                return QString();
            x.m_views[a.i(0)].floatCursor = 1;
            return s->floats.isEmpty() ? QString() : s->floats.first().name;) },
        { "GetNextFloatImage", 1, Reads, OP(
            CellSheet *s = x.sheetAt(a.i(0));
            if (!s)
                return QString();
            int &cursor = x.m_views[a.i(0)].floatCursor;
            if (cursor < 0 || cursor >= s->floats.size())
                return QString();
            return s->floats[cursor++].name;) },
        { "GetFloatImagePos", 6, Reads, OP(
            const CellSheet *s = x.sheetAt(a.i(0));
            const QString name = a.s(1);
            int values[4] = { 0, 0, 0, 0 };
            bool found = false;
            for (int k = 0; s && k < s->floats.size() && !found; ++k) {
                const CellFloatImage &f = s->floats[k];
                if (f.name != name)
                    continue;
                found = true;
                values[0] = s->colLeftPx(f.anchorCol) + f.dx;
                values[1] = s->rowTopPx(f.anchorRow) + f.dy;
                values[2] = f.width;
                values[3] = f.height;
            }
            for (int k = 0; k < 4; ++k)
                a.out(2 + k, values[k]);
            return found ? 1 : 0;) },
        { "MoveFloatImage", 6, Changes, OP(
            CellSheet *s = x.sheetAt(a.i(0));
            const QString name = a.s(1);
            for (int k = 0; s && k < s->floats.size(); ++k) {
                CellFloatImage &f = s->floats[k];
                if (f.name != name)
                    continue;
                const int left = a.i(2) == -1 ? s->colLeftPx(f.anchorCol) + f.dx : a.i(2);
                const int top = a.i(3) == -1 ? s->rowTopPx(f.anchorRow) + f.dy : a.i(3);
                s->cellAtPx(left, top, &f.anchorCol, &f.anchorRow, &f.dx, &f.dy);
                if (a.i(4) != -1 && a.i(4) >= 0)
                    f.width = a.i(4);
                if (a.i(5) != -1 && a.i(5) >= 0)
                    f.height = a.i(5);
                return 1;
            }
            return 0;) },
        { "DeleteFloatImage", 2, Changes, OP(
            CellSheet *s = x.sheetAt(a.i(0));
            const QString name = a.s(1);
            for (int k = 0; s && k < s->floats.size(); ++k) {
                if (s->floats[k].name == name) {
                    s->floats.remove(k);
                    CellControl::SheetView &v = x.m_views[a.i(0)];
                    if (v.floatCursor > k)
                        --v.floatCursor;
                    return 1;
                }
            }
            return 0;) },
        { "SetFloatImageAttribute", 4, Changes, OP(
            CellSheet *s = x.sheetAt(a.i(0));
            const QString name = a.s(1);
            for (int k = 0; s && k < s->floats.size(); ++k) {
                if (s->floats[k].name == name) {
                    s->floats[k].attributes.insert(a.i(2), a.b(3));
                    return 1;
                }
            }
            return 0;) },

        // --- Selection, cursor, editing, clipboard, undo ---------------------------------------
        { "GetCurrentCol", 0, Reads, OP(return x.m_views[x.m_cur].col;) },
        { "GetCurrentRow", 0, Reads, OP(return x.m_views[x.m_cur].row;) },
        { "MoveToCell", 2, Reads, OP(
            const int c = a.i(0), r = a.i(1);
            if (!x.current().isCell(c, r))
                return 0;
            CellControl::SheetView &v = x.m_views[x.m_cur];
            v.col = c;
            v.row = r;
            v.selection = { c, r, c, r };
            return 1;) },
        { "GetSelectRange", 4, Reads, OP(
            const CellRange &r = x.m_views[x.m_cur].selection;
            a.out(0, r.c1);
            a.out(1, r.r1);
            a.out(2, r.c2);
            a.out(3, r.r2);
            return 0;) },
        { "GetFirstSelectedCell", 2, Reads, OP(
            const CellRange &r = x.m_views[x.m_cur].selection;
            x.m_walkCol = r.c1;
            x.m_walkRow = r.r1;
            a.out(0, r.c1);
            a.out(1, r.r1);
            return 0;) },
        { "GetNextSelectedCell", 2, Reads, OP(
            const CellRange &r = x.m_views[x.m_cur].selection;
            if (x.m_walkRow < r.r1 || x.m_walkRow > r.r2 || x.m_walkCol < r.c1 || x.m_walkCol > r.c2)
                return 1;
            if (x.m_walkCol < r.c2) {
                ++x.m_walkCol;
            } else if (x.m_walkRow < r.r2) {
                x.m_walkCol = r.c1;
                ++x.m_walkRow;
            } else {
                x.m_walkRow = r.r2 + 1; // exhausted until the next First
                return 1;
            }
            a.out(0, x.m_walkCol);
            a.out(1, x.m_walkRow);
            return 0;) },
        { "Find", 5, Reads, OP(
            const QString text = a.s(0);
            const CellSheet &s = x.current();
            CellControl::SheetView &v = x.m_views[x.m_cur];
            const int total = s.rows * s.cols;
            if (text.isEmpty() || total == 0)
                return -1;
            x.ensureFormulas();
            const int start = (v.row - 1) * s.cols + (v.col - 1);
            const int step = a.i(1) == 0 ? -1 : 1;
            for (int k = 1; k <= total; ++k) {
                const int i = ((start + step * k) % total + total) % total;
                if (s.cells[i].text.contains(text)) {
                    v.col = i % s.cols + 1;
                    v.row = i / s.cols + 1;
                    v.selection = { v.col, v.row, v.col, v.row };
                    return 1;
                }
            }
            return -1;) },
        { "GetCellRect", 8, Reads, OP(
            const int c = a.i(0), r = a.i(1);
            const CellSheet &s = x.current();
            if (!s.isCell(c, r)) {
                for (int k = 2; k < 6; ++k)
                    a.out(k, 0);
                return -1;
            }
            CellRange block { c, r, c, r };
            const int m = s.mergeAt(c, r);
            if (m >= 0 && s.merges[m].c1 == c && s.merges[m].r1 == r)
                block = s.merges[m];
            // As shown: frame, headings, zoom and the scroll position.
            const CellControl::SheetView &v = x.m_views[x.m_cur];
            auto zoom = [&x](int px) { return int(px * x.m_zoom + (px >= 0 ? 0.5 : -0.5)); };
            const int originX = s.colLeftPx(v.leftCol), originY = s.rowTopPx(v.topRow);
            const int right = s.colLeftPx(block.c2) + (s.colHidden[block.c2] ? 0 : tenthsToPx(s.colWidths[block.c2]));
            const int bottom = s.rowTopPx(block.r2) + (s.rowHidden[block.r2] ? 0 : tenthsToPx(s.rowHeights[block.r2]));
            a.out(2, x.viewLeft() + zoom(s.colLeftPx(block.c1) - originX));
            a.out(3, x.viewTop() + zoom(s.rowTopPx(block.r1) - originY));
            a.out(4, x.viewLeft() + zoom(right - originX));
            a.out(5, x.viewTop() + zoom(bottom - originY));
            return 0;) },
        { "StartEdit", 2, Reads, OP(
            const int c = a.i(0), r = a.i(1);
            if (!x.current().isCell(c, r))
                return 0;
            CellControl::SheetView &v = x.m_views[x.m_cur];
            v.col = c;
            v.row = r;
            v.selection = { c, r, c, r };
            const Cell &cell = x.current().cell(c, r);
            x.m_editorOpen = true;
            x.m_editorSheet = x.m_cur;
            x.m_editorCol = c;
            x.m_editorRow = r;
            x.m_editorText = cell.formula.isEmpty() ? cell.text : cell.formula;
            x.m_editorTyped = false;
            return 1;) },
        { "SaveEdit", 0, Reads, OP(
            if (!x.m_editorOpen)
                return 0;
            x.commitEdit(x.m_editorSheet, x.m_editorCol, x.m_editorRow, x.m_editorText);
            return 1;) },
        { "Clear", 1, Changes, OP(return done(x.clearSelection(a.i(0), nullptr));) },
        { "CopyRange", 4, Reads, OP(return done(x.copyRange(ordered(a.i(0), a.i(1), a.i(2), a.i(3)), false));) },
        { "CutRange", 4, Changes, OP(
            if (x.m_book.readOnly)
                return 0;
            return done(x.copyRange(ordered(a.i(0), a.i(1), a.i(2), a.i(3)), true));) },
        { "Paste", 5, Changes, OP(return done(x.pasteAt(a.i(0), a.i(1), nullptr));) },
        { "AddPopMenu", 3, Reads, OP(
            // Only while a sheet-tab MenuStart is being handled: items for the menu shown after it.
            if (!x.m_collectingMenu)
                return 0;
            x.m_menuItems.append({ a.i(0), a.s(1) });
            return 1;) },
        { "CellPropertyDlg", 0, Reads, OP(x.runFormatDialog(); return 1;) },
        { "FormulaWizard", 2, Reads, OP(x.runFormulaDialog(a.i(0), a.i(1)); return 1;) },
        { "SortStyleSheetDlg", 0, Reads, OP(x.runSortDialog(); return 1;) },
        { "EnableUndo", 1, Reads, OP(x.m_undoOn = a.i(0) != 0; return 1;) },
        { "DiscardUndo", 0, Reads, OP(x.m_undo.clear(); x.m_redo.clear(); return 1;) },
        { "Undo", 0, Reads, OP(
            if (x.m_undo.isEmpty())
                return 0;
            x.m_redo.append(x.m_book);
            x.restore(x.m_undo.takeLast());
            return 1;) },
        { "Redo", 0, Reads, OP(
            if (x.m_redo.isEmpty())
                return 0;
            x.m_undo.append(x.m_book);
            x.restore(x.m_redo.takeLast());
            return 1;) },
        { "SetProtectFormula", 1, Changes, OP(x.m_book.protectFormula = a.b(0); return 1;) },
        { "SetWorkbookReadonly", 1, Changes, OP(x.m_book.readOnly = a.b(0); return 1;) },

        // --- Properties (bare names: no value reads, one value writes) --------------------------
        { "WorkbookReadonly", 0, Reads, OP(return x.m_book.readOnly;) },
        { "WorkbookReadonly", 1, Changes, OP(x.m_book.readOnly = a.b(0); return 1;) },
        { "AllowDragdrop", 0, Reads, OP(return x.m_allowDragdrop;) },
        { "AllowDragdrop", 1, Reads, OP(x.m_allowDragdrop = a.b(0); return 1;) },
        { "Border", 0, Reads, OP(return x.m_border;) },
        { "Border", 1, Reads, OP(x.m_border = a.i(0); return 1;) },
        { "WndBkColor", 0, Reads, OP(return x.m_wndBkColor;) },
        { "WndBkColor", 1, Reads, OP(x.m_wndBkColor = a.i(0); return 1;) },

        // --- View ------------------------------------------------------------------------------
        { "LocalizeControl", 1, Reads, OP(x.m_localeId = a.i(0); return 1;) },
        { "SetScreenScale", 2, Reads, OP(
            if (a.d(1) <= 0)
                return 0;
            x.m_zoom = a.d(1);
            return 1;) },
        { "SetSelectMode", 2, Changes, OP(
            CellSheet *s = x.sheetAt(a.i(0));
            if (!s)
                return 0;
            s->selectMode = a.i(1);
            return 1;) },
        { "SetSelectMode", 4, Changes, OP(
            CellSheet *s = x.sheetAt(a.i(0));
            if (!s)
                return 0;
            s->selectMode = a.i(1);
            return 1;) },
        { "ShowGridLine", 2, Changes, OP(
            CellSheet *s = x.sheetAt(a.i(1));
            if (!s)
                return 0;
            s->showGrid = a.i(0) != 0;
            return 1;) },
        { "ShowHScroll", 2, Reads, OP(x.m_hScroll = a.i(0) != 0; return 1;) },
        { "ShowVScroll", 2, Reads, OP(x.m_vScroll = a.i(0) != 0; return 1;) },
        { "ShowPageBreak", 1, Reads, OP(x.m_pageBreak = a.i(0) != 0; return 1;) },
        { "ShowSheetLabel", 2, Reads, OP(x.m_showTabs = a.i(0) != 0; return 1;) },

        // --- Print settings ----------------------------------------------------------------------
        { "PrintGetMargin", 1, Reads, OP(const int k = a.i(0); return k >= 0 && k < 4 ? x.m_book.print.margins[k] : 0;) },
        { "PrintSetMargin", 4, Changes, OP(
            // (top, left, bottom, right) while the getter counts left, top, right, bottom.
            int *m = x.m_book.print.margins;
            m[1] = a.i(0);
            m[0] = a.i(1);
            m[3] = a.i(2);
            m[2] = a.i(3);
            return 1;) },
        { "PrintGetOrient", 0, Reads, OP(return x.m_book.print.orient;) },
        { "PrintSetOrient", 1, Changes, OP(x.m_book.print.orient = a.i(0) != 0 ? 1 : 0; return 1;) },
        { "PrintGetScale", 0, Reads, OP(return x.m_book.print.scale;) },
        { "PrintSetScale", 1, Changes, OP(
            if (!(a.d(0) > 0))
                return 0;
            x.m_book.print.scale = a.d(0);
            return 1;) },
        { "PrintGetPrintArea", 2, Reads, OP(const int k = a.i(0); return k >= 0 && k < 4 ? x.m_book.print.area[k] : 0;) },
        { "PrintRange", 4, Changes, OP(
            for (int k = 0; k < 4; ++k)
                x.m_book.print.area[k] = a.i(k);
            return 1;) },
        { "GetPrintLabel", 0, Reads, OP(
            const CellPrintSettings &p = x.m_book.print;
            return p.labelCols && p.labelRows ? 4 : p.labelRows ? 2 : p.labelCols ? 1 : 0;) },
        { "PrintLabel", 2, Changes, OP(
            x.m_book.print.labelCols = a.i(0) != 0;
            x.m_book.print.labelRows = a.i(1) != 0;
            return 1;) },
        { "PrintGetHeader", 0, Reads, OP(const QString *h = x.m_book.print.header; return QStringList { h[0], h[1], h[2] }.join(QLatin1Char(0x7c));) },
        { "PrintGetFooter", 0, Reads, OP(const QString *h = x.m_book.print.footer; return QStringList { h[0], h[1], h[2] }.join(QLatin1Char(0x7c));) },
        { "PrintSetHead", 3, Changes, OP(
            for (int k = 0; k < 3; ++k)
                x.m_book.print.header[k] = a.s(k);
            return 1;) },
        { "PrintSetFoot", 3, Changes, OP(
            for (int k = 0; k < 3; ++k)
                x.m_book.print.footer[k] = a.s(k);
            return 1;) },
        { "PrintGetHAlign", 1, Reads, OP(return x.m_book.print.hCenter;) },
        { "PrintGetVAlign", 1, Reads, OP(return x.m_book.print.vCenter;) },
        { "PrintSetAlign", 2, Changes, OP(
            x.m_book.print.hCenter = a.i(0) > 0 ? 1 : 0;
            x.m_book.print.vCenter = a.i(1) > 0 ? 1 : 0;
            return 1;) },
        { "PrintGetPageBreak", 1, Reads, OP(return x.m_book.print.pageBreak;) },
        { "PrintPageBreak", 1, Changes, OP(x.m_book.print.pageBreak = a.i(0); return 1;) },
        { "PrintGetAdjustPageLen", 1, Reads, OP(return x.m_book.print.adjustPageLen;) },
        { "PrintAdjustPageLen", 1, Changes, OP(x.m_book.print.adjustPageLen = a.i(0); return 1;) },
        { "GetMergeRangePrintAttr", 1, Reads, OP(return x.m_book.print.mergeAttr;) },
        { "SetMergeRangePrintAttr", 2, Changes, OP(x.m_book.print.mergeAttr = a.i(1); return 1;) },
        { "PrintPara", 4, Changes, OP(
            for (int k = 0; k < 4; ++k)
                x.m_book.print.para[k] = a.i(k);
            return 1;) },
        { "PrintPara1", 2, Changes, OP(
            x.m_book.print.para1[0] = a.i(0);
            x.m_book.print.para1[1] = a.i(1);
            return 1;) },
        { "PrintSetPrintCopies", 1, Reads, OP(x.m_copies = std::max(1, a.i(0)); return 1;) },
        { "GetPrinter", 0, Reads, OP(return x.m_book.print.printer;) },
        { "SetPrinter", 1, Changes, OP(x.m_book.print.printer = a.s(0); return 1;) },
        { "SetCellPrintHide", 4, Changes, OP(
            Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
            if (!c)
                return 0;
            c->printHide = a.i(3) != 0;
            return 1;) },
    };
    return table;
}

void CellControl::drawLines(const CellRange &r, int side, const CellBorder &b)
{
    CellSheet &s = current();
    for (int row = r.r1; row <= r.r2; ++row) {
        for (int col = r.c1; col <= r.c2; ++col) {
            if (side == 1) {
                s.setEdge(CellSheet::Vertical, col, row, b);
                s.setEdge(CellSheet::Vertical, col + 1, row, b);
                s.setEdge(CellSheet::Horizontal, col, row, b);
                s.setEdge(CellSheet::Horizontal, col, row + 1, b);
            }
        }
    }
    for (int row = r.r1; row <= r.r2; ++row) {
        if (side == 2)
            s.setEdge(CellSheet::Vertical, r.c1, row, b);
        else if (side == 3)
            s.setEdge(CellSheet::Vertical, r.c2 + 1, row, b);
    }
    for (int col = r.c1; col <= r.c2; ++col) {
        if (side == 4)
            s.setEdge(CellSheet::Horizontal, col, r.r1, b);
        else if (side == 5)
            s.setEdge(CellSheet::Horizontal, col, r.r2 + 1, b);
    }
}

bool CellControl::copyRange(const CellRange &range, bool cut, QVector<QPoint> *changed)
{
    CellSheet &s = current();
    if (!inside(s, range))
        return false;
    m_clipboard.cols = range.c2 - range.c1 + 1;
    m_clipboard.rows = range.r2 - range.r1 + 1;
    m_clipboard.cells.clear();
    QString plain;
    for (int r = range.r1; r <= range.r2; ++r) {
        for (int c = range.c1; c <= range.c2; ++c) {
            m_clipboard.cells.append(s.cell(c, r));
            plain += s.cell(c, r).text + QLatin1Char(c < range.c2 ? '\t' : '\n');
        }
    }
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(plain);
    if (cut) {
        for (int r = range.r1; r <= range.r2; ++r) {
            for (int c = range.c1; c <= range.c2; ++c) {
                Cell &cell = s.cell(c, r);
                if (userLocked(cell))
                    continue;
                const Cell before = cell;
                cell.clearContent();
                if (changed && cell != before)
                    changed->append(QPoint(c, r));
            }
        }
    }
    return true;
}

bool CellControl::pasteAt(int c0, int r0, QVector<QPoint> *changed)
{
    if (m_book.readOnly || m_clipboard.cells.isEmpty())
        return false;
    CellSheet &s = current();
    if (!s.isCell(c0, r0))
        return false;
    for (int r = 0; r < m_clipboard.rows; ++r) {
        for (int c = 0; c < m_clipboard.cols; ++c) {
            if (!s.isCell(c0 + c, r0 + r) || userLocked(s.cell(c0 + c, r0 + r)))
                continue;
            Cell &cell = s.cell(c0 + c, r0 + r);
            const Cell &from = m_clipboard.cells[r * m_clipboard.cols + c];
            if (changed && cell != from)
                changed->append(QPoint(c0 + c, r0 + r));
            cell = from;
        }
    }
    return true;
}

bool CellControl::clearSelection(int bits, QVector<QPoint> *changed)
{
    if (m_book.readOnly)
        return false;
    CellSheet &s = current();
    const CellRange r = m_views[m_cur].selection;
    for (int row = r.r1; row <= r.r2; ++row) {
        for (int col = r.c1; col <= r.c2; ++col) {
            if (!s.isCell(col, row) || userLocked(s.cell(col, row)))
                continue;
            Cell &cell = s.cell(col, row);
            const Cell before = cell;
            if (bits & 1)
                cell.clearContent();
            if (bits & 8) {
                const int input = cell.format.input;
                cell.format = CellFormat();
                cell.format.input = input;
                s.setEdge(CellSheet::Vertical, col, row, CellBorder());
                s.setEdge(CellSheet::Vertical, col + 1, row, CellBorder());
                s.setEdge(CellSheet::Horizontal, col, row, CellBorder());
                s.setEdge(CellSheet::Horizontal, col, row + 1, CellBorder());
            }
            if (changed && cell != before)
                changed->append(QPoint(col, row));
        }
    }
    return true;
}

void CellControl::restore(const CellWorkbook &book)
{
    m_book = book;
    if (m_views.size() != m_book.sheets.size())
        m_views.resize(m_book.sheets.size());
    if (m_cur >= m_book.sheets.size())
        m_cur = m_book.sheets.size() - 1;
    for (int s = 0; s < m_views.size(); ++s) {
        const CellSheet &sheet = m_book.sheets[s];
        SheetView &v = m_views[s];
        if (!sheet.isCell(v.col, v.row) || !sheet.isCell(v.selection.c2, v.selection.r2))
            v = SheetView();
    }
    m_formulasDirty = true;
}
