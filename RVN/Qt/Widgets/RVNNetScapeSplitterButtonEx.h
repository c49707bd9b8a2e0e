// Fold button drawn by the style sheet "://qsses/splitter.qss" (one rule per direction name).
#pragma once

#include "RVNNetScapeSplitterButton.h"

class RVNNetScapeSplitterButtonEx : public RVNNetScapeSplitterButton
{
    Q_OBJECT

public:
    RVNNetScapeSplitterButtonEx(Qt::Orientation orientation, QWidget *parent);
    ~RVNNetScapeSplitterButtonEx() override;

protected:
    void paintEvent(QPaintEvent *e) override;
    // Reads the file whole as UTF-8 and sets it as the button's style sheet; a file that
    // cannot be opened is logged and changes nothing.
    void loadStyleSheet(const QString &path) override;
};
