// The end of a control's turn, waited for as a state: the step a change opened is closed and an
// undo's replay is no longer followed. Each action a test takes then is a step of its own, as a
// person's is. Polled up to a ceiling a starved machine stays far inside; never a fixed wait.
#pragma once

#include "CellControl.h"

#include <QCoreApplication>
#include <QtTest>

namespace turnend {

inline bool ended(const CellControl *control)
{
    // What the turn posted runs first; a step it opened closes on its timer.
    QCoreApplication::processEvents();
    return QTest::qWaitFor([control] { return !control->turnPending(); }, 10000);
}

} // namespace turnend
