/*
 * Supplies the styled handle through createHandle, while setUpHandle makes the same connections as
 * for the plain one.
 */
#include "RVNNetScapeSplitterEx.h"

#include "RVNNetScapeSplitterHandleEx.h"

RVNNetScapeSplitterEx::RVNNetScapeSplitterEx(QWidget *parent)
    : RVNNetScapeSplitter(parent)
{
    setHandleWidth(6);
}

RVNNetScapeSplitterEx::~RVNNetScapeSplitterEx() = default;

RVNSplitterHandle *RVNNetScapeSplitterEx::createHandle()
{
    return setUpHandle(new RVNNetScapeSplitterHandleEx(orientation(), this));
}
