// The title bar of the dialog frame: the title text and the minimise, maximise and close
// buttons; dragging it moves its window, a double click asks for maximise or restore.
#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

class QLabel;
class QPushButton;

class YDKTitleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit YDKTitleWidget(QWidget *window);
    ~YDKTitleWidget() override;

    void setTitle(const QString &text);
    void setMinimizeButtonVisible(bool visible);
    // Also switches the double click's maximise on or off.
    void setMaximizeButtonVisible(bool visible);
    void updateMaximizeButton(bool wasMaximised);
    // 0 minimise, 1 maximise, 2 close.
    QPushButton *button(int index) const { return m_buttons.value(index); }
    QLabel *titleLabel() const { return m_titleLabel; }

signals:
    void showMinimize();
    void showMaximize();
    void closeWidget();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QList<QPushButton *> m_buttons;
    QWidget *m_window;
    QLabel *m_titleLabel;
    bool m_pressed = false;
    bool m_maximizeEnabled = true;
    bool m_showsMaximized = false;
    QPoint m_pressPos;
    int m_availableHeight;
};
