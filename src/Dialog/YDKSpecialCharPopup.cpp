#include "YDKSpecialCharPopup.h"

#include "RVNPopupPlacement.h"
#include "YDKDialog.h"
#include "YDKSpecialCharDlg.h"

#include <QAbstractButton>
#include <QEvent>

namespace {
// The pop-up whose picker is open, program-wide.
QPointer<YDKSpecialCharPopup> s_openPopup;
} // namespace

YDKSpecialCharPopup::YDKSpecialCharPopup(QWidget *owner, QAbstractButton *button, ButtonMode mode)
    : QObject(owner)
    , m_owner(owner)
    , m_button(button)
    , m_mode(mode)
{
    owner->installEventFilter(this);
}

YDKSpecialCharPopup::~YDKSpecialCharPopup()
{
    // The owner is going: its button and insertion slot must not hear from the dying picker.
    if (m_frame) {
        if (auto *picker = m_frame->findChild<YDKSpecialCharDlg *>())
            picker->disconnect(this);
        delete m_frame.data();
    }
}

void YDKSpecialCharPopup::open()
{
    if (isOpen()) {
        m_frame->raise();
        m_frame->activateWindow();
        return;
    }
    if (s_openPopup && s_openPopup != this)
        s_openPopup->close();
    if (m_keep && m_frame) {
        s_openPopup = this;
        m_frame->show();
        return;
    }
    // A frame closed a moment ago may still wait for its deletion: it goes now, so that never
    // two pickers exist.
    close();

    auto *frame = new YDKDialog(true, m_owner);
    frame->setAttribute(Qt::WA_DeleteOnClose, !m_keep);
    frame->setWindowFlags(frame->windowFlags() | Qt::Tool);
    frame->setTitle(QStringLiteral("特殊字符"));
    auto *picker = new YDKSpecialCharDlg(frame);
    picker->setAttribute(Qt::WA_DeleteOnClose, !m_keep);
    frame->setContentWidget(picker);
    connect(picker, &YDKSpecialCharDlg::closeWidget, frame, &QWidget::close);
    connect(picker, &YDKSpecialCharDlg::speChar, this, &YDKSpecialCharPopup::speChar);
    connect(picker, &YDKSpecialCharDlg::enableBtn, this, &YDKSpecialCharPopup::setButtonEnabled);
    place(frame);
    m_frame = frame;
    s_openPopup = this;
    frame->show();
    setButtonEnabled(false);
}

void YDKSpecialCharPopup::close()
{
    if (m_keep && m_frame)
        m_frame->close();
    else
        delete m_frame.data();
}

bool YDKSpecialCharPopup::isOpen() const
{
    return m_frame && m_frame->isVisible();
}

void YDKSpecialCharPopup::setButtonEnabled(bool enabled)
{
    if (m_button && m_mode == DisableButton)
        m_button->setEnabled(enabled);
}

void YDKSpecialCharPopup::place(YDKDialog *frame) const
{
    frame->adjustSize();
    const QWidget *anchorWidget = m_button ? static_cast<QWidget *>(m_button.data()) : m_owner;
    const QRect anchor = RVNPopupPlacement::globalRect(anchorWidget);
    const QRect available = RVNPopupPlacement::availableArea(anchor, anchorWidget);
    frame->move(
        m_rightEdge ? rightEdgePlacement(frame->size(), available) : placement(frame->size(), anchor, available));
}

QPoint YDKSpecialCharPopup::rightEdgePlacement(const QSize &size, const QRect &available)
{
    return {available.x() + qMax(0, available.width() - size.width()),
        available.y() + qMax(0, available.height() / 2 - size.height() / 2)};
}

QPoint YDKSpecialCharPopup::placement(const QSize &size, const QRect &anchor, const QRect &available)
{
    return RVNPopupPlacement::place(size, anchor, available);
}

bool YDKSpecialCharPopup::eventFilter(QObject *watched, QEvent *event)
{
    // The owner's dialog was closed (a minimised window hides on its own, spontaneously). The
    // frame closes the usual way, later: the owner may be in the middle of hiding its children.
    if (watched == m_owner && event->type() == QEvent::Hide && !event->spontaneous() && m_frame)
        m_frame->close();
    return QObject::eventFilter(watched, event);
}
