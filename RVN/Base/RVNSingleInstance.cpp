#include "RVNSingleInstance.h"
#include "RVNLog.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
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
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo info(runtime);
    if (!runtime.isEmpty() && info.isDir() && info.ownerId() == ::getuid())
        return runtime;
    return data;
}

} // namespace

QString RVNUniqueAppInstance::lockFilePath(const QString &key)
{
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return lockFolder() + QLatin1String("/ydk-instance-") + QString::fromLatin1(hash) + QLatin1String(".lock");
}

RVNUniqueAppInstance::RVNUniqueAppInstance(const QString &key)
{
    const QByteArray path = QFile::encodeName(lockFilePath(key));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCDebug(lcRvnBase) << "Unable to create single instance.";
        return;
    }
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_fd = fd;
        return;
    }
    if (errno == EWOULDBLOCK)
        m_running = true;
    else
        qCDebug(lcRvnBase) << "Unable to create single instance.";
    ::close(fd);
}

RVNUniqueAppInstance::~RVNUniqueAppInstance()
{
    // The file stays: removing it could let a start that opened it meanwhile lock a file that
    // no longer has a name, beside a newer one.
    if (m_fd >= 0)
        ::close(m_fd);
}
