// Cell contents and per-cell settings: text, numbers, input mode, hiding, drop-down lists.
// Every call here addresses a cell with its first three values.
#include "CellFormula.h"
#include "CellOperations_p.h"
#include "CellTextStates.h"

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

    static QVariant getCellInput(CellControl &x, CellArgs &a) { return formatField(x, a, &CellFormat::input); }
    static QVariant setCellInput(CellControl &x, CellArgs &a) { return setFormatField(x, a, &CellFormat::input); }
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
        {"SetCellString", 4, Changes, &Cells::setCellString},
        {"GetCellDouble", 3, Reads, &Cells::getCellDouble},
        {"SetCellDouble", 4, Changes, &Cells::setCellDouble},
        {"GetCellType", 3, Reads, &Cells::getCellType},
        {"GetCellTypes", 5, Reads, &Cells::getCellTypes},
        {"GetCellInput", 3, Reads, &Cells::getCellInput},
        {"SetCellInput", 4, Changes, &Cells::setCellInput},
        {"SetCellNumType", 4, Changes, &Cells::setCellNumType},
        {"GetCellShowHide", 3, Reads, &Cells::getCellShowHide},
        {"SetCellShowHide", 4, Changes, &Cells::setCellShowHide},
        {"IsFormulaCell", 3, Reads, &Cells::isFormulaCell},
        {"SetDroplistCell", 5, Changes, &Cells::setDroplistCell},
        {"GetDroplistCellItemString", 3, Reads, &Cells::getDroplistCellItemString},
    };
}
