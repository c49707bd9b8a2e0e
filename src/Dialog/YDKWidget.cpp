/*
 * Applies the shared style sheet to dialog contents and offers helpers that place a window or fill
 * a layout; centerOver() falls back to centerOnDesktop() when its reference window is missing or
 * hidden.
 */
#include "YDKWidget.h"

#include "YDKResources.h"

#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

#include <algorithm>

YDKWidget::YDKWidget(QWidget *parent)
    : QWidget(parent)
{
    ensureYDKResources();
    QFile file(QStringLiteral(":/qss/ydk.qss"));
    if (file.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(file.readAll()));
}

void centerOnDesktop(QWidget *w)
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    w->move((desktop.width() - w->width()) / 2, (desktop.height() - w->height()) / 2);
}

void centerOver(QWidget *w, const QWidget *over)
{
    const QWidget *window = over ? over->window() : nullptr;
    if (!window || !window->isVisible()) {
        centerOnDesktop(w);
        return;
    }
    const QRect under = window->frameGeometry();
    QRect placed(QPoint(0, 0), w->size());
    placed.moveCenter(under.center());
    if (const QScreen *screen = window->screen()) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: in a room from 0 to 1919 a
        // window 400 wide starts at 1520 at most. The outer max wins, so an oversized window keeps
        // its left edge visible.
        placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())));
        placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - placed.height())));
    }
    w->move(placed.topLeft());
}

void addToLayout(QWidget *host, QWidget *w)
{
    host->layout()->addWidget(w);
}
