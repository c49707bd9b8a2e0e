// Removes favourite cities: every city as a checked box; "确定" keeps only the checked ones.
#pragma once

#include "YDKWidget.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class YDKWeatherCitySettingDlg;

class YDKDeleteWeatherCityDlg : public YDKWidget
{
    Q_OBJECT
public:
    YDKDeleteWeatherCityDlg(const QStringList &names, YDKWeatherCitySettingDlg *page, QWidget *parent = nullptr);

    QList<QCheckBox *> cityBoxes() const { return m_boxes; }

signals:
    void closeWidget();

public slots:
    void doCommit();
    void closeAllWidget();

private:
    YDKWeatherCitySettingDlg *m_page;
    QList<QCheckBox *> m_boxes;
};
