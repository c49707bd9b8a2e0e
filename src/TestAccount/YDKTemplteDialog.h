// The daily average temperatures of a city since a specimen's making date, one row per day,
// and a last row with their running sum. Counting stops at the day that brings the sum to 600
// or more. The user may correct a day's temperature; the sum is then recomputed and signalled.
// A loading signals the sum too. The signalled sum is the one the sum row shows: a frosty run of
// days accumulates nothing, never a negative amount.
#pragma once

#include "YDKAccumulatedTemperature.h"

#include <QModelIndex>
#include <QWidget>

class QStandardItemModel;
class QTableView;
class YDKTemplteEditDelegate;

class YDKTemplteDialog : public QWidget
{
    Q_OBJECT
public:
    explicit YDKTemplteDialog(QWidget *parent = nullptr);
    ~YDKTemplteDialog() override;

    // Fetches the daily averages from startDate to endDate ("yyyy-MM-dd") and rebuilds the
    // table with the days up to the one reaching 600.
    void loadFromService(const QString &city, const QString &startDate, const QString &endDate);
    // Replaces every row by one row per part of the comma list, dated from startDate on, and
    // the sum row with the held sum. Every loading rebuilds, so a changed making date never
    // shows the days of the old one.
    void setTemperatures(const QString &startDate, const QString &list);

    int heldSum() const { return m_sum; }
    // The accumulated temperature as shown and signalled: the held sum, 0 when it is negative.
    int shownSum() const { return YDKAccumulatedTemperature::shown(m_sum); }
    QTableView *tableView() const { return m_view; }
    QStandardItemModel *itemModel() const { return m_model; }

signals:
    // The shown sum.
    void tempChange(int sum);

public slots:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void inputSumTemp(const QModelIndex &index);

private:
    void setSumText();

    QTableView *m_view;
    QStandardItemModel *m_model;
    YDKTemplteEditDelegate *m_delegate;
    int m_sum = 0;
    bool m_building = false;
};
