// The operation table entry shared by the control's sources.
#pragma once

#include "CellControl.h"

class CellArgs;

// Operation flags.
constexpr int Reads = 0;
constexpr int Changes = 1; // the call may change the document: undo step, formulas recomputed

struct CellControl::Operation
{
    const char *name; // as callers spell it, before folding
    int count;
    int flags;
    QVariant (*run)(CellControl &, CellArgs &);
};
