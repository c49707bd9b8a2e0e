// Every call the spreadsheet control answers through dynamicCall. Each call is a named static
// function (x the control, a the call's values) in the group of its concern; each group lives in
// its own CellOperations<Group>.cpp together with its share of the table.
// Addresses are (column, row, sheet); anything outside a sheet reads neutral values and is
// ignored by setters, so callers that loop one index too far do no harm.
#pragma once

#include "CellArgs.h"
#include "CellControl.h"

#include <QStringList>
#include <QVector>
#include <algorithm>
#include <type_traits>
#include <utility>

struct CellOperations
{
    enum Flags {
        Reads = 0,
        Changes = 1, // the call may change the document: undo step, formulas recomputed
        // With Changes: the call writes only what cells show (values, number formats), never
        // what a cell is (input mode, type, lines, blocks), so the stops Tab keeps to stand.
        ValuesOnly = 2,
    };

    struct Entry
    {
        const char *name; // as callers spell it, before folding
        int count;
        int flags;
        QVariant (*run)(CellControl &x, CellArgs &a);
        // With Changes: whether the call would leave the document as it is (a cell set to what it
        // already is). Such a call answers 1 and is no change: no undo step, no change counted,
        // Tab's stops stand. Landing on a cell sets its list again each time.
        bool (*unchanged)(const CellControl &x, CellArgs &a) = nullptr;
    };
    using Table = QVector<Entry>;

    // Every entry, and the one for a folded key (CellSignature::key) or null.
    static const Table &all();
    static const Entry *lookup(const QByteArray &key);

    // The groups and their shares of the table.
    struct Documents; // files and document settings
    struct Sheets;
    struct Structure; // rows and columns: inserting, deleting, sizes, hiding, merges
    struct Cells; // contents and per-cell settings
    struct Formats; // palette, fonts, styles, borders
    struct Pictures; // the picture table, cell pictures, floating images
    struct Print; // print settings
    struct View; // display settings, control properties, cursor, selection, search
    struct Editing; // the in-cell editor, clearing, clipboard, undo, dialogs, menus
    static Table documents();
    static Table sheets();
    static Table structure();
    static Table cells();
    static Table formats();
    static Table pictures();
    static Table print();
    static Table view();
    static Table editing();

    // Shared by the groups.
    // The property of the control's context holding the print's fit per sheet (QSize list).
    static constexpr const char *printFitPagesKey = "printFitPages";
    static QVariant done(bool applied) { return applied ? 1 : 0; }
    // What takes the document whole (a save, another control's copy, a print, an export) takes
    // the text the user is typing first, as Return would, the handlers asked: a window closed or
    // a preview opened while a cell is being edited keeps what was typed. A refused formula is
    // kept as text.
    static void takeTypedText(CellControl &x) { x.commitOpenEditor(); }
    // A setting takes a value; the call answers 1.
    template<typename T, typename V> static QVariant store(T &setting, const V &value)
    {
        setting = value;
        return 1;
    }
    // A field of a sheet or cell takes a value: 1, or 0 where there is none (null).
    template<typename O, typename T, typename V> static QVariant storeIn(O *target, T O::*field, const V &value)
    {
        if (!target)
            return 0;
        target->*field = value;
        return 1;
    }

    // Batch reads: the cells of (col1, row1)-(col2, row2) of a sheet (the five values), row by
    // row, as f gives them; f(nullptr) for cells outside the sheet. An empty or oversized range
    // gives nothing; ranges reach as far as int does.
    template<typename List, typename F> static List rangeOf(CellControl &x, CellArgs &a, F f)
    {
        const qint64 c1 = a.i(0), r1 = a.i(1), c2 = a.i(2), r2 = a.i(3);
        List values;
        if (c2 < c1 || r2 < r1 || (c2 - c1 + 1) * (r2 - r1 + 1) > MaxRangeCells)
            return values;
        const CellSheet *sheet = x.sheetAt(a.i(4));
        const int count = int((c2 - c1 + 1) * (r2 - r1 + 1));
        x.m_cellsRead += count;
        // Sheets are read whole at every open: the values are written in place where the list
        // allows it, and each row's cells inside the sheet are walked without checking each.
        auto fill = [&](auto put) {
            for (qint64 r = r1; r <= r2; ++r) {
                const bool rowInside = sheet && r >= 1 && r <= sheet->rows;
                const qint64 first = rowInside ? std::max<qint64>(c1, 1) : c2 + 1;
                const qint64 last = rowInside ? std::min<qint64>(c2, sheet->cols) : c2;
                qint64 c = c1;
                for (; c < first && c <= c2; ++c)
                    put(f(nullptr));
                if (c <= last) {
                    if (const Cell *cell = sheet->rowCells(int(r))) {
                        for (cell += c - 1; c <= last; ++c)
                            put(f(cell++));
                    } else {
                        for (; c <= last; ++c)
                            put(f(&CellSheet::blankCell()));
                    }
                }
                for (; c <= c2; ++c)
                    put(f(nullptr));
            }
        };
        if constexpr (std::is_same_v<List, QStringList>) {
            values.reserve(count);
            fill([&values](auto &&v) { values.append(std::forward<decltype(v)>(v)); });
        } else {
            values.resize(count);
            auto *out = values.data();
            fill([&out](auto &&v) { *out++ = std::forward<decltype(v)>(v); });
        }
        return values;
    }
    static constexpr qint64 MaxRangeCells = 1 << 24;

    // The cell the first three values address, or null.
    static Cell *addressed(CellControl &x, CellArgs &a) { return x.cellAt(a.i(0), a.i(1), a.i(2)); }
    // The same for reading: a blank cell stays without storage of its own.
    static const Cell *addressedRead(CellControl &x, CellArgs &a)
    {
        const CellSheet *sheet = x.sheetAt(a.i(2));
        const int c = a.i(0), r = a.i(1);
        return sheet && sheet->isCell(c, r) ? &sheet->cell(c, r) : nullptr;
    }
    // One format field of the addressed cell: its value (0 outside the sheets), or set to the
    // fourth value (answers 0 outside the sheets, else 1).
    static QVariant formatField(CellControl &x, CellArgs &a, int CellFormat::*field);
    static QVariant setFormatField(CellControl &x, CellArgs &a, int CellFormat::*field);

    // Makes cell (c, r) of the current sheet the active cell and the whole selection; false
    // where there is no such cell.
    static bool moveTo(CellControl &x, int c, int r);
    static CellRange ordered(int c1, int r1, int c2, int r2)
    {
        return {std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
    }
    static bool inside(const CellSheet &s, const CellRange &r) { return s.isCell(r.c1, r.r1) && s.isCell(r.c2, r.r2); }
};
