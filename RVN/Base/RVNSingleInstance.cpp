#include "RVNSingleInstance.h"
#include "RVNLog.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>

namespace {
QString lockFilePath(const QString &key)
{
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir::tempPath() + QLatin1String("/rvn-instance-") + QString::fromLatin1(hash) + QLatin1String(".lock");
}
} // namespace

RVNUniqueAppInstance::RVNUniqueAppInstance(const QString &key)
    : m_key(key)
    , m_lock(lockFilePath(key))
    , m_segment(key)
{
    // A lock whose owner process is gone counts as free, whatever its age.
    m_lock.setStaleLockTime(0);
    if (!m_lock.tryLock(0)) {
        m_running = true;
        m_segment.attach(); // held until this object ends, like the first instance's
        return;
    }
    // We are the only living holder: a segment that still exists was left by an instance that
    // died without removing it. Detaching the last attachment removes it.
    if (m_segment.attach())
        m_segment.detach();
    if (!m_segment.create(1))
        qCDebug(lcRvnBase) << "Unable to create single instance.";
}
