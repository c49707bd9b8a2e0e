// A busy overlay: covers its parent (also after the parent is resized), lies above the
// parent's other children so clicks no longer reach them, and shows a spinner in the middle.
// Call show()/hide() or emit start()/end().
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

class YDKCustomWaitingBox : public QWidget
{
    Q_OBJECT
public:
    explicit YDKCustomWaitingBox(QWidget *parent);
    ~YDKCustomWaitingBox() override;

    int frame() const { return m_frame; }

signals:
    void start();
    void end();

public slots:
    void show();
    void hide();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_spinner;
    int m_frame = 0;
    int m_timerId = 0;
    QColor m_fillColour;
};
