// The start page: four built-in pictures in turn, one every 15 seconds, with a row of dots
// below to pick one. The table container shows it while no table is open; the main window
// shows one before a project is opened.
#pragma once

#include <QVector>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class YDKExcelWidget;

class YDKStartupWidget : public QWidget
{
    Q_OBJECT
public:
    // Built without a parent whatever the container; the owner puts it into its layout.
    explicit YDKStartupWidget(YDKExcelWidget *container = nullptr);
    ~YDKStartupWidget() override;

    // The picture shown, 1 to 4.
    int currentPicture() const { return m_current; }
    const QVector<QPushButton *> &dotButtons() const { return m_dots; }
    QTimer *switchTimer() const { return m_timer; }

public slots:
    void autoSwitchImg();
    void clickSwitchImg();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showPicture(int picture);
    void decodePicture();

    QLabel *m_picture;
    int m_current = 1;
    int m_decoded = 0; // the picture the label holds, 0 for none
    QVector<QPushButton *> m_dots;
    QTimer *m_timer;
};
