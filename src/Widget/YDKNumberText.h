// The text of a number as the program reads and stores it. An input method in full-width mode
// types digits, the decimal point and the signs as ０–９, ．, －, ＋: wherever a number is asked
// for (a reading, a lot's capacity, a count of a check record) they are that number.
#pragma once

#include <QString>

// The text with every full-width digit, "．", "－" and "＋" in its ASCII form; every other
// character as it was, so a text that is no number stays one.
QString asciiNumberText(const QString &text);
