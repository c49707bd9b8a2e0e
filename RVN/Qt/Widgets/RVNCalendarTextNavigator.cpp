/*
 * Filters key events so that typing over a widget builds up a date in a small frame. The first
 * printable key press creates an Entry with frame, label and parser; further presses go to the
 * parser and restart the accept timer. Enter applies the date and emits editingFinished, a timeout
 * applies it without that signal, and the cancel key discards it. Whether m_entry is set decides
 * how a key is treated, and closeEntry is what clears it.
 */
#include "RVNCalendarTextNavigator.h"

#include "RVNCalendarDateValidator.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

// What exists only while a date is being typed.
struct RVNCalendarTextNavigator::Entry
{
    QFrame *frame; // child of the widget; deleted later when the entry closes
    // Belongs to the frame once the layout takes it in, and is deleted with it.
    QLabel *label;
    RVNCalendarDateValidator parser;
};

RVNCalendarTextNavigator::RVNCalendarTextNavigator(QObject *parent)
    : QObject(parent)
    , m_date(QDate::currentDate())
{
    m_acceptTimer.setSingleShot(true);
    // closeEntry stops this timer, so a timeout finds an entry to apply.
    connect(&m_acceptTimer, &QTimer::timeout, this, [this] {
        applyTypedDate();
        closeEntry();
    });
}

// Defined here because unique_ptr needs the complete Entry to delete it, and the header only
// declares it.
RVNCalendarTextNavigator::~RVNCalendarTextNavigator() = default;

QFrame *RVNCalendarTextNavigator::entryFrame() const
{
    return m_entry ? m_entry->frame : nullptr;
}

QString RVNCalendarTextNavigator::entryText() const
{
    return m_entry ? m_entry->label->text() : QString();
}

// Needs m_widget, which eventFilter checks first. The parser is set up once per entry, so a later
// change of locale or m_date does not reach a date already being typed.
void RVNCalendarTextNavigator::typeKey(QKeyEvent *event)
{
    if (!m_entry) {
        m_entry.reset(new Entry {new QFrame(m_widget), new QLabel, {}});
        QFrame *frame = m_entry->frame;
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Plain);
        frame->setAutoFillBackground(true);
        frame->setBackgroundRole(QPalette::Window);
        auto *layout = new QVBoxLayout(frame);
        layout->addWidget(m_entry->label);
        const QLocale locale = m_widget->locale();
        m_entry->parser.setLocale(locale);
        m_entry->parser.setFormat(locale.dateFormat(QLocale::ShortFormat));
        m_entry->parser.setInitialDate(m_date);
    }
    m_entry->parser.handleKeyEvent(event);

    // Starting a running timer restarts it, so the delay counts from the last key press.
    m_acceptTimer.start(m_acceptDelay);
    m_entry->label->setText(m_entry->parser.currentText());
    QFrame *frame = m_entry->frame;
    const QSize size = frame->sizeHint();
    const QSize area = m_widget->size();
    // Placed again after each key, since the text's width can change. In an area 300 wide, a frame
    // of 100 starts at (300 - 100) / 2 = 100.
    frame->setGeometry(
        (area.width() - size.width()) / 2, (area.height() - size.height()) / 2, size.width(), size.height());
    // Over the grid's cells the frame shows the window's background, not the cells'.
    QPalette palette = frame->palette();
    palette.setBrush(QPalette::Window, frame->window()->palette().brush(QPalette::Window));
    frame->setPalette(palette);
    frame->raise();
    frame->show();
}

// Must run while the entry is open, as the date comes from its parser. m_date is set before the
// signal, so a slot that calls date() gets the new one.
void RVNCalendarTextNavigator::applyTypedDate()
{
    const QDate typed = m_entry->parser.currentDate();
    if (typed == m_date)
        return;
    m_date = typed;
    emit dateChanged(typed);
}

void RVNCalendarTextNavigator::closeEntry()
{
    if (!m_entry)
        return;
    m_acceptTimer.stop();
    m_entry->frame->hide();
    // Deletion waits for the event loop, so the frame outlives the event being handled. m_entry is
    // cleared at once, and the next printable key builds a new frame.
    m_entry->frame->deleteLater();
    m_entry.reset();
}

bool RVNCalendarTextNavigator::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (!m_widget || (!press && event->type() != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    // A printable key opens an entry; an open entry takes every key, presses and releases.
    const QString text = keyEvent->text();
    // Arrow keys carry no text, so they stay with the watched object until an entry is open; then
    // they go to the parser.
    if (!m_entry && (text.isEmpty() || !text.at(0).isPrint()))
        return QObject::eventFilter(watched, event);

    switch (keyEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        if (m_entry) {
            applyTypedDate();
            emit editingFinished();
            closeEntry();
        }
        break;
    default:
        if (keyEvent->matches(QKeySequence::Cancel))
            closeEntry();
        else if (press)
            typeKey(keyEvent);
        break;
    }
    keyEvent->accept();
    return true;
}
