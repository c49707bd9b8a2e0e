/*
 * Lays out and paints the tab row, shows one page at a time below it and scrolls that page
 * sideways when it is too wide. Tabs are not widgets: updateLayout() computes their rectangles,
 * paintEvent() draws from them and tabAt() finds the clicked or hovered one. Changes to content,
 * font or size go through updateLayout(), which ends in placePage(); a change of page or scroll
 * offset needs placePage() alone. A click runs from mousePressEvent() through clickTab(), where
 * the page can refuse, to setCurrentPageIndex().
 */
#include "RibbonBar.h"

#include "RibbonBackstageView.h"
#include "RibbonButton_p.h"
#include "RibbonMetrics_p.h"
#include "RibbonPage.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonSystemButton.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace ribbon {

using namespace metrics;

namespace {
// Left and right padding together; the centred text gets 10 pixels on either side.
constexpr int kTabPadding = 20;
// Pixels per arrow click; a wheel event moves half of this, 60.
constexpr int kScrollStep = 120;
constexpr int kArrowWidth = 16;
} // namespace

RibbonBar::RibbonBar(QWidget *parent)
    : QWidget(parent)
    , m_pageArea(new QWidget(this))
    , m_scrollLeft(new QToolButton(m_pageArea))
    , m_scrollRight(new QToolButton(m_pageArea))
    , m_quickAccess(new RibbonQuickAccessBar(this))
{
    // Without tracking, move events would arrive only while a button is held and tabs would not
    // light up on hover.
    setMouseTracking(true);
    // paintEvent() fills the whole bar, so Qt need not erase the background first. Keep the two
    // fills there complete if the layout changes.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scrollLeft->setArrowType(Qt::LeftArrow);
    m_scrollRight->setArrowType(Qt::RightArrow);
    for (QToolButton *arrow : {m_scrollLeft, m_scrollRight}) {
        // A held arrow emits clicked repeatedly, so the page keeps scrolling.
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->hide();
    }
    connect(m_scrollLeft, &QToolButton::clicked, this, [this] { scrollBy(-kScrollStep); });
    connect(m_scrollRight, &QToolButton::clicked, this, [this] { scrollBy(kScrollStep); });
    updateLayout();
}

RibbonBar::~RibbonBar()
{
    // The open backstage lives in the window; it is still the bar's.
    if (m_backstage && m_backstage->parentWidget() != this)
        delete m_backstage;
    // The pages are children of m_pageArea and die in ~QWidget, after this body. By then the bar's
    // members are gone, so a late onChanged must not reach placePage().
    for (RibbonPage *page : qAsConst(m_pages))
        page->onChanged = nullptr;
    // Title-bar buttons go before the actions the bar owns, whose removal would call back here.
    qDeleteAll(std::exchange(m_titleButtons, {}));
    // updateLayout() tests this pointer, so it has to read null for a layout that runs after the
    // delete.
    delete m_quickAccess;
    m_quickAccess = nullptr;
}

RibbonPage *RibbonBar::addPage(const QString &title)
{
    auto *page = new RibbonPage(title, m_pageArea);
    page->setFont(font());
    page->hide();
    page->onChanged = [this] {
        placePage();
        update();
    };
    m_pages.append(page);
    // The first page becomes current by itself. Its currentPageChanged(0) goes out before
    // updateLayout() has given it a tab rectangle and before the caller holds the pointer.
    if (m_current < 0)
        setCurrentPageIndex(0);
    updateLayout();
    return page;
}

RibbonPage *RibbonBar::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

void RibbonBar::setCurrentPageIndex(int index)
{
    // An index out of range or already current changes nothing and emits nothing. Pages are not
    // asked through activating() here; that happens in clickTab().
    if (index < 0 || index >= m_pages.size() || index == m_current)
        return;
    if (RibbonPage *old = page(m_current))
        old->hide();
    m_current = index;
    m_scroll = 0;
    // Placed while still hidden, so that the page does not first appear at an old position.
    placePage();
    m_pages.at(index)->show();
    update();
    emit currentPageChanged(index);
}

QAction *RibbonBar::addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu)
{
    auto *action = new QAction(icon, text, this);
    auto *button = new RibbonButton(action, style, RibbonButton::Look::TitleBar, this);
    if (menu) {
        button->setMenu(menu);
    }
    // Set after the menu, because the button checks for a menu when it applies the mode.
    button->setMenuPopupMode(QToolButton::InstantPopup);
    button->onActionChanged = [this](RibbonButton *) { updateLayout(); };
    // The call comes from inside the button's own event handler, hence deleteLater(). The button
    // leaves the list first, so that the layout no longer places it.
    button->onActionRemoved = [this](RibbonButton *b) {
        m_titleButtons.removeOne(b);
        b->hide();
        b->deleteLater();
        updateLayout();
    };
    button->show();
    m_titleButtons.append(button);
    updateLayout();
    return action;
}

RibbonSystemButton *RibbonBar::addSystemButton(const QString &text)
{
    // There is one system button; a further call just changes its text.
    if (!m_systemButton) {
        m_systemButton = new RibbonSystemButton(this);
        m_systemButton->show();
    }
    m_systemButton->setText(text);
    updateLayout();
    return m_systemButton;
}

QToolButton *RibbonBar::backstageCloseButton() const
{
    return m_backstage ? m_backstage->m_closeButton : nullptr;
}

void RibbonBar::setMinimized(bool minimized)
{
    if (minimized == m_minimized)
        return;
    m_minimized = minimized;
    // Height and page area are already updated when the signal goes out.
    updateLayout();
    update();
    emit minimizationChanged(minimized);
}

QRect RibbonBar::tabRect(int index) const
{
    return index >= 0 && index < m_tabRects.size() ? m_tabRects.at(index) : QRect();
}

QWidget *RibbonBar::widgetForAction(QAction *action) const
{
    for (RibbonButton *button : m_titleButtons) {
        if (button->action() == action)
            return button;
    }
    return nullptr;
}

int RibbonBar::barHeight() const
{
    const QFontMetrics fm(font());
    // The extra pixel holds the line that paintEvent() draws along the bottom. Minimised, that
    // line falls on the last pixel row of the tabs.
    return tabRowHeight(fm) + (m_minimized ? 0 : groupHeight(fm) + 1);
}

QSize RibbonBar::sizeHint() const
{
    return QSize(400, barHeight());
}

QSize RibbonBar::minimumSizeHint() const
{
    return QSize(100, barHeight());
}

void RibbonBar::updateLayout()
{
    // setFixedHeight() below can send a resize event, which calls this method again. The nested
    // call is dropped, and the outer run goes on with the new height.
    if (m_placing)
        return;
    m_placing = true;
    const QFontMetrics fm(font());
    const int rowH = tabRowHeight(fm);
    if (height() != barHeight()) {
        setFixedHeight(barHeight());
        updateGeometry();
    }

    int x = 0;
    if (m_systemButton) {
        // At least 60 wide: a hint of 30 gives 60 and the next item starts at 66, a hint of 50
        // gives 74 and 80.
        const int w = qMax(60, m_systemButton->sizeHint().width() + 24);
        m_systemButton->setGeometry(0, 0, w, rowH);
        x = w + 6;
    }
    // isVisibleTo() also holds while the bar itself is not yet shown, so the first layout already
    // reserves the space.
    if (m_quickAccess && m_quickAccess->isVisibleTo(this)) {
        const QSize hint = m_quickAccess->sizeHint();
        m_quickAccess->setGeometry(x, (rowH - hint.height()) / 2, hint.width(), hint.height());
        x += hint.width() + 6;
    } else {
        x += 4;
    }
    m_tabRects.clear();
    for (RibbonPage *page : qAsConst(m_pages)) {
        // With x at 4, a title 40 pixels wide gets a tab of 60, and the next tab starts at 66.
        const int w = fm.horizontalAdvance(page->title()) + kTabPadding;
        m_tabRects.append(QRect(x, 4, w, rowH - 4));
        x += w + 2;
    }

    int right = width() - 4;
    // Placed from the right edge inwards, so the action added last is rightmost. In a bar 500 wide
    // a last button of 30 sits at 466, and the next one ends before 464.
    for (int i = m_titleButtons.size() - 1; i >= 0; --i) {
        RibbonButton *button = m_titleButtons.at(i);
        const bool shown = button->action() && button->action()->isVisible();
        button->setVisible(shown);
        if (!shown)
            continue;
        const int w = button->sizeHint().width();
        button->setGeometry(right - w, 3, w, rowH - 6);
        right -= w + 2;
    }

    m_tabLimit = right;
    m_pageArea->setGeometry(0, rowH, width(), groupHeight(fm));
    m_pageArea->setVisible(!m_minimized);
    m_placing = false;
    placePage();
    update();
}

void RibbonBar::placePage()
{
    RibbonPage *current = page(m_current);
    const int areaW = m_pageArea->width();
    const int pageW = current ? current->sizeHint().width() : 0;
    // For a page of 700 in an area of 500 the offset stays within 0..200, so a second step from
    // 120 stops at 200 and hides the right arrow. A page that fits gives 0.
    m_scroll = qBound(0, m_scroll, qMax(0, pageW - areaW));
    if (current)
        current->setGeometry(-m_scroll, 0, qMax(pageW, areaW), m_pageArea->height());
    const int h = m_pageArea->height();
    m_scrollLeft->setGeometry(0, 0, kArrowWidth, h);
    m_scrollRight->setGeometry(areaW - kArrowWidth, 0, kArrowWidth, h);
    m_scrollLeft->setVisible(m_scroll > 0);
    m_scrollRight->setVisible(pageW - m_scroll > areaW);
    // Pages are siblings created after the arrows and would otherwise cover them.
    m_scrollLeft->raise();
    m_scrollRight->raise();
}

void RibbonBar::scrollBy(int dx)
{
    // May overshoot either end; placePage() clamps it.
    m_scroll += dx;
    placePage();
}

int RibbonBar::tabAt(const QPoint &pos) const
{
    for (int i = 0; i < m_tabRects.size(); ++i) {
        if (m_tabRects.at(i).contains(pos))
            return i;
    }
    return -1;
}

void RibbonBar::clickTab(int index)
{
    // A click beside the tabs arrives as -1, for which page() returns null.
    RibbonPage *target = page(index);
    if (!target || !target->isEnabled())
        return;
    bool accept = true;
    // A handler can clear accept to keep the present page. The signal is also emitted for a click
    // on the tab that is already current.
    emit target->activating(accept);
    if (accept)
        setCurrentPageIndex(index);
}

void RibbonBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        clickTab(tabAt(event->pos()));
    QWidget::mousePressEvent(event);
}

void RibbonBar::mouseMoveEvent(QMouseEvent *event)
{
    const int hover = tabAt(event->pos());
    // Repaint when the pointer crosses into another tab, not on each move.
    if (hover != m_hoverTab) {
        m_hoverTab = hover;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void RibbonBar::leaveEvent(QEvent *event)
{
    m_hoverTab = -1;
    update();
    QWidget::leaveEvent(event);
}

void RibbonBar::wheelEvent(QWheelEvent *event)
{
    if (!m_minimized && event->position().y() >= m_pageArea->y())
        scrollBy(event->angleDelta().y() > 0 ? -kScrollStep / 2 : kScrollStep / 2);
    QWidget::wheelEvent(event);
}

void RibbonBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void RibbonBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // An open backstage can have another parent than the bar and then does not inherit its
        // font.
        if (m_backstage)
            m_backstage->setColumnFont(font());
        updateLayout();
    } else if (event->type() == QEvent::StyleChange) {
        updateLayout();
    }
}

void RibbonBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    const int rowH = tabRowHeight(fm);
    const QColor accent = accentColor();
    p.fillRect(0, 0, width(), rowH, accent);
    p.fillRect(0, rowH, width(), height() - rowH, pageBackground());
    p.setPen(lineColor());
    p.drawLine(0, height() - 1, width(), height() - 1);

    // Tabs that do not fit stop short of the title-bar area.
    p.setClipRect(0, 0, m_tabLimit, rowH);
    // Runs over the rectangles, not the pages: a page just added has no rectangle until the next
    // layout.
    for (int i = 0; i < m_tabRects.size(); ++i) {
        const QRect r = m_tabRects.at(i);
        const bool enabled = m_pages.at(i)->isEnabled();
        const bool current = i == m_current;
        QColor text = Qt::white;
        if (current && !m_minimized) {
            // The current tab opens into the page below it.
            p.fillRect(r.adjusted(0, 0, 0, 1), pageBackground());
            text = accent.darker(120);
        } else if (enabled && i == m_hoverTab) {
            p.fillRect(r, QColor(255, 255, 255, 40));
        }
        if (current && m_minimized)
            p.fillRect(r.left() + 6, r.bottom() - 2, r.width() - 12, 2, QColor(255, 255, 255, 200));
        // Overrides the colours chosen above: grey on the light current tab, faded white on the
        // accent colour.
        if (!enabled)
            text = current && !m_minimized ? QColor(160, 164, 170) : QColor(255, 255, 255, 110);
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter | Qt::TextDontClip, m_pages.at(i)->title());
    }
}

} // namespace ribbon
