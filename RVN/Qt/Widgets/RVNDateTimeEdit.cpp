/*
 * Opens up the line edit that a spin box keeps protected: text operations are passed to it, and
 * its signals are emitted again as this widget's own.
 */
#include "RVNDateTimeEdit.h"

#include <QLineEdit>

RVNDateTimeEdit::RVNDateTimeEdit(const QDateTime &value, QWidget *parent)
    : QDateTimeEdit(value, parent)
{
    // Bound to the line edit present now; one set later would need connecting again.
    connect(lineEdit(), &QLineEdit::selectionChanged, this, &RVNDateTimeEdit::doSelectionChanged);
    connect(lineEdit(), &QLineEdit::cursorPositionChanged, this, &RVNDateTimeEdit::doCursorPositionChanged);
}

bool RVNDateTimeEdit::hasSelectedText() const
{
    return lineEdit()->hasSelectedText();
}

void RVNDateTimeEdit::cut()
{
    lineEdit()->cut();
}

void RVNDateTimeEdit::paste()
{
    lineEdit()->paste();
}

void RVNDateTimeEdit::copy()
{
    lineEdit()->copy();
}

void RVNDateTimeEdit::deleteSelectedText()
{
    // With nothing selected, del() would remove the character after the cursor.
    if (lineEdit()->hasSelectedText())
        lineEdit()->del();
}

void RVNDateTimeEdit::doSelectionChanged()
{
    emit selectionChanged();
}

void RVNDateTimeEdit::doCursorPositionChanged(int, int)
{
    emit cursorPositionChanged();
}
