// Cell contents and per-cell settings: text, numbers, input mode, hiding, drop-down lists.
// Every call here addresses a cell with its first three values.
#include "CellFormula.h"
#include "CellOperations_p.h"
#include "CellTextStates.h"

#include <QPolygon>

#include <algorithm>

struct CellOperations::Cells
{
    // A formula cell's text is its result, so pending recomputation runs first.
    static QVariant getCellString(CellControl &x, CellArgs &a)
    {
        const Cell *c = addressedRead(x, a);
        if (c && !c->formula.isEmpty()) {
            x.ensureFormulas();
            c = addressedRead(x, a); // the results were written into a row of its own
        }
        return c ? c->text : QString();
    }

    // (col1, row1, col2, row2, sheet): the texts GetCellString gives, row by row.
    static QVariant getCellStrings(CellControl &x, CellArgs &a)
    {
        static const QString none;
        bool formulas = false;
        QStringList texts = rangeOf<QStringList>(x, a, [&formulas](const Cell *c) -> const QString & {
            formulas = formulas || (c && !c->formula.isEmpty());
            return c ? c->text : none;
        });
        if (formulas && x.m_formulasDirty) {
            x.ensureFormulas();
            texts = rangeOf<QStringList>(x, a, [](const Cell *c) -> const QString & { return c ? c->text : none; });
        }
        return texts;
    }

    // (col1, row1, col2, row2, sheet): what a scan of the texts needs of each cell, row by row,
    // without handing out the texts (CellTextStates.h).
    static QVariant getCellTextStates(CellControl &x, CellArgs &a)
    {
        auto state = [](const Cell *c) {
            if (!c)
                return 0;
            int bits = c->type == 4 ? CellTextStates::CheckCell : 0;
            if (c->picture >= 0)
                bits |= CellTextStates::Picture;
            return bits | CellTextStates::ofText(c->text);
        };
        bool formulas = false;
        auto states = rangeOf<QVector<int>>(x, a, [&](const Cell *c) {
            formulas = formulas || (c && !c->formula.isEmpty());
            return state(c);
        });
        if (formulas && x.m_formulasDirty) {
            x.ensureFormulas();
            states = rangeOf<QVector<int>>(x, a, state);
        }
        return QVariant::fromValue(states);
    }

    static QVariant setCellString(CellControl &x, CellArgs &a)
    {
        Cell *c = addressed(x, a);
        if (!c)
            return 0;
        c->clearContent();
        c->text = a.s(3);
        return 1;
    }

    // A number stored as a number, else the text read as one; 0 where it is none.
    static QVariant getCellDouble(CellControl &x, CellArgs &a)
    {
        const Cell *c = addressedRead(x, a);
        if (!c)
            return 0.0;
        if (c->hasNumber)
            return c->number;
        if (!c->formula.isEmpty()) {
            x.ensureFormulas();
            c = addressedRead(x, a);
        }
        bool ok = false;
        const double d = c->text.trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }

    static QVariant setCellDouble(CellControl &x, CellArgs &a)
    {
        Cell *c = addressed(x, a);
        if (!c)
            return 0;
        c->clearContent();
        c->number = a.d(3);
        c->hasNumber = true;
        c->text = CellFormula::numberText(c->number);
        return 1;
    }

    static QVariant getCellType(CellControl &x, CellArgs &a)
    {
        const Cell *c = addressedRead(x, a);
        return c ? c->type : 0;
    }

    // (col1, row1, col2, row2, sheet): the types GetCellType gives, row by row.
    static QVariant getCellTypes(CellControl &x, CellArgs &a)
    {
        return QVariant::fromValue(rangeOf<QVector<int>>(x, a, [](const Cell *c) { return c ? c->type : 0; }));
    }

    // The input mode, without the host's marks.
    static QVariant getCellInput(CellControl &x, CellArgs &a)
    {
        const Cell *c = addressedRead(x, a);
        return c ? c->format.input & CellFormat::InputModeBits : 0;
    }
    // (col1, row1, col2, row2, sheet): the input modes with the host's marks, row by row.
    static QVariant getCellInputs(CellControl &x, CellArgs &a)
    {
        return QVariant::fromValue(rangeOf<QVector<int>>(x, a, [](const Cell *c) { return c ? c->format.input : 0; }));
    }

    // (col1, row1, col2, row2, sheet): the ruled edges of each cell, row by row: 1 left, 2 top,
    // 4 right, 8 bottom; 0 outside the sheet.
    static QVariant getCellEdges(CellControl &x, CellArgs &a)
    {
        const qint64 c1 = a.i(0), r1 = a.i(1), c2 = a.i(2), r2 = a.i(3);
        QVector<int> edges;
        const CellSheet *s = x.sheetAt(a.i(4));
        if (c2 < c1 || r2 < r1 || (c2 - c1 + 1) * (r2 - r1 + 1) > MaxRangeCells)
            return QVariant::fromValue(edges);
        edges.resize(int((c2 - c1 + 1) * (r2 - r1 + 1)));
        x.m_cellsRead += edges.size();
        if (!s)
            return QVariant::fromValue(edges);
        // Straight from the sheet's lines, a row of them at a time: a form's whole sheet is read
        // when Tab's stops are asked for.
        int *out = edges.data();
        const int cols = s->cols;
        for (qint64 r = r1; r <= r2; ++r) {
            if (r < 1 || r > s->rows) {
                out += c2 - c1 + 1;
                continue;
            }
            const CellBorder *left = s->vEdges.constData() + (r - 1) * (cols + 1);
            const CellBorder *top = s->hEdges.constData() + (r - 1) * cols;
            const CellBorder *bottom = top + cols;
            for (qint64 c = c1; c <= c2; ++c, ++out) {
                if (c < 1 || c > cols)
                    continue;
                *out = (left[c - 1].style > 1 ? 1 : 0) | (top[c - 1].style > 1 ? 2 : 0) | (left[c].style > 1 ? 4 : 0)
                    | (bottom[c - 1].style > 1 ? 8 : 0);
            }
        }
        return QVariant::fromValue(edges);
    }
    // The mode only: the host's marks of the cell stay whatever the mode becomes.
    static QVariant setCellInput(CellControl &x, CellArgs &a)
    {
        Cell *c = addressed(x, a);
        if (!c)
            return 0;
        c->format.setInputMode(a.i(3));
        return 1;
    }
    static bool sameInput(const CellControl &x, CellArgs &a)
    {
        const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
        if (!c)
            return false;
        CellFormat set = c->format;
        set.setInputMode(a.i(3));
        return set == c->format;
    }
    // (sheet, marks): how many cells of the sheet carry any of the host's marks (bits above the
    // mode), locked or not.
    static QVariant countCellMarks(CellControl &x, CellArgs &a)
    {
        const CellSheet *s = x.sheetAt(a.i(0));
        const int marks = a.i(1) & ~CellFormat::InputModeBits;
        int count = 0;
        if (!s || marks == 0)
            return count;
        for (const QVector<Cell> &row : s->cellRows) {
            for (const Cell &c : row)
                count += (c.format.input & marks) ? 1 : 0;
        }
        return count;
    }

    // (sheet, marks, except): adds the host's marks to every cell of a sheet some line rules that
    // holds a text or a formula, locked or not, but for the cells of except (a QPolygon of
    // (column, row)): what a cell is does not change with its lock. One pass over the written
    // rows: the number of cells marked, 0 on a sheet without lines, which is no form.
    static QVariant markTextCells(CellControl &x, CellArgs &a)
    {
        CellSheet *s = x.sheetAt(a.i(0));
        const int marks = a.i(1) & ~CellFormat::InputModeBits;
        if (!s || marks == 0)
            return 0;
        auto ruled = [](const CellBorder &b) { return b.style > 1; };
        if (std::none_of(s->vEdges.cbegin(), s->vEdges.cend(), ruled)
            && std::none_of(s->hEdges.cbegin(), s->hEdges.cend(), ruled))
            return 0;
        auto reading = [](QPoint p, QPoint q) { return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x(); };
        QPolygon except = a.at(2).value<QPolygon>();
        std::sort(except.begin(), except.end(), reading);
        int marked = 0;
        for (int r = 1; r <= s->rows; ++r) {
            const Cell *row = s->rowCells(r);
            if (!row)
                continue;
            for (int c = 1; c <= s->cols; ++c) {
                const Cell &cell = row[c - 1];
                if ((cell.text.isEmpty() && cell.formula.isEmpty())
                    || std::binary_search(except.cbegin(), except.cend(), QPoint(c, r), reading))
                    continue;
                s->cell(c, r).format.input |= marks;
                ++marked;
            }
        }
        return marked;
    }
    static QVariant setCellNumType(CellControl &x, CellArgs &a) { return setFormatField(x, a, &CellFormat::numType); }

    static QVariant getCellShowHide(CellControl &x, CellArgs &a)
    {
        const Cell *c = addressedRead(x, a);
        return c ? c->contentHidden : false;
    }

    static QVariant setCellShowHide(CellControl &x, CellArgs &a)
    {
        return storeIn(addressed(x, a), &Cell::contentHidden, a.b(3));
    }

    static QVariant isFormulaCell(CellControl &x, CellArgs &a)
    {
        const Cell *c = addressedRead(x, a);
        return c && !c->formula.isEmpty() ? 1 : 0;
    }

    // (col, row, sheet, items, style).
    static QVariant setDroplistCell(CellControl &x, CellArgs &a)
    {
        Cell *c = addressed(x, a);
        if (!c)
            return 0;
        c->hasDropList = true;
        c->dropList = a.s(3);
        c->dropStyle = a.i(4);
        return 1;
    }
    static bool sameDroplist(const CellControl &x, CellArgs &a)
    {
        const Cell *c = x.cellAt(a.i(0), a.i(1), a.i(2));
        return c && c->hasDropList && c->dropList == a.s(3) && c->dropStyle == a.i(4);
    }

    static QVariant getDroplistCellItemString(CellControl &x, CellArgs &a)
    {
        const Cell *c = addressedRead(x, a);
        return c && c->hasDropList ? c->dropList : QString();
    }
};

CellOperations::Table CellOperations::cells()
{
    return {
        {"GetCellString", 3, Reads, &Cells::getCellString},
        {"GetCellString2", 3, Reads, &Cells::getCellString}, // the same call under a second name
        {"GetCellStrings", 5, Reads, &Cells::getCellStrings},
        {"GetCellTextStates", 5, Reads, &Cells::getCellTextStates},
        {"SetCellString", 4, Changes | ValuesOnly, &Cells::setCellString},
        {"GetCellDouble", 3, Reads, &Cells::getCellDouble},
        {"SetCellDouble", 4, Changes | ValuesOnly, &Cells::setCellDouble},
        {"GetCellType", 3, Reads, &Cells::getCellType},
        {"GetCellTypes", 5, Reads, &Cells::getCellTypes},
        {"GetCellInput", 3, Reads, &Cells::getCellInput},
        {"GetCellInputs", 5, Reads, &Cells::getCellInputs},
        {"GetCellEdges", 5, Reads, &Cells::getCellEdges},
        {"SetCellInput", 4, Changes, &Cells::setCellInput, &Cells::sameInput},
        {"CountCellMarks", 2, Reads, &Cells::countCellMarks},
        {"MarkTextCells", 3, Changes, &Cells::markTextCells},
        {"SetCellNumType", 4, Changes | ValuesOnly, &Cells::setCellNumType},
        {"GetCellShowHide", 3, Reads, &Cells::getCellShowHide},
        {"SetCellShowHide", 4, Changes | ValuesOnly, &Cells::setCellShowHide},
        {"IsFormulaCell", 3, Reads, &Cells::isFormulaCell},
        {"SetDroplistCell", 5, Changes, &Cells::setDroplistCell, &Cells::sameDroplist},
        {"GetDroplistCellItemString", 3, Reads, &Cells::getDroplistCellItemString},
    };
}
