// Where a cell's text may break into lines, and its lines at a given width. A line breaks where a
// reader breaks one: after spaces, between Chinese characters, at the typed line breaks; never
// inside a number, a date, a code or a Latin word ("198.5", "2026年12月14日", "BG-2026-12-0001"),
// in full-width forms as in ASCII ("１２．５", "ＨＲＢ４００"),
// never before closing or after opening punctuation, never between a number and its unit, and
// never at a hyphen or minus ("结施-06"); a list's values may part after their slash ("±10/±5/").
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace celltext {

// Whether a piece that may not break is a number, a date or a code (it holds a digit).
bool isValue(const QString &piece);

// Whether a line may end before text[i] (0 < i < size); typed line breaks are not asked here.
// Nowhere in a value alone (isOneValue), whatever spaces it holds.
QVector<bool> breakPoints(const QString &text);

// Whether the text is one value alone that no line may break, in every form a user types one: a
// number in ASCII or full-width digits, with a sign, a decimal point ("." or "．"), grouping by
// commas or spaces, a percent sign or an exponent; a date, a time or a date with its time; a code
// in ASCII or full-width letters without a space or a word. Paper, the screen, the cut-text
// question and the workbook all ask here: such a value prints whole on its line or as "###",
// never as a part of itself.
bool isOneValue(const QString &text);

// The text's lines no wider than width as advance measures them, typed line breaks kept and
// spaces at a line's end left out. false when a piece that may not break is wider than width:
// lines is then empty, unless cut is set, when they hold the text up to that piece and as much
// of it as fits, the beginning that a text cut at its cell's edge prints. A value (isValue) is
// never shortened into another one: a text that is one value alone (isOneValue) prints "###" in
// its place; a text with words ends before it, unless it begins with it. A piece is never
// carried over to the next line.
bool wrapLines(const QString &text, double width, const std::function<double(const QString &)> &advance,
    QStringList &lines, bool cut = false);

} // namespace celltext
