// The small formula language of typed "=…" cells: + - * /, parentheses, A1 references on the
// same sheet and ranges in SUM, AVERAGE, MIN, MAX, COUNT and ROUND. Anything else gives "#NAME?".
#pragma once

#include <QString>

class CellSheet;

class CellFormula
{
public:
    // Result text of the formula on the sheet; formulas of referenced cells are evaluated as
    // needed. A reference cycle gives "#VALUE!".
    static QString evaluate(const QString &formula, const CellSheet &sheet);
    // Recomputes the result text of every formula cell of the sheet.
    static void recompute(CellSheet &sheet);

    // The formula after `count` rows (or columns) were inserted at `at` (count > 0) or deleted
    // from it (count < 0): references follow their cells, references to deleted cells become
    // "#REF!" and ranges shrink.
    static QString shiftReferences(const QString &formula, bool rows, int at, int count);

    // "A" -> 1, "AB" -> 28; 0 for anything else.
    static int columnNumber(const QString &letters);
    static QString columnLetters(int column);
    // Shortest decimal text of a number ("1", "0.5").
    static QString numberText(double value);
};
