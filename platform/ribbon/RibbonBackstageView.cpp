/*
 * Covers the host window with a column of entries beside a stack of pages. addPage() and
 * addAction() both insert a button through addEntry() into one column layout, at positions worked
 * out from what it already holds, and a page's action switches the stack by index. show(), hide(),
 * Esc and the close button all pass through setVisible(), which keeps the asked state in m_open
 * and calls adjustSize(). That makes the view a child of the window and installs the event filter
 * that keeps it sized and on top.
 */
#include "RibbonBackstageView.h"

#include "RibbonBackstagePage.h"
#include "RibbonBar.h"
#include "RibbonMetrics_p.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace ribbon {

namespace {

// The accent-coloured column down the backstage's left side.
class BackstageColumn : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), metrics::accentColor()); }
};

// One entry of the column; `current` marks the page shown.
class BackstageEntry : public QToolButton
{
public:
    BackstageEntry(QAction *action, QWidget *parent)
        : QToolButton(parent)
    {
        setDefaultAction(action);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }
    void setCurrent(bool current)
    {
        m_current = current;
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return QSize(fm.horizontalAdvance(text()) + 48, fm.height() + 22);
    }

protected:
    // Replaces the style's drawing. The order of the tests decides the tint: current wins over
    // pressed, and pressed over hover.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        if (m_current)
            p.fillRect(rect(), QColor(255, 255, 255, 60));
        else if (opt.state & QStyle::State_Sunken)
            p.fillRect(rect(), QColor(255, 255, 255, 45));
        else if (opt.state & QStyle::State_MouseOver && isEnabled())
            p.fillRect(rect(), QColor(255, 255, 255, 28));
        QRect text = rect().adjusted(24, 0, -8, 0);
        if (!icon().isNull()) {
            icon().paint(&p, QRect(text.left(), (height() - 16) / 2, 16, 16), Qt::AlignCenter,
                isEnabled() ? QIcon::Normal : QIcon::Disabled);
            // Without an icon the text starts at 24; the icon fills 24 to 40, so the text then
            // starts at 48.
            text.setLeft(text.left() + 24);
        }
        p.setPen(isEnabled() ? Qt::white : QColor(255, 255, 255, 120));
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, this->text());
    }

private:
    bool m_current = false;
};

// A white arrow pointing back, the close button's icon until a caller sets another.
QIcon backArrowIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    // The pen reaches 1 beyond the circle, from 1 to 31, so the pixmap's edge does not cut it.
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(9, 16), QPointF(23, 16));
    p.drawPolyline(QPolygonF({QPointF(15, 10), QPointF(9, 16), QPointF(15, 22)}));
    return QIcon(pixmap);
}

} // namespace

RibbonBackstageView::RibbonBackstageView(QWidget *parent)
    : QWidget(parent)
    , m_bar(qobject_cast<RibbonBar *>(parent))
    , m_column(new BackstageColumn(this))
    , m_columnLayout(new QVBoxLayout(m_column))
    , m_closeButton(new QToolButton(m_column))
    , m_stack(new QStackedWidget(this))
{
    // The class's own setVisible(false) would return at once, as m_open is already false, and the
    // view would then appear together with its parent.
    QWidget::setVisible(false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);

    m_column->setFixedWidth(160);
    m_columnLayout->setContentsMargins(0, 8, 0, 8);
    m_columnLayout->setSpacing(0);
    m_closeButton->setAutoRaise(true);
    m_closeButton->setIcon(backArrowIcon());
    m_closeButton->setIconSize(QSize(32, 32));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_columnLayout->addWidget(m_closeButton, 0, Qt::AlignLeft);
    m_columnLayout->addSpacing(12);
    // Stays the last item: it pushes the entries up, and addAction() inserts just before it.
    m_columnLayout->addStretch(1);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::hide);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_column);
    layout->addWidget(m_stack, 1);

    if (m_bar) {
        m_bar->m_backstage = this;
        setColumnFont(m_bar->font());
    }
}

QAction *RibbonBackstageView::addPage(RibbonBackstagePage *page)
{
    if (!page)
        return nullptr;
    m_stack->addWidget(page);
    auto *action = new QAction(this);
    // Counted before the entry is appended: with two pages present it is 2, and the new entry goes
    // to layout position 4.
    const int index = m_pageEntries.size();
    connect(action, &QAction::triggered, this, [this, index] { setCurrentPage(index); });
    // Pages come before the actions: after the close button, its spacing and the pages so far.
    m_pageEntries.append(addEntry(action, 2 + index));
    // The stack shows its first page by itself, but the entry still needs its mark.
    if (index == 0)
        setCurrentPage(0);
    return action;
}

QAction *RibbonBackstageView::addAction(const QString &text)
{
    return addAction(QIcon(), text);
}

QAction *RibbonBackstageView::addAction(const QIcon &icon, const QString &text)
{
    auto *action = new QAction(icon, text, this);
    // The position of the stretch: with two pages and no action the layout holds 5 items, so the
    // entry goes to 4.
    m_actionEntries.append(addEntry(action, m_columnLayout->count() - 1));
    return action;
}

// Both entry lists are filled only from here, which is what makes the static_casts on their items
// valid.
QWidget *RibbonBackstageView::addEntry(QAction *action, int position)
{
    auto *entry = new BackstageEntry(action, m_column);
    m_columnLayout->insertWidget(position, entry);
    return entry;
}

QWidget *RibbonBackstageView::widgetForAction(QAction *action) const
{
    for (QWidget *entry : m_pageEntries + m_actionEntries) {
        if (static_cast<QToolButton *>(entry)->defaultAction() == action)
            return entry;
    }
    return nullptr;
}

void RibbonBackstageView::setCurrentPage(int index)
{
    if (index < 0 || index >= m_stack->count())
        return;
    m_stack->setCurrentIndex(index);
    for (int i = 0; i < m_pageEntries.size(); ++i)
        static_cast<BackstageEntry *>(m_pageEntries.at(i))->setCurrent(i == index);
}

void RibbonBackstageView::setColumnFont(const QFont &font)
{
    m_column->setFont(font);
}

// Asks the bar first: once adjustSize() has moved the view, its own parent no longer tells which
// window the bar is in.
QWidget *RibbonBackstageView::hostWindow() const
{
    QWidget *owner = m_bar ? static_cast<QWidget *>(m_bar) : parentWidget();
    return owner ? owner->window() : nullptr;
}

void RibbonBackstageView::adjustSize()
{
    QWidget *window = hostWindow();
    if (!window || window == this)
        return;
    if (parentWidget() != window) {
        // Only a child of the window can cover the bar and the central widget together.
        setParent(window);
        if (m_bar)
            setColumnFont(m_bar->font());
    }
    if (m_watchedWindow != window) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window;
        window->installEventFilter(this);
    }
    setGeometry(window->rect());
    // setParent() hides a widget, so an open view is shown again, through the base class because
    // setVisible(true) returns early while m_open is true.
    if (m_open) {
        QWidget::setVisible(true);
        raise();
    }
}

void RibbonBackstageView::setVisible(bool visible)
{
    if (m_notifying || visible == m_open)
        return;
    m_notifying = true;
    if (visible)
        emit aboutToShow();
    else
        emit aboutToHide();
    m_notifying = false;
    // Changed after the signals, so isVisible() in a handler still gives the old state, but before
    // adjustSize(), which reads it.
    m_open = visible;
    if (visible) {
        if (m_stack->count() > 0 && m_stack->currentIndex() < 0)
            setCurrentPage(0);
        adjustSize();
        QWidget::setVisible(true);
        raise();
        setFocus();
    } else {
        QWidget::setVisible(false);
    }
}

void RibbonBackstageView::keyPressEvent(QKeyEvent *event)
{
    // With closing prevented, Esc goes to the base class, which leaves it to the parent.
    if (event->key() == Qt::Key_Escape && !m_closePrevented) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool RibbonBackstageView::eventFilter(QObject *watched, QEvent *event)
{
    // A closed view ignores resizes, since setVisible() takes the window's size anew on the next
    // show.
    if (watched == m_watchedWindow && m_open) {
        switch (event->type()) {
        case QEvent::Resize: setGeometry(m_watchedWindow->rect()); break;
        case QEvent::ChildAdded:
        case QEvent::Show:
            // Widgets the window gets later (its central widget) must not cover the view.
            raise();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ribbon
