// A main window with a ribbon bar above its central widget; everything else stays QMainWindow's.
#pragma once

#include <QMainWindow>

namespace ribbon {

class RibbonBar;

class RibbonMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit RibbonMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // Made on the first call.
    RibbonBar *ribbonBar();

private:
    RibbonBar *m_ribbonBar = nullptr;
};

} // namespace ribbon
