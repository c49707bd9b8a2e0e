// Drawing pieces the screen view and the printed page share, so a sheet looks the same on both.
#pragma once

#include <QColor>
#include <QPen>
#include <QString>

struct Cell;

// Palette and control colours are stored as 0x00BBGGRR.
QColor cellColor(quint32 bgr);
// The pen of border style 2-12 in pixels at 96 DPI: width and dash pattern.
QPen cellBorderPen(int style, const QColor &color);
// "A", "B", … "Z", "AA", … for column c from 1.
QString cellColumnName(int c);
// Where a cell's text sits: its horizontal and vertical alignment, general meaning numbers and
// formulas right, text left.
Qt::Alignment cellTextAlignment(const Cell &cell);
// Line breaks as the user typed them ("\r\n", "\r") as Qt lays text out ("\n").
QString cellDisplayText(const QString &text);
