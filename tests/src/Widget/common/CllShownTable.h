// A table's control shown and focused as the user meets it in its tab, for the tests that type
// and paste into it.
#pragma once

#include "CellView.h"
#include "CllTestTable.h"

#include <QApplication>
#include <QtTest>

namespace clltest {

// The table's view, shown and focused; null when it does not show.
inline CellView *showTable(Table &t)
{
    t.control->resize(1300, 950);
    t.control->show();
    if (!QTest::qWaitForWindowExposed(t.control.get(), 10000))
        return nullptr;
    QApplication::setActiveWindow(t.control.get());
    auto *view = static_cast<CellView *>(t.cell()->view());
    view->setFocus();
    return view;
}

// Where a key goes: the widget holding the focus, else the view.
inline QWidget *focused(CellView *view)
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : view;
}

} // namespace clltest
