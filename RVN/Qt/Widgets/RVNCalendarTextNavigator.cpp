#include "RVNCalendarTextNavigator.h"

#include "RVNCalendarDateValidator.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimerEvent>
#include <QVBoxLayout>

RVNCalendarTextNavigator::RVNCalendarTextNavigator(QObject *parent)
    : QObject(parent)
    , m_date(QDate::currentDate())
{
}

RVNCalendarTextNavigator::~RVNCalendarTextNavigator()
{
    delete m_dateValidator;
}

QString RVNCalendarTextNavigator::entryText() const
{
    return m_dateText ? m_dateText->text() : QString();
}

void RVNCalendarTextNavigator::updateDateLabel()
{
    if (!m_widget)
        return;
    m_acceptTimer.start(m_editDelay, this);
    m_dateText->setText(m_dateValidator->currentText());
    const QSize s = m_dateFrame->sizeHint();
    const QRect r = m_widget->geometry();
    m_dateFrame->setGeometry((r.width() - s.width()) / 2, (r.height() - s.height()) / 2, s.width(), s.height());
    QPalette p = m_dateFrame->palette();
    p.setBrush(QPalette::Window, m_dateFrame->window()->palette().brush(QPalette::Window));
    m_dateFrame->setPalette(p);
    m_dateFrame->raise();
    m_dateFrame->show();
}

void RVNCalendarTextNavigator::applyDate()
{
    const QDate date = m_dateValidator->currentDate();
    if (m_date == date)
        return;
    m_date = date;
    emit dateChanged(date);
}

void RVNCalendarTextNavigator::createDateLabel()
{
    if (m_dateFrame)
        return;
    m_dateFrame = new QFrame(m_widget);
    auto *layout = new QVBoxLayout;
    m_dateText = new QLabel;
    layout->addWidget(m_dateText);
    m_dateFrame->setLayout(layout);
    m_dateFrame->setFrameShadow(QFrame::Plain);
    m_dateFrame->setFrameShape(QFrame::Box);
    m_dateValidator = new RVNCalendarDateValidator;
    m_dateValidator->setLocale(m_widget->locale());
    m_dateValidator->setFormat(m_widget->locale().dateFormat(QLocale::ShortFormat));
    m_dateValidator->setInitialDate(m_date);
    m_dateFrame->setAutoFillBackground(true);
    m_dateFrame->setBackgroundRole(QPalette::Window);
}

void RVNCalendarTextNavigator::removeDateLabel()
{
    if (!m_dateFrame)
        return;
    m_acceptTimer.stop();
    m_dateFrame->hide();
    m_dateFrame->deleteLater();
    delete m_dateValidator;
    m_dateFrame = nullptr;
    m_dateText = nullptr;
    m_dateValidator = nullptr;
}

bool RVNCalendarTextNavigator::eventFilter(QObject *o, QEvent *e)
{
    if (m_widget && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if ((!ke->text().isEmpty() && ke->text().at(0).isPrint()) || m_dateFrame) {
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_Select) {
                if (m_dateFrame) {
                    applyDate();
                    emit editingFinished();
                    removeDateLabel();
                }
            } else if (ke->matches(QKeySequence::Cancel)) {
                removeDateLabel();
            } else if (e->type() == QEvent::KeyPress) {
                createDateLabel();
                m_dateValidator->handleKeyEvent(ke);
                updateDateLabel();
            }
            ke->accept();
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

void RVNCalendarTextNavigator::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_acceptTimer.timerId()) {
        applyDate();
        removeDateLabel();
    }
}
