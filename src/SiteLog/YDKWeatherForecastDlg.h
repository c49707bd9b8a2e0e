// A project's weather window for one city: the detail and temperature chart of a day and a
// strip of six day cards around a centre date, with favourite cities and the month history in
// its header. The project window's tool page opens it modally over its weather cache.
#pragma once

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QPoint>
#include <QVariantList>

#include "YDKProjectRecords.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class QVBoxLayout;
class YDKProject;
class YDKWeatherCache;
class YDKWeatherCoord;
class YDKWeatherDlg;

class YDKWeatherForecastDlg : public QDialog
{
    Q_OBJECT
public:
    // An empty city stands for the project's city, an empty date for today ("yyyy-MM-dd"
    // otherwise). Waits for the day's requests. The cache is lent, never deleted.
    YDKWeatherForecastDlg(YDKProject *project, YDKWeatherCache *cache, const QString &city, const QString &date,
        QWidget *parent = nullptr);
    ~YDKWeatherForecastDlg() override;

    // Fills the cache for date − 4 .. date + 2 days unless it holds date − 4.
    void requestWeatherData(const QString &location, const QDate &date);
    // Replaces the observation list with the city's observations of the day; empty on failure.
    void requestHourTmpInfo(QString &date, const QString &location);

    QString city() const { return m_city; }
    // The "yyyy-MM-dd" date of a strip card; empty outside the strip.
    QString cellDate(int row, int column) const;
    QTableWidget *daysStrip() const { return m_strip; }
    YDKWeatherCoord *chart() const { return m_chart; }
    QWidget *mainArea() const { return m_mainArea; }
    YDKWeatherDlg *monthView() const { return m_monthView; }

signals:
    void closeWidget();
    void chageCity(const QString &city);

public slots:
    void doChangeCity(const QString &city);
    void showWeatherHistory();
    void weatherCitySetting();
    void doCellDoubleClick(int row, int column);
    void doMonHistoryTableDC(int row, int column);
    void doTimerCreateMonthHistoryWidget();
    void doInsEventFilter();
    void doClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void fillDaysStrip(const QString &city, const QDate &date);
    QWidget *createDayCard(const QDate &date, const QString &city);
    void showDayDetail(const QString &city, const QString &date);
    void updateHourChart(const QString &date, const QString &city);
    // Chart, cache, strip and detail of the day; the strip is centred on it.
    void centreOn(const QString &date);
    void dropMonthView();

    YDKProject *m_project;
    YDKProjectDetails m_details;
    YDKWeatherCache *m_cache;
    QString m_city;
    QVariantList m_observations;
    // "row_column" -> "yyyy-MM-dd".
    QMap<QString, QString> m_cellDates;
    YDKWeatherDlg *m_monthView = nullptr;
    QTableWidget *m_monthTable = nullptr;
    YDKWeatherCoord *m_chart = nullptr;
    QTimer *m_startTimer = nullptr;
    QTimer *m_filterTimer = nullptr;
    bool m_dragging = false;
    QPoint m_pressPos;

    QVBoxLayout *m_verticalLayout = nullptr;
    QWidget *m_mainArea = nullptr;
    QPushButton *m_locationButton = nullptr;
    QLabel *m_locationLabel = nullptr;
    QPushButton *m_historyButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_tmpLabel = nullptr;
    QLabel *m_conditionLabel = nullptr;
    QPushButton *m_bigIcon = nullptr;
    QLabel *m_windLabel = nullptr;
    QLabel *m_dateLabel = nullptr;
    QTableWidget *m_strip = nullptr;
};
