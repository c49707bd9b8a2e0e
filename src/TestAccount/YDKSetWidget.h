// The ledger's reminder pop-up: two groups of radios for how many days before the testing age
// and how many degrees before the temperature limit to warn. Each choice is written to the
// project's settings at once and re-marks the ledgers. Closes itself once it is no longer the
// active window (it has been: a check before its activation arrives leaves it).
#pragma once

#include <QDialog>

class QRadioButton;
class QTimer;

class YDKSetWidget : public QDialog
{
    Q_OBJECT
public:
    // Checks the radios of the manager's current settings (none without settings) and starts
    // the 100 ms activation check.
    explicit YDKSetWidget(QWidget *parent = nullptr);
    ~YDKSetWidget() override;

public slots:
    void onArrHoser24();
    void onArrHoser12();
    void onArrHoser1();
    void onTempHoser24();
    void onTempHoser12();
    void onTempHoser1();
    void onTimer();

protected:
    void changeEvent(QEvent *event) override;

private:
    void setAge(int days);
    void setTemperature(int degrees);

    QRadioButton *m_age3 = nullptr;
    QRadioButton *m_age2 = nullptr;
    QRadioButton *m_age1 = nullptr;
    QRadioButton *m_temperature50 = nullptr;
    QRadioButton *m_temperature30 = nullptr;
    QRadioButton *m_temperature10 = nullptr;
    QTimer *m_timer = nullptr;
    // Set when it first becomes active: until then a check finds it not yet active (its
    // activation still on its way on a busy machine), never no longer active.
    bool m_wasActive = false;
};
