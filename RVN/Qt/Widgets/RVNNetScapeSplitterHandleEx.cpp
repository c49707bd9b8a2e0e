/*
 * Runs the base handle's constructor, then hands it a different fold button, built with the same
 * orientation.
 */
#include "RVNNetScapeSplitterHandleEx.h"

#include "RVNNetScapeSplitterButtonEx.h"

RVNNetScapeSplitterHandleEx::RVNNetScapeSplitterHandleEx(Qt::Orientation orientation, RVNSplitter *parent)
    : RVNNetScapeSplitterHandle(orientation, parent)
{
    setButton(new RVNNetScapeSplitterButtonEx(orientation, this));
}

RVNNetScapeSplitterHandleEx::~RVNNetScapeSplitterHandleEx() = default;
