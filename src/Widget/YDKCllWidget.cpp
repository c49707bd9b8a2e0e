#include "YDKCllWidget.h"

#include "YDKProject.h"

#include "YDKCllConfig.h"

YDKCllWidget::YDKCllWidget(YDKProject *project, const QString &tableId, QAxWidget *control,
    const QByteArray &configBytes, const QString &tableName, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_tableId(tableId)
    , m_control(control)
    , m_configBytes(configBytes)
    , m_tableName(tableName)
{
    // The configuration is the controller's child; the shared pointer must not delete it a
    // second time, so it only drops its reference.
    m_cllConfig = QSharedPointer<YDKCllConfig>(
        new YDKCllConfig(m_project, m_configBytes, m_tableName, this), [](YDKCllConfig *) {});
}

YDKCllWidget::~YDKCllWidget() = default;
