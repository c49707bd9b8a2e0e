// The control a paste test pastes into: its workbook, the undo history on and one value typed
// as a person types it (its step ended), so a refused paste is seen to leave both as they were.
#pragma once

#include "CellControl.h"
#include "QAxWidget.h"

#include <QPoint>
#include <QString>
#include <QtTest>

inline CellControl *typedPasteTarget(QAxWidget &w, const CellWorkbook &book, QPoint typed, const QString &value)
{
    auto *cell = static_cast<CellControl *>(w.controlObject());
    cell->setWorkbook(book);
    w.dynamicCall("EnableUndo(int)", 1);
    cell->userEdit(typed.x(), typed.y(), value);
    QTest::qWait(5); // the typing's step ends with its turn
    return cell;
}
