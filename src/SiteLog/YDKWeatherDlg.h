// One month of a city's daily weather as a calendar of six weeks, Sunday first, with the days
// before and after the month filled in. Reads and fills the project window's weather cache;
// the forecast window builds it hidden to prefetch a month, or shows it as its month history.
#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class YDKProject;
class YDKWeatherCache;

class YDKWeatherDlg : public QWidget
{
    Q_OBJECT
public:
    // Builds the window and loads today's month (waiting for its request). The cache is lent,
    // never deleted.
    YDKWeatherDlg(YDKProject *project, YDKWeatherCache *cache, const QString &city, QWidget *parent = nullptr);
    ~YDKWeatherDlg() override;

    // Fills the cache for the dates, asking the service only when the check date of the current
    // direction (startDate after a step back, endDate otherwise) has no record.
    void getWeatherData(const QString &location, const QString &startDate, const QString &endDate);
    // The date of a cell as "yyyy-MM-dd"; empty when the cell has none.
    QString dateOfCell(int row, int column) const;
    // Shows the month of the date, fetching its weeks' records first; the date's day becomes the
    // current cell. The month label is not changed.
    void loadMonth(const QDate &date);

    // The forecast window connects these two.
    QTableWidget *tableWidget() const { return m_table; }
    QPushButton *closeButton() const { return m_closeButton; }

signals:
    void closeWidget();

public slots:
    void beforeMonthClick();
    void nextMonthClick();
    // Reloads the month the label names; the text is not used.
    void comboboxChanged(const QString &text);
    void closeAllWidget();
    void cityComboboxChanged(const QString &text);
    void tableWidgetItemClick(int row, int column);

private:
    void fillMonthTable(const QDate &date, const QDate &prev, const QDate &next, int lead);
    QWidget *createDayCell(const QDate &date, bool current);
    void placeDay(int row, int column, const QDate &date, bool current);
    // The shown month as the label names it.
    int labelYear() const;
    int labelMonth() const;
    void setMonthLabel(int year, int month);

    YDKProject *m_project;
    YDKWeatherCache *m_cache;
    QString m_city;
    QTableWidget *m_table = nullptr;
    QLabel *m_monthLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
    // -1 after building, 0 after a step back, 1 after a step forward.
    int m_direction = -1;
    // "row_column" -> "yyyy-MM-dd".
    QMap<QString, QString> m_cellDates;
};
