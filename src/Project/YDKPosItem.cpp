/*
 * Turns user actions on one list row into signals and changes no list itself. Hovering gives the
 * row keyboard focus, so a left click and Return or Enter both end in sigChoicePos, while the
 * button goes through onRemovePos to sigRemovePos. Both signals carry the label's text, which is
 * where the row keeps the name.
 */
#include "YDKPosItem.h"

#include "YDKResources.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
const QString kNotRemovableTip = QStringLiteral("项目作业使用该部位因此不能在此删除！");
}

YDKPosItem::YDKPosItem(const QString &text, bool removable, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(text, this))
    , m_removeButton(new QPushButton(this))
    , m_layout(new QHBoxLayout(this))
{
    ensureYDKResources();
    setStyleSheet(QStringLiteral("font-family: \"EUDC\"; font-size: 14px; color: #717171;"));
    m_label->setStyleSheet(QStringLiteral("background: transparent;"));
    m_removeButton->setFixedSize(16, 16);
    m_removeButton->setCursor(Qt::PointingHandCursor);
    m_removeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; "
                                                 "image: url(:res/Images/pro_del1.png); }"
                                                 "QPushButton:hover { image: url(:res/Images/pro_del1.png); }"));
    // Starts hidden for a removable row too; enterEvent shows it and leaveEvent hides it again.
    m_removeButton->hide();
    m_layout->setContentsMargins(5, 0, 20, 0);
    m_layout->addWidget(m_label);
    m_layout->addStretch();
    m_layout->addWidget(m_removeButton);
    m_removable = removable;
    if (!removable)
        setToolTip(kNotRemovableTip);
    connect(m_removeButton, &QPushButton::clicked, this, &YDKPosItem::onRemovePos);
}

QString YDKPosItem::posName() const
{
    return m_label->text();
}

void YDKPosItem::setRemovable(bool removable)
{
    m_removable = removable;
    m_removeButton->setVisible(removable);
    setToolTip(removable ? QString() : kNotRemovableTip);
}

void YDKPosItem::onRemovePos()
{
    emit sigRemovePos(posName());
}

void YDKPosItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = 1;
}

void YDKPosItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Needs m_pressed, so a release whose press this row did not get, such as one on the remove
    // button, chooses nothing.
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = 0;
        emit sigChoicePos(posName());
    }
}

void YDKPosItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit sigChoicePos(posName());
        // Returning here leaves the key accepted, so it does not travel on to the parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}

void YDKPosItem::enterEvent(QEvent *event)
{
    if (m_removable)
        m_removeButton->show();
    // Key events go to the focus widget; without this, Return would not choose the hovered row.
    setFocus();
    QWidget::enterEvent(event);
}

void YDKPosItem::leaveEvent(QEvent *event)
{
    m_removeButton->hide();
    QWidget::leaveEvent(event);
}
