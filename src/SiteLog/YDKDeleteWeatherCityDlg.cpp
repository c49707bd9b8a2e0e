/*
 * Builds one ticked box per favourite city and, on confirmation, sends the names still ticked to
 * the settings page through its updateCity signal. The page's own slot then rewrites the city
 * file, so nothing is stored here. Both buttons end in closeAllWidget, whose closeWidget signal
 * lets the page close the surrounding dialog.
 */
#include "YDKDeleteWeatherCityDlg.h"

#include "YDKSharedConstants.h"
#include "YDKWeatherCitySettingDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

YDKDeleteWeatherCityDlg::YDKDeleteWeatherCityDlg(
    const QStringList &names, YDKWeatherCitySettingDlg *page, QWidget *parent)
    : YDKWidget(parent)
    , m_page(page)
{
    auto *grid = new QGridLayout;
    for (int i = 0; i < names.size(); ++i) {
        auto *box = new QCheckBox(names.at(i), this);
        box->setChecked(true);
        // Grid row 0 stays empty; the fifth name (i = 4) lands in row 2, column 0.
        grid->addWidget(box, i / 4 + 1, i % 4);
        m_boxes.append(box);
    }

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setStyleSheet(kStyleBlueButton2);
    connect(ok, &QPushButton::clicked, this, &YDKDeleteWeatherCityDlg::doCommit);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setStyleSheet(kStyleBlueButton2);
    connect(cancel, &QPushButton::clicked, this, &YDKDeleteWeatherCityDlg::closeAllWidget);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 20, 0, 0);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void YDKDeleteWeatherCityDlg::doCommit()
{
    QStringList names;
    for (QCheckBox *box : qAsConst(m_boxes)) {
        if (box->isChecked())
            names.append(box->text());
    }
    // The page's slot runs before emit returns, so the rewrite has been tried by the time the
    // dialog closes.
    if (m_page)
        emit m_page->updateCity(names);
    closeAllWidget();
}

void YDKDeleteWeatherCityDlg::closeAllWidget()
{
    close();
    emit closeWidget();
}
