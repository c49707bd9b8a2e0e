// The controller of one open table document: it holds the table's filling configuration,
// built from part 2 of the table file, for the ribbon and the workspace to read.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>
#include <QString>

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

private:
    YDKProject *m_project;
    QString m_tableId;
    QAxWidget *m_control;
    QSharedPointer<YDKCllConfig> m_cllConfig;
    QByteArray m_configBytes;
    QString m_tableName;
};
