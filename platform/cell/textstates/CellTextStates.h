// The answer of the spreadsheet control's "GetCellTextStates": one value of bits per cell, what a
// scan of a sheet's texts needs without fetching every text. The control forms it here, and so
// does a caller that has to read the texts one by one.
#pragma once

#include <QString>

namespace CellTextStates {

enum Bit { NotEmpty = 1, DoubledReturn = 2, CheckCell = 4, Picture = 8 };

// Whether a text holds "\r\r". Cell texts are mostly empty or short and hold no carriage return.
inline bool hasDoubledReturn(const QString &text)
{
    const QChar *c = text.constData(), *end = c + text.size();
    for (; c != end; ++c) {
        if (c->unicode() == '\r' && c + 1 != end && c[1].unicode() == '\r')
            return true;
    }
    return false;
}

// The bits a cell's text gives (NotEmpty, DoubledReturn).
inline int ofText(const QString &text)
{
    if (text.isEmpty())
        return 0;
    return NotEmpty | (hasDoubledReturn(text) ? DoubledReturn : 0);
}

} // namespace CellTextStates
