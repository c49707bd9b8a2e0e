#include "YDKCustomWaitingBox.h"

#include "YDKResources.h"

#include <QEvent>
#include <QPainter>
#include <QTimerEvent>

YDKCustomWaitingBox::YDKCustomWaitingBox(QWidget *parent)
    : QWidget(parent)
    , m_fillColour(0, 0, 0, 0)
{
    ensureYDKResources();
    connect(this, &YDKCustomWaitingBox::start, this, &YDKCustomWaitingBox::show);
    connect(this, &YDKCustomWaitingBox::end, this, &YDKCustomWaitingBox::hide);
    if (parent)
        parent->removeEventFilter(this);
    QWidget::hide();
}

YDKCustomWaitingBox::~YDKCustomWaitingBox()
{
    if (m_timerId)
        killTimer(m_timerId);
}

void YDKCustomWaitingBox::show()
{
    if (QWidget *parent = parentWidget()) {
        move(0, 0);
        resize(parent->size());
    }
    QWidget::show();
    raise();
    if (QWidget *parent = parentWidget())
        parent->installEventFilter(this);
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(60);
    activateWindow();
}

void YDKCustomWaitingBox::hide()
{
    if (QWidget *parent = parentWidget())
        parent->removeEventFilter(this);
    QWidget::hide();
}

bool YDKCustomWaitingBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        move(0, 0);
        resize(parentWidget()->size());
    }
    return QWidget::eventFilter(watched, event);
}

void YDKCustomWaitingBox::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    m_frame = m_frame % 11;
    update();
    ++m_frame;
}

void YDKCustomWaitingBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_fillColour);
    painter.setBrush(m_fillColour);
    painter.drawRect(rect());
    // Most boxes never spin: the sprite is decoded at the first paint.
    if (m_spinner.isNull())
        m_spinner.load(QStringLiteral(":/res/Icons/VLTCustomWaitingBox_Gray.png"));
    const int frameWidth = m_spinner.width() / 6;
    const int frameHeight = m_spinner.height() / 2;
    const QRect source(m_frame % 6 * frameWidth, m_frame / 6 * frameHeight, frameWidth, frameHeight);
    painter.drawPixmap((width() - frameWidth) / 2, (height() - frameHeight) / 2, m_spinner, source.x(), source.y(),
        source.width(), source.height());
}
