// Fitting a spreadsheet sheet after the program wrote into it: narrowing columns to the printable
// page width and raising row heights for multi-line texts. Both talk to the control only through
// its calls by signature text.
#pragma once

#include <QList>
#include <QMap>

class QAxWidget;

// Narrows the columns of `sheet` (all but keepColumns and columns holding a picture) by one
// ratio so the sheet fits the page width between the left and right margins. A sheet that fits
// is left alone, and so is one whose kept columns leave no width to share.
void fitColumnsToPage(QAxWidget *control, int sheet, const QList<int> &keepColumns);

// For each entry (sheet -> row), in ascending sheet order: sets the row's height to
// lineHeight x (lines of the text in `column`, split at "\r\n") + 10 pixels.
void fitRowHeights(QAxWidget *control, const QMap<int, int> &cells, int column, int lineHeight);
