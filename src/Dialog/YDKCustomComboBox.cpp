#include "YDKCustomComboBox.h"

#include <QEvent>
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
