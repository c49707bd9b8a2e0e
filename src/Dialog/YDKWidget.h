// The base of the program's dialog contents: a plain widget styled by the program's main style
// sheet. A content ends its dialog by emitting its own closeWidget().
#pragma once

#include <QWidget>

class YDKWidget : public QWidget
{
    Q_OBJECT
public:
    explicit YDKWidget(QWidget *parent = nullptr);
};

// Moves w to the middle of the whole virtual desktop.
void centerOnDesktop(QWidget *w);
// Moves the window w to the middle of over's window, inside the screen that window is on; to the
// middle of the desktop without one.
void centerOver(QWidget *w, const QWidget *over);
// Adds w to host's layout.
void addToLayout(QWidget *host, QWidget *w);
