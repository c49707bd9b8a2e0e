// Picks favourite cities by province: a button per province, the chosen province's cities as
// check boxes; "确定" hands the checked ones to the city settings page.
#pragma once

#include "YDKWidget.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class YDKWeatherCitySettingDlg;

class YDKAddWeatherCityDlg : public YDKWidget
{
    Q_OBJECT
public:
    explicit YDKAddWeatherCityDlg(YDKWeatherCitySettingDlg *page, QWidget *parent = nullptr);

    QButtonGroup *provinceGroup() const { return m_provinces; }
    QList<QCheckBox *> cityBoxes() const { return m_boxes; }

signals:
    void closeWidget();

public slots:
    // The region code of the clicked province.
    void provinceClick(int province);
    void doCommit();
    void closeAllWidget();

private:
    YDKWeatherCitySettingDlg *m_page;
    QButtonGroup *m_provinces;
    QGridLayout *m_cityGrid;
    QList<QCheckBox *> m_boxes;
};
