/*
 * Lets the user pick a province and tick some of its cities, then hands the ticked names to the
 * settings page. A province button's id travels through provinceClick to getCities, which supplies
 * the names for a new set of check boxes. m_boxes holds just the current set, and doCommit reads
 * its selection from there. Confirming and cancelling both end in closeAllWidget.
 */
#include "YDKAddWeatherCityDlg.h"

#include "YDKRegion.h"
#include "YDKSharedConstants.h"
#include "YDKUserManager.h"
#include "YDKWeatherCitySettingDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kChoiceColumns = 7;

const char kProvinceStyle[]
    = "QPushButton{width:80px;height:24px;font-weight:bold;font-size:13px;color:#649ad3;border:none;background:white;}"
      "QPushButton:hover,QPushButton:pressed{color:#314a8d;border:1px solid #7abdff;}";

} // namespace

YDKAddWeatherCityDlg::YDKAddWeatherCityDlg(YDKWeatherCitySettingDlg *page, QWidget *parent)
    : YDKWidget(parent)
    , m_page(page)
    , m_provinces(new QButtonGroup(this))
    , m_cityGrid(new QGridLayout)
{
    auto *provinceGrid = new QGridLayout;
    const QStringList &names = provinceNames();
    for (int i = 0; i < names.size(); ++i) {
        auto *button = new QPushButton(names.at(i), this);
        button->setStyleSheet(QString::fromUtf8(kProvinceStyle));
        // Rows are counted from 1 and columns from 0: button 9 goes to row 9 / 7 + 1 = 2, column 9
        // % 7 = 2.
        provinceGrid->addWidget(button, i / kChoiceColumns + 1, i % kChoiceColumns);
        // The id is the index in provinceNames(), so getCities must number the provinces in the
        // same order.
        m_provinces->addButton(button, i);
    }
    connect(m_provinces, &QButtonGroup::idClicked, this, &YDKAddWeatherCityDlg::provinceClick);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setStyleSheet(kStyleBlueButton2);
    connect(ok, &QPushButton::clicked, this, &YDKAddWeatherCityDlg::doCommit);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setStyleSheet(kStyleBlueButton2);
    connect(cancel, &QPushButton::clicked, this, &YDKAddWeatherCityDlg::closeAllWidget);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(provinceGrid);
    // The city grid was created without a parent; adding it here gives it an owner. It stays empty
    // until a province is clicked.
    layout->addLayout(m_cityGrid);
    layout->addLayout(buttons);
}

void YDKAddWeatherCityDlg::provinceClick(int province)
{
    // deleteLater waits for the event loop, so the old boxes are hidden at once to keep them from
    // showing in the same cells as the new ones. Ticks made for the previous province are lost
    // with them.
    for (QCheckBox *box : qAsConst(m_boxes)) {
        box->hide();
        box->deleteLater();
    }
    // Drops the pointers to the dying boxes, so doCommit cannot count their ticks.
    m_boxes.clear();
    const QStringList cities = YDKUserManager::instance()->getCities(province);
    for (int i = 0; i < cities.size(); ++i) {
        auto *box = new QCheckBox(cities.at(i), this);
        box->setObjectName(QStringLiteral("checkBox"));
        m_cityGrid->addWidget(box, i / kChoiceColumns + 1, i % kChoiceColumns);
        m_boxes.append(box);
    }
}

void YDKAddWeatherCityDlg::doCommit()
{
    QStringList names;
    for (QCheckBox *box : qAsConst(m_boxes)) {
        if (box->isChecked())
            names.append(box->text());
    }
    // Without a page the dialog simply closes. With nothing ticked the page still receives a call,
    // with an empty list.
    if (m_page)
        emit m_page->addCity(names);
    closeAllWidget();
}

void YDKAddWeatherCityDlg::closeAllWidget()
{
    close();
    // Sent after close() whatever that returned, for the confirmed and the cancelled case alike,
    // so receivers cannot tell the two apart by it.
    emit closeWidget();
}
