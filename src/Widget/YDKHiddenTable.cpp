#include "YDKHiddenTable.h"

#include "QAxWidget.h"
#include "YDKCllConfig.h"
#include "YDKConstants.h"
#include "YDKException.h"
#include "YDKProject.h"
#include "YDKTableFile.h"
#include "YDKTableSave.h"
#include "YDKUtils.h"

YDKHiddenTable::YDKHiddenTable(YDKProject *project, const QString &path)
    : m_project(project)
    , m_path(path)
{
    QByteArray document;
    readTableFile(path, document, m_configBytes);
    m_control = std::make_unique<QAxWidget>();
    m_control->setControl(kCellControlClassId);
    if (m_control->dynamicCall("ReadFromBuffer(QVariant)", QVariant(document)).toInt() < 1) {
        m_control.reset();
        throw YDKException(kTextFileOpenFailed);
    }
    m_config = std::make_shared<YDKCllConfig>(project, m_configBytes, QString());
}

YDKHiddenTable::~YDKHiddenTable()
{
    if (m_control)
        m_control->dynamicCall("CloseFile()");
}

bool YDKHiddenTable::writeBack()
{
    // The configuration as it came, or as it stands now: never the two one after the other.
    QByteArray config;
    if (m_keepConfig)
        m_config->writeXml(config);
    else
        config = m_configBytes;
    return YDKTableSave::save(m_control.get(), config, m_path,
        m_project ? m_project->cacheFolderFor(m_path) : QString(), YDKTableSave::Mode::Quick);
}
