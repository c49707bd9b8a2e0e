#include "RVNSingleInstance.h"
#include "OwnFile.h"
#include "PrivateFolder.h"
#include "ProgramFolder.h"
#include "RVNLog.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The user's data folder, where the user's recorder store lives too: the same for every session
// and TMPDIR of the user (the temporary folder is neither: it follows TMPDIR and other users
// share it). The runtime folder only when the data folder cannot be made.
QString lockFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty() && QDir().mkpath(data))
        return data;
    // Only the user's own and closed: after su or sudo it may still name another account's.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && platform::isPrivateFolder(runtime))
        return runtime;
    return data;
}

QString lockFileName(const QString &key)
{
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QLatin1String("ydk-instance-") + QString::fromLatin1(hash) + QLatin1String(".lock");
}

enum class Lock { Taken, Held, Failed };

// Takes the lock file at path without waiting; the descriptor stays open while it is held.
// The program folder's file is shared by every user of the machine, the other the user's alone;
// a lock another instance holds is held whatever stands at its name, whatever else stands there
// goes where only the user could have put it, and a lock whose name changed meanwhile is taken
// anew (platform::takeLockFile).
Lock takeLock(const QString &path, bool shared, int &fd)
{
    fd = platform::takeLockFile(QFile::encodeName(path).constData(),
        shared ? platform::LockFileOwner::Everyone : platform::LockFileOwner::User, LOCK_EX | LOCK_NB);
    if (fd >= 0)
        return Lock::Held;
    return errno == EWOULDBLOCK ? Lock::Taken : Lock::Failed;
}

// A lock that cannot be taken (no lock file, or a file system without locks) counts as free: a
// second copy may then run on the same data unseen, which whoever reads the log must learn.
void warnUntaken(const QString &lockFile)
{
    const int error = errno;
    qCWarning(lcRvnBase).noquote() << "Unable to create single instance: the lock in the folder"
                                   << QFileInfo(lockFile).absolutePath()
                                   << "cannot be taken:" << qt_error_string(error);
}

} // namespace

QString RVNUniqueAppInstance::lockFilePath(const QString &key)
{
    return lockFolder() + QLatin1Char('/') + lockFileName(key);
}

QString RVNUniqueAppInstance::programLockFilePath(const QString &key)
{
    // Hidden, so it does not show among the program's own files.
    return platform::programFolder() + QLatin1String("/.") + lockFileName(key);
}

RVNUniqueAppInstance::RVNUniqueAppInstance(const QString &key)
{
    const QString programLock = programLockFilePath(key);
    const Lock program = takeLock(programLock, true, m_programFd);
    if (program == Lock::Failed)
        warnUntaken(programLock);
    m_running = program == Lock::Taken;
    if (!m_running) {
        const QString userLock = lockFilePath(key);
        const Lock user = takeLock(userLock, false, m_userFd);
        if (user == Lock::Failed)
            warnUntaken(userLock);
        m_running = user == Lock::Taken;
    }
    if (m_running) {
        // A refused start holds nothing: the next start after the first sees only the first.
        if (m_programFd >= 0)
            ::close(m_programFd);
        m_programFd = -1;
    }
}

RVNUniqueAppInstance::~RVNUniqueAppInstance()
{
    // The files stay: removing one could let a start that opened it meanwhile lock a file that
    // no longer has a name, beside a newer one.
    if (m_userFd >= 0)
        ::close(m_userFd);
    if (m_programFd >= 0)
        ::close(m_programFd);
}
