/*
 * Lets the user choose two warning distances with radios and stores each click in the settings
 * that YDKTestAccountModelMgr holds. The constructor builds the radios, checks those matching the
 * settings and only then connects them. The radio slots pass fixed values to setAge() or
 * setTemperature(), which save and then have the manager re-evaluate. A timer polls the window's
 * activation; once it is lost, the dialog closes and deletes itself, so it must be created with
 * new, and callers must not rely on their pointer afterwards.
 */
#include "YDKSetWidget.h"

#include "YDKResources.h"
#include "YDKSytConfig.h"
#include "YDKTestAccountModelMgr.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget *strip(const QString &style, const QMargins &margins, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setFixedHeight(24);
    widget->setStyleSheet(style);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(margins);
    return widget;
}

QWidget *headingStrip(const QString &richText, QWidget *parent)
{
    QWidget *widget = strip(QStringLiteral("background: #eeeeee"), QMargins(12, 0, 12, 0), parent);
    widget->layout()->addWidget(new QLabel(richText, widget));
    return widget;
}

// The radios share one strip each, which makes each group of three exclusive.
QWidget *radioStrip(const QStringList &texts, QList<QRadioButton *> &radios, QWidget *parent)
{
    QWidget *widget = strip(QStringLiteral("background: white"), QMargins(18, 0, 8, 0), parent);
    widget->layout()->setSpacing(15);
    for (const QString &text : texts) {
        auto *radio = new QRadioButton(text, widget);
        widget->layout()->addWidget(radio);
        // Appended in the order of the texts, which the constructor relies on when it picks radios
        // by index.
        radios << radio;
    }
    return widget;
}

} // namespace

YDKSetWidget::YDKSetWidget(QWidget *parent)
    : QDialog(parent)
{
    ensureYDKResources();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("SYT_SETTING"));
    setAttribute(Qt::WA_StyledBackground);
    // The border rule names the dialog by its object name, so child widgets do not get one; the
    // layout's one pixel margins keep it uncovered.
    setStyleSheet(QStringLiteral("QWidget#SYT_SETTING{border: 1px solid #4c74a2}"
                                 "QRadioButton::indicator:unchecked{image: url(://res/Icons/find-nonselected.png)}"
                                 "QRadioButton::indicator:checked{image: url(://res/Icons/find-selected.png)}"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 22);
    layout->setSpacing(0);
    QList<QRadioButton *> age;
    QList<QRadioButton *> temperature;
    layout->addWidget(headingStrip(QStringLiteral("龄期提醒 (<font color=\"#FF0000\">60天</font>时提醒)"), this));
    layout->addSpacing(1);
    layout->addWidget(radioStrip(
        {QStringLiteral("提前3天提醒"), QStringLiteral("提前2天提醒"), QStringLiteral("提前1天提醒")}, age, this));
    layout->addSpacing(11);
    layout->addWidget(
        headingStrip(QStringLiteral("累计温度提醒 (累计温度达<font color=\"#FF0000\">600°C</font>)"), this));
    layout->addWidget(
        radioStrip({QStringLiteral("提前50度提醒"), QStringLiteral("提前30度提醒"), QStringLiteral("提前10度提醒")},
            temperature, this));
    layout->addSpacing(20);
    layout->addStretch();
    m_age3 = age[0];
    m_age2 = age[1];
    m_age1 = age[2];
    m_temperature50 = temperature[0];
    m_temperature30 = temperature[1];
    m_temperature10 = temperature[2];

    if (const YDKSytConfig *config = YDKTestAccountModelMgr::instance()->sytConfig()) {
        // Any value other than 3 or 2 checks the one-day radio. That includes 0, which
        // YDKSytConfig gives for a project with nothing stored; the setting itself stays 0 until a
        // radio is clicked.
        const int days = config->arrSpaceTime();
        (days == 3 ? m_age3 : days == 2 ? m_age2 : m_age1)->setChecked(true);
        // Likewise, anything but 50 or 30 shows as 10 degrees.
        const int degrees = config->tempSpaceTime();
        (degrees == 50 ? m_temperature50 : degrees == 30 ? m_temperature30 : m_temperature10)->setChecked(true);
    }

    // clicked, unlike toggled, is not emitted by setChecked(), so checking the radios above writes
    // nothing. It does fire for a radio already checked, so a click can store the preselected
    // value.
    connect(m_age3, &QRadioButton::clicked, this, &YDKSetWidget::onArrHoser24);
    connect(m_age2, &QRadioButton::clicked, this, &YDKSetWidget::onArrHoser12);
    connect(m_age1, &QRadioButton::clicked, this, &YDKSetWidget::onArrHoser1);
    connect(m_temperature50, &QRadioButton::clicked, this, &YDKSetWidget::onTempHoser24);
    connect(m_temperature30, &QRadioButton::clicked, this, &YDKSetWidget::onTempHoser12);
    connect(m_temperature10, &QRadioButton::clicked, this, &YDKSetWidget::onTempHoser1);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &YDKSetWidget::onTimer);
    m_timer->start(100);
}

YDKSetWidget::~YDKSetWidget()
{
    m_timer->stop();
}

void YDKSetWidget::onArrHoser24()
{
    // The 24 in the slot's name is not the value: this radio means 3 days.
    setAge(3);
}

void YDKSetWidget::onArrHoser12()
{
    setAge(2);
}

void YDKSetWidget::onArrHoser1()
{
    setAge(1);
}

void YDKSetWidget::onTempHoser24()
{
    setTemperature(50);
}

void YDKSetWidget::onTempHoser12()
{
    setTemperature(30);
}

void YDKSetWidget::onTempHoser1()
{
    setTemperature(10);
}

void YDKSetWidget::setAge(int days)
{
    YDKTestAccountModelMgr *manager = YDKTestAccountModelMgr::instance();
    if (YDKSytConfig *config = manager->sytConfig()) {
        // Stored before re-evaluating, so that the ledgers are marked by the new value. Without
        // settings the click has no effect.
        config->setArrSpaceTime(days);
        manager->reevaluateAll();
    }
}

void YDKSetWidget::setTemperature(int degrees)
{
    YDKTestAccountModelMgr *manager = YDKTestAccountModelMgr::instance();
    if (YDKSytConfig *config = manager->sytConfig()) {
        config->setTempSpaceTime(degrees);
        manager->reevaluateAll();
    }
}

void YDKSetWidget::changeEvent(QEvent *event)
{
    // Told of every activation, however short: the checks may come only once it has passed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_wasActive = true;
    QDialog::changeEvent(event);
}

void YDKSetWidget::onTimer()
{
    // Two cases wait: the window is active now, or it has not been active yet.
    if (isActiveWindow() || !m_wasActive)
        return;
    // deleteLater() acts only once control is back in the event loop, so the timer is stopped
    // first to keep another tick from closing the dialog again.
    m_timer->stop();
    close();
    deleteLater();
}
