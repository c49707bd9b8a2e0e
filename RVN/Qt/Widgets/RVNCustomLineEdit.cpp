/*
 * Styles the field once, at construction; without the selection check, del() would erase the
 * character after the cursor.
 */
#include "RVNCustomLineEdit.h"

#include "RVNWidgetStyle.h"

RVNCustomLineEdit::RVNCustomLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    loadStyleSheet(this, QStringLiteral(":/qsses/RVNCustomLineEdit.qss"));
}

void RVNCustomLineEdit::deleteSelectedText()
{
    if (hasSelectedText())
        del();
}
