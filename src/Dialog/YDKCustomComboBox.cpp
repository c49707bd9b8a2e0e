#include "YDKCustomComboBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

YDKCustomComboBox::YDKCustomComboBox(QWidget *parent)
    : RVNCustomComboBoxEx(parent)
{
    lineEdit()->setEnabled(false);
    lineEdit()->setStyleSheet(lineEdit()->styleSheet() + QStringLiteral("QLineEdit:!enable{} QLineEdit{border: 0px;}"));
    setReadOnly(true);
    lineEdit()->installEventFilter(this);
}

void YDKCustomComboBox::setIsShow()
{
    m_showNext = true;
}

bool YDKCustomComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::MouseButtonPress) {
            if (m_showNext) {
                showPopup();
                m_showNext = false;
            } else {
                hidePopup();
                m_showNext = true;
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            showPopup();
            m_showNext = false;
            return true;
        }
    }
    return RVNCustomComboBoxEx::eventFilter(watched, event);
}

void YDKCustomComboBox::keyPressEvent(QKeyEvent *event)
{
    // While nothing can be typed into the box, the combo box still hands these keys to its
    // disabled line edit, which keeps them: a dialog would not answer Return or Esc once its list
    // was used. A box made typeable takes them as a line edit does (and passes them on).
    const bool typeable = lineEdit() && lineEdit()->isEnabled() && !lineEdit()->isReadOnly();
    if (!typeable
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)) {
        event->ignore();
        return;
    }
    RVNCustomComboBoxEx::keyPressEvent(event);
}
