#include "YDKDialog.h"

#include "YDKTitleWidget.h"
#include "YDKWidget.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

YDKDialog::YDKDialog(bool translucent, QWidget *parent)
    : YDKShadowDialog(translucent, parent)
    , m_titleBar(new YDKTitleWidget(this))
    , m_contentArea(new QWidget(this))
    , m_contentLayout(new QHBoxLayout)
{
    m_titleBar->setFixedHeight(30);
    m_titleBar->setMinimizeButtonVisible(false);
    m_titleBar->setMaximizeButtonVisible(false);
    m_titleBar->button(2)->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(://res/Icons/user_closeon.png)}"
                       "QPushButton:hover{border-image: url(://res/Icons/user_closeoff.png)}"));
    m_contentArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_titleBar);
    column->addWidget(m_contentArea);
    addToLayout(this, frame);

    connect(m_titleBar, &YDKTitleWidget::showMinimize, this, &QWidget::showMinimized);
    connect(m_titleBar, &YDKTitleWidget::showMaximize, this, &YDKDialog::showMaximize);
    connect(m_titleBar, &YDKTitleWidget::closeWidget, this, &QWidget::close);
}

YDKDialog::~YDKDialog()
{
    // Never installed when no content came.
    if (!m_contentLayout->parent())
        delete m_contentLayout;
}

void YDKDialog::setTitle(QString &title)
{
    title.prepend(QStringLiteral("  "));
    m_titleBar->setTitle(title);
}

void YDKDialog::setTitle(const QString &title)
{
    QString text = title;
    setTitle(text);
}

void YDKDialog::setContentWidget(QWidget *content)
{
    if (!content)
        return;
    m_contentLayout->addWidget(content);
    m_contentLayout->setSpacing(0);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    if (!m_contentArea->layout())
        m_contentArea->setLayout(m_contentLayout);
}

void YDKDialog::showMaximize()
{
    if (m_maximized) {
        setGeometry(m_normalGeometry);
    } else {
        m_normalGeometry = geometry();
        setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    }
    m_titleBar->updateMaximizeButton(m_maximized);
    m_maximized = !m_maximized;
}

void YDKDialog::updateDialogHeight(int delta, int direction)
{
    setFixedHeight(direction == -1 ? height() - delta : height() + delta);
}
