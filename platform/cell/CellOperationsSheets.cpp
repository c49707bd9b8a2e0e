// Sheets: count, the current one, sizes, labels, inserting, deleting and copying.
#include "CellOperations_p.h"

// Answers the calls that treat the workbook as a list of sheets, numbered from 0. sheets() ties
// each call name and value count to a handler, which works straight on the control's book and
// current sheet index. A sheet number outside the list makes getters answer 0 or an empty label,
// and setters answer 0.
struct CellOperations::Sheets
{
    static QVariant getTotalSheets(CellControl &x, CellArgs &) { return x.m_book.sheets.size(); }
    static QVariant getCurSheet(CellControl &x, CellArgs &) { return x.m_cur; }

    static QVariant setCurSheet(CellControl &x, CellArgs &a)
    {
        const int s = a.i(0);
        // The view calls index m_views with m_cur unchecked, so it must stay a real sheet: with 3
        // sheets, 0 to 2 pass.
        if (s < 0 || s >= x.m_book.sheets.size())
            return 0;
        x.m_cur = s;
        x.m_bestSheet = s;
        return 1;
    }

    static QVariant getRows(CellControl &x, CellArgs &a)
    {
        const CellSheet *s = x.sheetAt(a.i(0));
        return s ? s->rows + 1 : 0;
    }

    static QVariant getCols(CellControl &x, CellArgs &a)
    {
        const CellSheet *s = x.sheetAt(a.i(0));
        return s ? s->cols + 1 : 0;
    }

    static QVariant getSheetLabel(CellControl &x, CellArgs &a)
    {
        const CellSheet *s = x.sheetAt(a.i(0));
        return s ? s->label : QString();
    }

    static QVariant setSheetLabel(CellControl &x, CellArgs &a)
    {
        return storeIn(x.sheetAt(a.i(0)), &CellSheet::label, a.s(1));
    }

    static QVariant insertSheet(CellControl &x, CellArgs &a)
    {
        const int n = x.m_book.sheets.size();
        x.insertSheets(a.i(0), a.i(1));
        // The count before and after tells whether the control inserted anything.
        return done(x.m_book.sheets.size() != n);
    }

    static QVariant deleteSheet(CellControl &x, CellArgs &a)
    {
        const int n = x.m_book.sheets.size();
        x.deleteSheets(a.i(0), a.i(1));
        return done(x.m_book.sheets.size() != n);
    }

    static QVariant copySheet(CellControl &x, CellArgs &a)
    {
        const int target = a.i(0), source = a.i(1);
        if (!x.sheetAt(target) || !x.sheetAt(source) || target == source)
            return 0;
        // Assigning the whole sheet overwrites the label, so the target's own is kept aside and
        // put back.
        const QString label = x.m_book.sheets[target].label;
        x.m_book.sheets[target] = x.m_book.sheets[source];
        x.m_book.sheets[target].label = label;
        // The old selection and scroll position belonged to the replaced content and may lie
        // outside the new.
        x.m_views[target] = CellControl::SheetView();
        return 1;
    }
};

CellOperations::Table CellOperations::sheets()
{
    // SetCurSheet counts as Reads because it moves the control's state, not the document.
    return {
        {"GetTotalSheets", 0, Reads, &Sheets::getTotalSheets},
        {"GetCurSheet", 0, Reads, &Sheets::getCurSheet},
        {"SetCurSheet", 1, Reads, &Sheets::setCurSheet},
        {"GetRows", 1, Reads, &Sheets::getRows},
        {"GetCols", 1, Reads, &Sheets::getCols},
        {"GetSheetLabel", 1, Reads, &Sheets::getSheetLabel},
        {"SetSheetLabel", 2, Changes | ValuesOnly, &Sheets::setSheetLabel},
        {"InsertSheet", 2, Changes, &Sheets::insertSheet},
        {"DeleteSheet", 2, Changes, &Sheets::deleteSheet},
        {"CopySheet", 2, Changes, &Sheets::copySheet},
    };
}
