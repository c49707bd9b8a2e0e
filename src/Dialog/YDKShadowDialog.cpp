#include "YDKShadowDialog.h"

#include "YDKResources.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

YDKShadowDialog::YDKShadowDialog(bool translucent, QWidget *parent)
    : QDialog(parent)
{
    ensureYDKResources();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    m_availableRect = QGuiApplication::primaryScreen()->availableGeometry();
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(5, 3, 5, 5);
    // Edge cursors need moves without a pressed button.
    setMouseTracking(true);
}

YDKShadowDialog::~YDKShadowDialog() = default;

namespace {

// Where a frameless window of the given size shows centred over its opener's window, or over the
// screen without one, kept on that screen. The toolkit's own placing leaves room for a frame of
// the window manager's that this window does not have, and while the opener's own frame is not
// yet known (a busy machine, a window manager slow to frame it) guesses that room at 10 x 40
// pixels.
QPoint shadowDialogPlace(const QWidget *opener, const QSize &size)
{
    QRect over;
    QScreen *screen = nullptr;
    if (opener) {
        const QWidget *window = opener->window();
        over = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
        screen = window->screen();
    } else {
        screen = QGuiApplication::screenAt(QCursor::pos());
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect desk = screen->availableGeometry();
    if (over.isEmpty())
        over = desk;
    QPoint at(over.x() + over.width() / 2 - size.width() / 2, over.y() + over.height() / 2 - size.height() / 2);
    at.setX(qMax(desk.x(), qMin(at.x(), desk.x() + desk.width() - size.width())));
    at.setY(qMax(desk.y(), qMin(at.y(), desk.y() + desk.height() - size.height())));
    return at;
}

// The layouts of a hidden window do not pass their changes on: a content that changed while the
// dialog was closed reaches the dialog's size only once its layouts have run, inner ones first.
void settleShadowDialogLayouts(QWidget *dialog)
{
    const QList<QWidget *> inside = dialog->findChildren<QWidget *>();
    for (auto it = inside.crbegin(); it != inside.crend(); ++it) {
        if ((*it)->window() == dialog && (*it)->layout())
            (*it)->layout()->activate();
    }
}

} // namespace

void YDKShadowDialog::setVisible(bool visible)
{
    // Sized and placed as showing would do it, but before the window system window exists: a
    // resize or move of a created window still unmapped is answered after the window manager
    // has taken the window into its frame, possibly before it placed that frame, and the
    // toolkit then keeps the frame's first place as the window's.
    const bool placed = visible && isWindow() && !isVisible() && !testAttribute(Qt::WA_Moved);
    const bool sized = placed && !testAttribute(Qt::WA_Resized);
    if (placed) {
        if (sized) {
            settleShadowDialogLayouts(this);
            adjustSize();
        }
        move(shadowDialogPlace(parentWidget(), size()));
    }
    QDialog::setVisible(visible);
    // The place and size were the dialog's own, not ones its opener chose: shown again, it is
    // sized to its content and placed over its opener afresh, whatever changed since.
    if (placed)
        setAttribute(Qt::WA_Moved, false);
    if (sized)
        setAttribute(Qt::WA_Resized, false);
}

bool YDKShadowDialog::paintsMaximised() const
{
    return width() >= m_availableRect.width() && height() >= m_availableRect.height();
}

void YDKShadowDialog::paintFrame(QPainter &painter, const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    static const struct
    {
        QRect source;
        int x, y, wOffset, hOffset; // target: negative offsets count from the far edge
    } pieces[] = {
        {{5, 136, 200, 7}, 5, -7, -10, 7},
        {{5, 0, 200, 3}, 5, 0, -10, 3},
        {{0, 3, 5, 133}, 0, 3, 5, -10},
        {{205, 3, 5, 133}, -5, 3, 5, -10},
        {{205, 0, 5, 3}, -5, 0, 5, 3},
        {{0, 0, 5, 3}, 0, 0, 5, 3},
        {{0, 136, 5, 7}, 0, -7, 5, 7},
        {{205, 136, 5, 7}, -5, -7, 5, 7},
    };
    const QPixmap shadow(QStringLiteral("://res/Images/windowShadow.png"));
    if (!shadow.isNull()) {
        for (const auto &piece : pieces) {
            const QRect target(piece.x < 0 ? w + piece.x : piece.x, piece.y < 0 ? h + piece.y : piece.y,
                piece.wOffset < 0 ? w + piece.wOffset : piece.wOffset,
                piece.hOffset < 0 ? h + piece.hOffset : piece.hOffset);
            painter.drawPixmap(target, shadow, piece.source);
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf1, 0xf5, 0xf8));
    painter.drawRect(5, 3, w - 10, h - 10);
}

void YDKShadowDialog::paintEvent(QPaintEvent *)
{
    const int w = width();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRect title(QPoint(0, 0), QPoint(w - 1, m_titleHeight - 1));

    if (!paintsMaximised()) {
        if (layout())
            layout()->setContentsMargins(5, 3, 5, 5);
        title = QRect(5, 3, w - 10, m_titleHeight);
        paintFrame(painter, size());
    } else {
        if (layout())
            layout()->setContentsMargins(0, 0, 0, 0);
        painter.setPen(QPen(Qt::gray, 1));
    }
    painter.setBrush(QColor(0x4c, 0x74, 0xa2));
    painter.drawRect(title);
}

YDKShadowDialog::HitTest YDKShadowDialog::hitTest(
    const QPoint &pos, const QSize &size, int border, bool overChild, bool maximised)
{
    if (overChild)
        return HitNone;
    if (maximised)
        return HitCaption;
    const int x = pos.x();
    const int y = pos.y();
    const bool left = 0 < x && x < border;
    const bool right = size.width() - border < x && x < size.width();
    const bool top = 0 < y && y < border;
    const bool bottom = size.height() - border < y && y < size.height();
    HitTest result = HitCaption;
    if (left)
        result = HitLeft;
    if (right)
        result = HitRight;
    if (top)
        result = HitTop;
    if (bottom)
        result = HitBottom;
    if (left && top)
        result = HitTopLeft;
    if (right && top)
        result = HitTopRight;
    if (left && bottom)
        result = HitBottomLeft;
    if (right && bottom)
        result = HitBottomRight;
    return result;
}

YDKShadowDialog::HitTest YDKShadowDialog::hitTest(const QPoint &pos) const
{
    return hitTest(pos, size(), m_borderWidth, childAt(pos) != nullptr, isMaximized());
}

namespace {

Qt::Edges edgesOf(YDKShadowDialog::HitTest hit)
{
    switch (hit) {
    case YDKShadowDialog::HitLeft: return Qt::LeftEdge;
    case YDKShadowDialog::HitRight: return Qt::RightEdge;
    case YDKShadowDialog::HitTop: return Qt::TopEdge;
    case YDKShadowDialog::HitBottom: return Qt::BottomEdge;
    case YDKShadowDialog::HitTopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case YDKShadowDialog::HitTopRight: return Qt::TopEdge | Qt::RightEdge;
    case YDKShadowDialog::HitBottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case YDKShadowDialog::HitBottomRight: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

Qt::CursorShape cursorOf(YDKShadowDialog::HitTest hit)
{
    switch (hit) {
    case YDKShadowDialog::HitLeft:
    case YDKShadowDialog::HitRight: return Qt::SizeHorCursor;
    case YDKShadowDialog::HitTop:
    case YDKShadowDialog::HitBottom: return Qt::SizeVerCursor;
    case YDKShadowDialog::HitTopLeft:
    case YDKShadowDialog::HitBottomRight: return Qt::SizeFDiagCursor;
    case YDKShadowDialog::HitTopRight:
    case YDKShadowDialog::HitBottomLeft: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

void YDKShadowDialog::mousePressEvent(QMouseEvent *event)
{
    const HitTest hit = event->button() == Qt::LeftButton ? hitTest(event->pos()) : HitNone;
    QWindow *window = windowHandle();
    if (hit == HitNone || !window) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The window system moves and resizes the frame, as it would a framed window.
    if (hit == HitCaption)
        window->startSystemMove();
    else
        window->startSystemResize(edgesOf(hit));
    event->accept();
}

void YDKShadowDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        setCursor(cursorOf(hitTest(event->pos())));
    QDialog::mouseMoveEvent(event);
}
