// The tab widget of the table container: a double click on its tab bar asks to close the
// current tab (tabCloseRequested), except for the template preview tab "预".
#pragma once

#include <QTabWidget>

class YDKTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit YDKTabWidget(QWidget *parent = nullptr);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void requestCloseOfCurrent();
};
