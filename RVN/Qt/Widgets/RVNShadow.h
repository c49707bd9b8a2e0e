// A painted shadow on the left, right and bottom of a combo box's popup list, with a thin
// frame. Created as a child of the widget it serves; attach() prepares the popup.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class RVNShadow : public QObject
{
    Q_OBJECT
public:
    explicit RVNShadow(QWidget *widget);

    // A combo box's popup gets the shadow; any other widget is watched and gets it only while
    // its "hasShadow" property is true.
    void attach();

    // Whether the system's own drop shadow of popups is still to be switched off.
    static bool systemShadowPending();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void paintShadow(QWidget *w);
    void showOrHide(QWidget *w, bool show);

    QPointer<QWidget> m_widget;
    bool m_idle = true;
};
