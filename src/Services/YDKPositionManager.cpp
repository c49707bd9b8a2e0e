/*
 * One list of heap-allocated records, for the project last asked for, answers the lookups without
 * a request to the service. positionList() has to load it first: while m_positions is null, adds
 * return at once and lookups find nothing. Creating and deleting a standalone position go through
 * YDKServerManager, whereas addWorkPosition(), renamePosition() and removePosition() change just
 * the cached records. Name lookups share sameName(), and id lookups share findById().
 */
#include "YDKPositionManager.h"

#include "YDKProjectRecords.h"
#include "YDKServerManager.h"

#include <algorithm>

namespace {
YDKPositionManager *s_positionManager = nullptr;

// Records hold names as the service lists them, with "#" written "%23"; the windows show and
// pass "#". Either spelling finds the record.
bool sameName(const YDKPosition *position, const QString &text)
{
    if (position->WorkPosition == text)
        return true;
    // The text "A#1" finds a record "A%231", but the text "A%231" does not find a record "A#1":
    // only the argument is converted.
    return text.contains(QLatin1Char('#'))
        && position->WorkPosition == QString(text).replace(QLatin1Char('#'), QLatin1String("%23"));
}
} // namespace

YDKPositionManager *YDKPositionManager::instance()
{
    if (!s_positionManager)
        s_positionManager = new YDKPositionManager;
    return s_positionManager;
}

void YDKPositionManager::release()
{
    delete s_positionManager;
    s_positionManager = nullptr;
}

YDKPositionManager::YDKPositionManager() = default;

YDKPositionManager::~YDKPositionManager()
{
    clearPositions();
}

// The list holds plain pointers, so the records are deleted before it. Lists and records handed
// out earlier are invalid from here on.
void YDKPositionManager::clearPositions()
{
    if (m_positions)
        qDeleteAll(*m_positions);
    delete m_positions;
    m_positions = nullptr;
}

QList<YDKPosition *> *YDKPositionManager::positionList(const QString &projectId, bool force)
{
    // An empty id before the first load equals the initial m_projectId, so it gives null without a
    // request unless force is set.
    if (force || projectId != m_projectId) {
        clearPositions();
        // Stored before the request, so a load that returns null is remembered for this project
        // and the former project's records cannot appear under the new id.
        m_projectId = projectId;
        m_positions = YDKServerManager::instance()->getPositionList(projectId);
    }
    return m_positions;
}

void YDKPositionManager::addPosition(const QString &projectId, const QString &text)
{
    QString name = text.trimmed();
    if (!m_positions || name.isEmpty() || hasPosition(name))
        return;
    const QString project = projectId.isEmpty() ? m_projectId : projectId;
    // The client writes "#" as "%23" into the name, as the service lists it afterwards.
    const QString id = YDKServerManager::instance()->createPosition(project, name);
    if (id.isEmpty())
        return;
    auto *position = new YDKPosition;
    position->posType = 1;
    // False marks a standalone position; isRemovable() and deletePosition() pass over records
    // where it is true.
    position->posState = false;
    position->pro_id = project;
    position->id = id;
    position->WorkPosition = name;
    m_positions->append(position);
}

void YDKPositionManager::addWorkPosition(const QString &projectId, const QString &id, const QString &text, bool isWork)
{
    // The id decides, not the name: two works may carry the same text, and positionCount() then
    // answers 2.
    if (!m_positions || hasPositionId(id))
        return;
    auto *position = new YDKPosition;
    position->posType = 1;
    position->posState = isWork;
    position->pro_id = projectId.isEmpty() ? m_projectId : projectId;
    position->id = id;
    position->WorkPosition = text;
    m_positions->append(position);
}

YDKPosition *YDKPositionManager::findById(const QString &id) const
{
    if (!m_positions)
        return nullptr;
    const auto it
        = std::find_if(m_positions->cbegin(), m_positions->cend(), [&id](const YDKPosition *p) { return p->id == id; });
    return it == m_positions->cend() ? nullptr : *it;
}

void YDKPositionManager::renamePosition(const QString &id, const QString &text)
{
    if (YDKPosition *position = findById(id))
        position->WorkPosition = text;
}

void YDKPositionManager::removePosition(const QString &id)
{
    if (YDKPosition *position = findById(id)) {
        // Taken out before the delete, so the list never holds a pointer to a deleted record.
        m_positions->removeOne(position);
        delete position;
    }
}

bool YDKPositionManager::hasPosition(const QString &text) const
{
    return positionCount(text) > 0;
}

bool YDKPositionManager::hasPositionId(const QString &id) const
{
    return findById(id) != nullptr;
}

bool YDKPositionManager::isRemovable(const QString &text) const
{
    if (!m_positions)
        return false;
    // One work and one standalone position of the same name give true; works alone give false.
    return std::any_of(m_positions->cbegin(), m_positions->cend(),
        [&text](const YDKPosition *p) { return sameName(p, text) && !p->posState; });
}

int YDKPositionManager::positionCount(const QString &text) const
{
    if (!m_positions)
        return 0;
    return int(std::count_if(
        m_positions->cbegin(), m_positions->cend(), [&text](const YDKPosition *p) { return sameName(p, text); }));
}

bool YDKPositionManager::deletePosition(const QString &text)
{
    if (!m_positions)
        return false;
    const auto it = std::find_if(m_positions->cbegin(), m_positions->cend(),
        [&text](const YDKPosition *p) { return sameName(p, text) && !p->posState; });
    if (it == m_positions->cend())
        return false;
    // Copied: on success the client removes (and deletes) the record.
    const QString id = (*it)->id;
    return YDKServerManager::instance()->delProWork(id);
}

void distinctLookupValues(const QString &projectId, QStringList &out)
{
    // Without force the cached list serves, but another project's id still replaces the cache and
    // invalidates the earlier project's records.
    const QList<YDKPosition *> *positions = YDKPositionManager::instance()->positionList(projectId, false);
    if (!positions) {
        out.append(QString());
        return;
    }
    for (const YDKPosition *position : *positions) {
        // Names the caller already put into out count as well, and the comparison is exact, so "#"
        // and "%23" spellings stay separate entries.
        if (!out.contains(position->WorkPosition))
            out.append(position->WorkPosition);
    }
}
