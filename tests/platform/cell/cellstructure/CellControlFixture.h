// A spreadsheet control holding a given workbook, for the structure and best-size tests.
#pragma once

#include "CellControl.h"
#include "QAxWidget.h"

inline QAxWidget *controlFor(const CellWorkbook &book)
{
    auto *w = new QAxWidget(QString::fromLatin1(CellControl::ClassId));
    static_cast<CellControl *>(w->controlObject())->setWorkbook(book);
    return w;
}

inline CellControl *cellOf(QAxWidget *w)
{
    return static_cast<CellControl *>(w->controlObject());
}
