// The operation table entry shared by the control's sources.
#pragma once

#include "CellControl.h"

class CellArgs;

struct CellControl::Operation
{
    enum Flag { Reads = 0, Changes = 1 };
    const char *name; // as callers spell it, before folding
    int count;
    int flags;
    QVariant (*run)(CellControl &, CellArgs &);
};
