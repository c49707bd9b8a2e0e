/*
 * Keeps one project's positions in memory, reached through two service functions set from outside.
 * positionList fills the cache and addPosition extends the same list, so a pointer handed out
 * earlier shows later additions but is invalid after the next reload, clear or release.
 */
#include "YDKPositionManager.h"

#include "YDKProjectRecords.h"

namespace {
YDKPositionManager *s_instance = nullptr;
}

YDKPositionManager *YDKPositionManager::instance()
{
    if (!s_instance)
        s_instance = new YDKPositionManager;
    return s_instance;
}

void YDKPositionManager::release()
{
    delete s_instance;
    s_instance = nullptr;
}

YDKPositionManager::YDKPositionManager() = default;

YDKPositionManager::~YDKPositionManager()
{
    clearPositions();
}

// Frees the records first, since deleting the list alone would leak them. m_projectId stays, so
// positionList then gives null for the same project until force is set.
void YDKPositionManager::clearPositions()
{
    if (m_positions)
        qDeleteAll(*m_positions);
    delete m_positions;
    m_positions = nullptr;
}

QList<YDKPosition *> *YDKPositionManager::positionList(const QString &projectId, bool force)
{
    if (force || projectId != m_projectId) {
        clearPositions();
        m_projectId = projectId;
        if (m_service.load)
            m_positions = m_service.load(projectId);
    }
    return m_positions;
}

void YDKPositionManager::addPosition(const QString &projectId, const QString &text)
{
    const QString name = text.trimmed();
    if (!m_positions || name.isEmpty())
        return;
    // Names are compared exactly, case included.
    for (const YDKPosition *position : qAsConst(*m_positions)) {
        if (position->WorkPosition == name)
            return;
    }
    const QString project = projectId.isEmpty() ? m_projectId : projectId;
    const QString id = m_service.create ? m_service.create(project, name) : QString();
    if (id.isEmpty())
        return;
    auto *position = new YDKPosition;
    position->posType = 1;
    position->posState = false;
    position->pro_id = project;
    position->id = id;
    position->WorkPosition = name;
    m_positions->append(position);
}
