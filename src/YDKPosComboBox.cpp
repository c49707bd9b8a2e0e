/*
 * Extends an editable combo box so that typed text can be reported without picking an entry. Text
 * is trimmed before it is reported, and leaving the box reports only what m_knownNames lacks, a
 * set that both filling methods extend along with the entries. With the flags at 0, report() is
 * not called.
 */
#include "YDKPosComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>

YDKPosComboBox::YDKPosComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void YDKPosComboBox::setPositionList(const QStringList &names)
{
    for (QString name : names) {
        name.replace(QLatin1String("%23"), QLatin1String("#"));
        addItem(name);
        m_knownNames.insert(name);
    }
}

void YDKPosComboBox::addPositionItem(const QString &name)
{
    const QString text = name.trimmed();
    if (text.isEmpty())
        return;
    addItem(text);
    m_knownNames.insert(text);
}

void YDKPosComboBox::report(const QString &text)
{
    // Both signals go out, so listeners on the older activated(QString) and on textActivated each
    // hear the text.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    emit activated(text);
    QT_WARNING_POP
    emit textActivated(text);
}

void YDKPosComboBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QComboBox::keyPressEvent(event);
        return;
    }
    setCurrentText(currentText().trimmed());
    if ((m_flags & ActivateOnReturn) && hasFocus())
        report(currentText());
    // Accepting the key keeps it from going on to a parent, such as a dialog with a default
    // button.
    event->accept();
}

void YDKPosComboBox::focusInEvent(QFocusEvent *event)
{
    emit sigFocusIn();
    m_cursorPos = currentText().size();
    QComboBox::focusInEvent(event);
}

void YDKPosComboBox::focusOutEvent(QFocusEvent *event)
{
    // Read before the trim below, since replacing the text moves the cursor.
    if (lineEdit())
        m_cursorPos = lineEdit()->cursorPosition();
    emit sigFocusOut();
    setCurrentText(currentText().trimmed());
    if ((m_flags & ActivateOnFocusOut) && !m_knownNames.contains(currentText()))
        report(currentText());
    QComboBox::focusOutEvent(event);
}
