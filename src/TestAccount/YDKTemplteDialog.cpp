/*
 * Shows dated daily temperatures in a two-column table and keeps their accumulated sum in a last,
 * merged row. A loading and a user's edit both end in m_sum, from which the sum row's text and the
 * tempChange signal are taken. The model signals the code's own cell writes just as it does the
 * user's, so m_building mutes dataChanged while the table is filled or the sum is rewritten. The
 * last row is always the sum row, hence the day loops end one row early.
 */
#include "YDKTemplteDialog.h"

#include "YDKAccumulatedTemperature.h"
#include "YDKServerManager.h"
#include "YDKSharedConstants.h"
#include "YDKTemplteEditDelegate.h"
#include "YDKTestAccountNames.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

using namespace testaccount;

YDKTemplteDialog::YDKTemplteDialog(QWidget *parent)
    : QWidget(parent)
    , m_view(new QTableView(this))
    , m_model(new QStandardItemModel(0, 2, this))
    , m_delegate(new YDKTemplteEditDelegate(this))
{
    setObjectName(QStringLiteral("testAccount-temp"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#testAccount-temp{border: 1px solid #4c74a2}"));
    setFixedSize(374, 400);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_view);

    m_model->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("温度")});
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->verticalHeader()->hide();
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setColumnWidth(0, 187);
    m_view->setColumnWidth(1, 187);
    m_view->setStyleSheet(kStyleTableView);
    m_view->horizontalHeader()->setStyleSheet(kStyleHeaderView);

    connect(m_model, &QStandardItemModel::dataChanged, this, &YDKTemplteDialog::dataChanged);
    connect(m_view, &QTableView::clicked, this, &YDKTemplteDialog::inputSumTemp);
    // An empty list leaves just the sum row, so rowCount() - 1 names a real row from the start.
    setTemperatures(QString(), QString());
}

YDKTemplteDialog::~YDKTemplteDialog() = default;

void YDKTemplteDialog::loadFromService(const QString &city, const QString &startDate, const QString &endDate)
{
    const YDKAccumulatedTemperature::Run run
        = YDKAccumulatedTemperature::accumulate(YDKServerManager::instance()->getAvgTemplate(city, startDate, endDate));
    // The sum must be held before the rebuild, because the new sum row is written from it.
    m_sum = run.sum;
    setTemperatures(startDate, run.list);
    // The entry takes the sum as soon as the days are known, not only after a click in the table.
    emit tempChange(shownSum());
}

void YDKTemplteDialog::setTemperatures(const QString &startDate, const QString &list)
{
    m_building = true;
    m_model->removeRows(0, m_model->rowCount());
    m_view->clearSpans();
    QString day = startDate;
    if (!list.isEmpty()) {
        // Empty parts are kept so that later values stay on their own day: in "12,,15" the 15
        // belongs to the third day.
        const QStringList parts = list.split(QLatin1Char(','), Qt::KeepEmptyParts);
        for (int row = 0; row < parts.size(); ++row) {
            m_model->insertRow(row);
            m_model->setData(m_model->index(row, 0), day, Qt::EditRole);
            m_model->setData(m_model->index(row, 1), parts.at(row), Qt::EditRole);
            m_view->setRowHeight(row, 30);
            // When the start date does not read, next is empty and the rows all repeat the text as
            // given.
            const QString next = QDate::fromString(day, kDateFormat).addDays(1).toString(kDateFormat);
            if (!next.isEmpty())
                day = next;
        }
    }
    const int last = m_model->rowCount();
    m_model->insertRow(last);
    m_view->setSpan(last, 0, 1, 2);
    setSumText();
    m_building = false;
}

void YDKTemplteDialog::dataChanged(const QModelIndex &topLeft, const QModelIndex &)
{
    // With three days the model has four rows, and a change in row 3, the sum row, is ignored.
    if (m_building || topLeft.row() == m_model->rowCount() - 1)
        return;
    // The sum is built again from 0 over the day rows, and a text that is no number counts as 0.
    // Days below the one that reaches the limit stay in the table but add nothing.
    m_sum = 0;
    for (int row = 0; row < m_model->rowCount() - 1; ++row) {
        m_sum = YDKAccumulatedTemperature::addDay(
            m_sum, m_model->data(m_model->index(row, 1), Qt::EditRole).toString().toDouble());
        if (m_sum >= YDKAccumulatedTemperature::kLimit)
            break;
    }
    m_building = true;
    setSumText();
    m_building = false;
    emit tempChange(shownSum());
}

// A click on any cell signals the unchanged sum again, so the receiver can take it over without an
// edit.
void YDKTemplteDialog::inputSumTemp(const QModelIndex &)
{
    emit tempChange(shownSum());
}

// The sum row must already exist, since it is found as the model's last row.
void YDKTemplteDialog::setSumText()
{
    const int last = m_model->rowCount() - 1;
    m_model->setData(m_model->index(last, 0), QStringLiteral("累计温度值:%0 ").arg(shownSum()), Qt::EditRole);
}
