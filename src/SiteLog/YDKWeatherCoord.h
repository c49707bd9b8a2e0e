// The forecast window's chart of one day's temperatures at 2, 8, 14 and 20 o'clock: a line of
// labelled points over a time axis, a dotted row of running averages and the two legends.
#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

class YDKWeatherCoord : public QWidget
{
    Q_OBJECT
public:
    // Where the chart puts its readings inside a rectangle; computed anew for every paint.
    struct Layout
    {
        QList<QPoint> points; // one per reading, in time order
        QList<QPoint> averages; // running mean of the readings up to each point
        QList<double> averageValues;
    };

    explicit YDKWeatherCoord(QWidget *parent = nullptr);

    // Readings in time order: 2, 8, 14, 20 o'clock. Repaints at once.
    void setTemperatures(const QList<double> &temperatures);
    QList<double> temperatures() const { return m_temperatures; }

    static Layout layoutFor(const QRect &rect, const QList<double> &temperatures);
    // A label's text: the value without decimals and "°"; a value that rounds to zero reads "0°".
    static QString degreeText(double value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_temperatures;
};
