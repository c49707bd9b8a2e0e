/*
 * Lays out the title text and the window buttons, and turns mouse input into a window move or a
 * signal. The window's state is not changed here: minimise, maximise and close go out as signals
 * for the owner to act on. A left press stores the grab point, moves place the window from it, and
 * a release ends the drag. After the owner has maximised or restored the window it must call
 * updateMaximizeButton(), because that flag also decides whether dragging works.
 */
#include "YDKTitleWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

YDKTitleWidget::YDKTitleWidget(QWidget *window)
    : QWidget(window)
    , m_window(window)
    , m_titleLabel(new QLabel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(30);

    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_titleLabel->hide();

    const char *names[] = {"minimizeButton", "maximizeButton", "closeButton"};
    const QString tips[] = {QStringLiteral("最小化"), QStringLiteral("最大化"), QStringLiteral("关闭")};
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(0);
    buttonRow->setContentsMargins(0, -4, 0, 0);
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(names[i]));
        button->setFixedSize(34, 30);
        button->setToolTip(tips[i]);
        // Mouse buttons: in a dialog they must not become its default button for Return.
        button->setAutoDefault(false);
        buttonRow->addWidget(button);
        // The order of appending fixes the indexes: the connections below, the visibility setters
        // and button() all rely on 0, 1 and 2.
        m_buttons.append(button);
    }
    auto *buttonColumn = new QVBoxLayout;
    buttonColumn->setSpacing(0);
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    buttonColumn->addLayout(buttonRow);
    buttonColumn->addStretch();
    auto *main = new QHBoxLayout(this);
    main->setSpacing(0);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(m_titleLabel);
    main->addLayout(buttonColumn);

    connect(m_buttons.at(0), &QPushButton::clicked, this, &YDKTitleWidget::showMinimize);
    connect(m_buttons.at(1), &QPushButton::clicked, this, &YDKTitleWidget::showMaximize);
    connect(m_buttons.at(2), &QPushButton::clicked, this, &YDKTitleWidget::closeWidget);

    // Read once, so both drag limits stay as they were at construction; the application object and
    // a screen must exist by then.
    m_availableHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
}

YDKTitleWidget::~YDKTitleWidget() = default;

void YDKTitleWidget::setTitle(const QString &text)
{
    // The label starts hidden, so a bar that never gets a title shows its buttons alone.
    m_titleLabel->show();
    m_titleLabel->setText(text);
    m_titleLabel->setStyleSheet(QStringLiteral("color: white; font: 12px"));
}

void YDKTitleWidget::setMinimizeButtonVisible(bool visible)
{
    m_buttons.at(0)->setVisible(visible);
}

void YDKTitleWidget::setMaximizeButtonVisible(bool visible)
{
    m_buttons.at(1)->setVisible(visible);
    m_maximizeEnabled = visible;
}

void YDKTitleWidget::updateMaximizeButton(bool wasMaximised)
{
    // The argument is the state being left: true means the window is normal again, so the button
    // offers maximise; false means it is now maximised, and dragging stops.
    m_showsMaximized = !wasMaximised;
    QPushButton *button = m_buttons.at(1);
    const QString image = wasMaximised ? QStringLiteral("maximize") : QStringLiteral("restore");
    button->setToolTip(wasMaximised ? QStringLiteral("最大化") : QStringLiteral("还原"));
    button->setStyleSheet(QStringLiteral("QPushButton{border-image:url(://projClose/%1Normal);}"
                                         "QPushButton:hover{border-image:url(://projClose_hover/%2Hover);}"
                                         "QPushButton:pressed{border-image:url(://projClose/%3Pressed);}")
                              .arg(image, image, image));
}

void YDKTitleWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Relative to this bar, so subtracting it from the global cursor gives the window's corner
        // when the bar sits at the window's top left.
        m_pressPos = event->pos();
    }
}

void YDKTitleWidget::mouseReleaseEvent(QMouseEvent *)
{
    // The button is not checked: releasing any of them ends the drag.
    m_pressed = false;
}

void YDKTitleWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Without the maximise button the event goes to QWidget, whose default treats it as another
    // press and so can start a drag.
    if (event->buttons() == Qt::LeftButton && m_maximizeEnabled) {
        emit showMaximize();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void YDKTitleWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_showsMaximized) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (!m_pressed || !m_window)
        return;
    const QPoint g = QCursor::pos();
    // Keep the title bar reachable: the window never goes below the available area.
    if (g.y() >= m_availableHeight)
        QCursor::setPos(QCursor::pos().x(), m_availableHeight - 1);
    // The top stops 10 pixels above the limit. With an available height of 1040, a grab at y 5 and
    // the cursor at 1039 give 1034, which is cut to 1030.
    m_window->move(g.x() - m_pressPos.x(), qMin(g.y() - m_pressPos.y(), m_availableHeight - 10));
}
