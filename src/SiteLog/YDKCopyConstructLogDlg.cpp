#include "YDKCopyConstructLogDlg.h"

#include "YDKConstructionLogDlg.h"
#include "YDKSharedConstants.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

const QString kTakenStyle
    = QStringLiteral("QCheckBox::indicator:hover {image: url(://res/Images/checkboxNormal.png);}");
const QString kFreeStyle
    = QStringLiteral("QCheckBox::indicator:unchecked {image: url(://res/Images/checkboxHover.png);}");

} // namespace

YDKCopyConstructLogDlg::YDKCopyConstructLogDlg(YDKConstructionLogDlg *owner)
    : YDKWidget(owner)
    , m_yearBox(new QComboBox)
    , m_monthBox(new QComboBox)
    , m_dayGrid(new QGridLayout)
    , m_owner(owner)
    , m_warning(new QLabel(QStringLiteral("对不起，此天已经存在日志！")))
    , m_selectAll(new QCheckBox(QStringLiteral("全选")))
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(18, 18, 18, 18);
    box->addWidget(m_selectAll);
    auto *pick = new QHBoxLayout;
    pick->setContentsMargins(0, 10, 0, 0);
    for (int year = 2010; year <= 2040; ++year)
        m_yearBox->addItem(QString::number(year) + QStringLiteral("年"));
    for (int month = 1; month <= 12; ++month)
        m_monthBox->addItem(QString::number(month) + QStringLiteral("月"));
    m_yearBox->setMinimumSize(115, 26);
    m_monthBox->setMinimumSize(115, 26);
    pick->addWidget(m_yearBox);
    pick->addWidget(new QLabel(QStringLiteral("  ")));
    pick->addWidget(m_monthBox);
    pick->addStretch();
    box->addLayout(pick);
    box->addLayout(m_dayGrid);
    m_warning->setStyleSheet(QStringLiteral("color:#f07c2f;"));
    // Its line is kept while hidden: the day boxes must not move under the pointer when it shows.
    QSizePolicy policy = m_warning->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_warning->setSizePolicy(policy);
    m_warning->hide();
    box->addWidget(m_warning);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 15, 0, 0);
    auto *ok = new QPushButton(QStringLiteral("确定"));
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    ok->setStyleSheet(kStyleBlueButton2);
    cancel->setStyleSheet(kStyleBlueButton2);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    box->addLayout(buttons);

    const QDate today = QDate::currentDate();
    m_yearBox->setCurrentText(QString::number(today.year()) + QStringLiteral("年"));
    for (QComboBox *combo : {m_yearBox, m_monthBox}) {
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, combo](int index) { doComboboxChanged(combo->itemText(index)); });
    }
    m_monthBox->setCurrentText(QString::number(today.month()) + QStringLiteral("月"));
    // January is the box's first entry already, so no change signal builds its days.
    if (m_dayBoxes.isEmpty())
        doComboboxChanged(QString());

    connect(ok, &QPushButton::clicked, this, &YDKCopyConstructLogDlg::doCommit);
    connect(cancel, &QPushButton::clicked, this, &YDKCopyConstructLogDlg::doCancel);
    connect(m_selectAll, &QCheckBox::clicked, this, &YDKCopyConstructLogDlg::doSelectAll);
}

QString YDKCopyConstructLogDlg::yearText() const
{
    return m_yearBox->currentText().left(4);
}

QString YDKCopyConstructLogDlg::monthText() const
{
    return m_monthBox->currentText().section(QStringLiteral("月"), 0, 0);
}

void YDKCopyConstructLogDlg::closeAllWidget()
{
    close();
    emit closeWidget();
}

void YDKCopyConstructLogDlg::doComboboxChanged(const QString &)
{
    for (QCheckBox *day : qAsConst(m_dayBoxes))
        day->hide();
    m_dayBoxes.clear();
    const int days = QDate(yearText().toInt(), monthText().toInt(), 1).daysInMonth();
    for (int d = 1; d <= days; ++d) {
        auto *day = new QCheckBox(QStringLiteral("%1日").arg(d, 2, 10, QLatin1Char('0')));
        day->setObjectName(QStringLiteral("checkBox"));
        day->setMinimumHeight(24);
        connect(day, &QCheckBox::clicked, this, &YDKCopyConstructLogDlg::doCheckBoxClick);
        if (m_owner->logExists(yearText() + QLatin1Char('-') + monthText() + QLatin1Char('-') + QString::number(d))) {
            day->setCheckable(false);
            day->setStyleSheet(kTakenStyle);
        } else {
            day->setStyleSheet(kFreeStyle);
        }
        m_dayGrid->addWidget(day, (d - 1) / 8 + 1, (d - 1) % 8);
        m_dayBoxes.append(day);
    }
}

void YDKCopyConstructLogDlg::doCommit()
{
    QStringList dates;
    for (QCheckBox *day : qAsConst(m_dayBoxes)) {
        if (!day->isChecked())
            continue;
        QString number = day->text().section(QStringLiteral("日"), 0, 0);
        if (number.startsWith(QLatin1Char('0')))
            number.remove(0, 1);
        dates.append(yearText() + QLatin1Char('-') + monthText() + QLatin1Char('-') + number);
    }
    emit m_owner->copyLog(dates);
    closeAllWidget();
}

void YDKCopyConstructLogDlg::doCancel()
{
    closeAllWidget();
}

void YDKCopyConstructLogDlg::doCheckBoxClick()
{
    auto *day = qobject_cast<QCheckBox *>(sender());
    m_warning->setVisible(day && !day->isCheckable());
}

void YDKCopyConstructLogDlg::doSelectAll()
{
    const bool all = m_selectAll->isChecked();
    for (QCheckBox *day : qAsConst(m_dayBoxes)) {
        if (!all)
            day->setChecked(false);
        else if (day->isCheckable())
            day->setChecked(true);
    }
}
