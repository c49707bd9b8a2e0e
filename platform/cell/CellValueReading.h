// A value alone (a number, a date, a time, a date with its time) as a spreadsheet keeps it: the
// number it spells and a number format that shows it again as it was typed. The workbook writes
// such a value as a number or date cell wherever it stands, so a reader shows it whole or as
// "###", never cut at its column into another value, and sums and sorts one kind for one form.
#pragma once

#include <QString>

namespace cellvalue {

struct Reading
{
    double number = 0; // a date or time as a reader's serial: days since 1899-12-30
    QString format; // a number format code that shows number as the text spells it
    bool date = false;
};

// Reads text in every form a user types a value in: ASCII or full-width digits, a sign, a
// decimal point ("." or "．"), grouping by commas or spaces in threes after a first group that is
// not 0, a percent sign or an exponent; a date ("2026-12-14", "2026/12/14", "2026.12.14",
// "2026年12月14日"), a time ("09:30", "9:30:15", "9时30分") or a date with its time. false for
// what the text does not give wholly or a number cell cannot show as typed: a code ("007", more
// than 15 digits, a minus zero, "0,123,456"), a per-mille value, a date without its four-digit
// year first ("12月14日", "99年12月14日", "14/12/2026"), one that does not exist or lies before
// 1900-03-01, an hour past 23.
bool read(const QString &text, Reading *reading);

} // namespace cellvalue
