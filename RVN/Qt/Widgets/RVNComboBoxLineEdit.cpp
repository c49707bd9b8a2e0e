/*
 * Lets a key press empty a field the user may not type in; the key then still goes on to the base
 * class.
 */
#include "RVNComboBoxLineEdit.h"

#include <QKeyEvent>

RVNComboBoxLineEdit::RVNComboBoxLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void RVNComboBoxLineEdit::deleteSelectedText()
{
    if (hasSelectedText())
        del();
}

void RVNComboBoxLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly() && clearOnDelete && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        clear();
        event->accept();
    }
    QLineEdit::keyPressEvent(event);
}
