// The controller of one open table document: it holds the table's filling configuration,
// built from part 2 of the table file, for the ribbon and the workspace to read.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class QAxWidget;
class YDKCllConfig;
class YDKProject;

class YDKCllWidget : public QObject
{
    Q_OBJECT
public:
    // The control is not touched here: the document is not loaded yet. The configuration is
    // built from configBytes under tableName and becomes a child of the controller.
    YDKCllWidget(YDKProject *project, const QString &tableId, QAxWidget *control, const QByteArray &configBytes,
        const QString &tableName, QObject *parent = nullptr);
    ~YDKCllWidget() override;

    QSharedPointer<YDKCllConfig> getCllConfig() const { return m_cllConfig; }

    // The weather of a construction log, fetched afresh each time (no cache).
    // The daily records of the city for the dates, date "yyyy-MM-dd" -> record; empty on any failure.
    static QVariantMap getWeatherData(const QString &location, const QString &startDate, const QString &endDate);
    // The day's readings: "02", "08", "14", "20" -> the displayed temperature of that slot; a slot
    // without observation is absent; empty on any failure.
    static QMap<QString, QString> requestHourTmpInfo(const QString &date, const QString &location);

private:
    YDKProject *m_project;
    QString m_tableId;
    QAxWidget *m_control;
    QSharedPointer<YDKCllConfig> m_cllConfig;
    QByteArray m_configBytes;
    QString m_tableName;
};
