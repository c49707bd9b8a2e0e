// The busy indicator shown while a long job runs in the GUI thread: a borderless 410 x 210
// window in the middle of the desktop playing a loading animation, modal without a nested
// loop. Emit start() before the job and stop() after it.
#pragma once

#include <QDialog>

class QLabel;
class QMovie;

class YDKProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit YDKProgressDialog(QWidget *parent = nullptr);
    ~YDKProgressDialog() override;

    QMovie *movie() const { return m_movie; }

signals:
    void start();
    void stop();

public slots:
    // Shown application-modal; returns at once so that the caller's job runs.
    void startProgress();
    // Hidden, not deleted.
    void stopProgress();

private:
    QLabel *m_label;
    QMovie *m_movie;
};
