/*
 * Drives the real pointer through xdotool and compares two screen grabs by grey level, pixel by
 * pixel.
 */
#include "OverlayScreen.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

namespace overlayscreen {

bool xdo(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    // A tool that cannot start, crashes or runs past ten seconds counts as failure, like a nonzero
    // exit code.
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QString at(int value)
{
    return QString::number(value);
}

QImage screenAt(const QRect &global)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

Veil veilOver(const QImage &before, const QImage &after, const QRect &cell)
{
    Veil veil;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
        for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
            // The cell is in the images' own coordinates; two pixels around it are left out too.
            if (cell.adjusted(-2, -2, 2, 2).contains(x, y))
                continue;
            const int change = qGray(before.pixel(x, y)) - qGray(after.pixel(x, y));
            ++veil.outside;
            // Grey 200 to 170 is dimmed; 170 to 200, a brightening of 30, counts only as outside.
            veil.dimmed += change >= 8 && change <= 40;
            veil.hidden += std::abs(change) > 40;
        }
    }
    return veil;
}

} // namespace overlayscreen
