// Cell contents and per-cell settings: text, numbers, input mode, hiding, drop-down lists.
// Every call here addresses a cell with its first three values.
#include "CellFormula.h"
#include "CellOperations_p.h"
#include "CellTextStates.h"

#include <QPolygon>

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
        edges.reserve(int((c2 - c1 + 1) * (r2 - r1 + 1)));
        for (qint64 r = r1; r <= r2; ++r) {
            for (qint64 c = c1; c <= c2; ++c) {
                if (!s || !s->isCell(int(c), int(r))) {
                    edges.append(0);
                    continue;
                }
                const int col = int(c), row = int(r);
                auto ruled = [](const CellBorder &b) { return b.style > 1; };
                edges.append((ruled(s->edge(CellSheet::Vertical, col, row)) ? 1 : 0)
                    | (ruled(s->edge(CellSheet::Horizontal, col, row)) ? 2 : 0)
                    | (ruled(s->edge(CellSheet::Vertical, col + 1, row)) ? 4 : 0)
                    | (ruled(s->edge(CellSheet::Horizontal, col, row + 1)) ? 8 : 0));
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
    // (sheet, cells, marks): adds the host's marks (bits above the mode) to each cell of a QPolygon
    // of (column, row); cells outside the sheet are passed over. The number of cells marked.
    static QVariant setCellMarks(CellControl &x, CellArgs &a)
    {
        CellSheet *s = x.sheetAt(a.i(0));
        const int marks = a.i(2) & ~CellFormat::InputModeBits;
        int marked = 0;
        if (!s || marks == 0)
            return marked;
        for (const QPoint &at : a.at(1).value<QPolygon>()) {
            if (!s->isCell(at.x(), at.y()))
                continue;
            s->cell(at.x(), at.y()).format.input |= marks;
            ++marked;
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
        {"SetCellInput", 4, Changes, &Cells::setCellInput},
        {"SetCellMarks", 3, Changes, &Cells::setCellMarks},
        {"SetCellNumType", 4, Changes | ValuesOnly, &Cells::setCellNumType},
        {"GetCellShowHide", 3, Reads, &Cells::getCellShowHide},
        {"SetCellShowHide", 4, Changes | ValuesOnly, &Cells::setCellShowHide},
        {"IsFormulaCell", 3, Reads, &Cells::isFormulaCell},
        {"SetDroplistCell", 5, Changes, &Cells::setDroplistCell},
        {"GetDroplistCellItemString", 3, Reads, &Cells::getDroplistCellItemString},
    };
}
