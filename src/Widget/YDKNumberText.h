// The text of a number as the program reads and stores it. An input method in full-width mode
// types digits, the decimal point and the signs as ０–９, ．, －, ＋: wherever a number is asked
// for (a reading, a lot's capacity, an inspected count, a count of a check record) they are that
// number. Every cell that takes a reading or a count reads its text through here, so each takes
// the same forms and refuses the same words.
#pragma once

#include <QString>

// The text with every full-width digit, "．", "－" and "＋" in its ASCII form; every other
// character as it was, so a text that is no number stays one.
QString asciiNumberText(const QString &text);

// A reading as a cell stores it: the decimal number the text spells (a sign, digits with at most
// one point, an exponent), in ASCII and without the blanks around it (ASCII or full width).
// Null when the text is no such number: "nan", "inf", hexadecimal and other words a number
// parser takes are no reading, nor is a number a float cannot hold.
QString readingNumberText(const QString &text);

// Why a count is refused: none, not a whole non-negative number, or more than kMaxCountDigits
// digits (which an int always holds).
enum class CountRefusal { None, NotCount, TooLarge };
constexpr int kMaxCountDigits = 9;
// A count (a lot's capacity, an inspected count, a count of a check record): digits, a "+"
// allowed before them, read as readings are read. count is set when it is taken.
CountRefusal readCount(const QString &text, int &count);

// What a cell that takes only a number says of any other text: the box after typing adds "!",
// a refused paste's line ends it with "。".
QString onlyNumbersText();
