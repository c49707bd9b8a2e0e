#include "YDKAtomicFile.h"

#include "FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

namespace YDKAtomicFile {

namespace {

// ".<target name>.ydk-part-XXXXXX": hidden, never ending in ".ydk", so folder listings of
// tables and the upload queue never take it for a table.
const QString kPartMarker = QStringLiteral(".ydk-part-");

Failure &threadFailure()
{
    static thread_local Failure failure;
    return failure;
}

// Appends what a writer of its own (a PDF writer) writes to it; nothing is read.
class WriterDevice : public QIODevice
{
public:
    explicit WriterDevice(Writer &writer)
        : m_writer(writer)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override { return m_writer.append(data, size) ? size : -1; }

private:
    Writer &m_writer;
};

std::function<bool(const QString &)> &beforeRenameHook()
{
    static std::function<bool(const QString &)> hook;
    return hook;
}

bool renameOver(const QString &from, const QString &to)
{
    // std::rename replaces an existing target in one step; QFile::rename refuses to.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

Cause causeOf(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Cause::NoSpace;
    case EROFS:
    case EACCES:
    case EPERM: return Cause::NotWritable;
    case EBUSY:
    case ETXTBSY: return Cause::Held;
    default: return Cause::Unknown;
    }
}

Failure lastFailure()
{
    return threadFailure();
}

void clearLastFailure()
{
    threadFailure() = Failure();
}

void noteFailure(const QString &path, int errorNumber)
{
    threadFailure() = {path, errorNumber};
}

void setBeforeRenameHook(std::function<bool(const QString &)> hook)
{
    beforeRenameHook() = std::move(hook);
}

bool isTemporaryName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+") + QRegularExpression::escape(kPartMarker) + QStringLiteral("[A-Za-z0-9]{6}$"));
    return pattern.match(fileName).hasMatch();
}

Writer::Writer(const QString &path)
    : m_path(path)
{
    const QFileInfo target(path);
    // A name near the system's limit of 255 bytes leaves no room for the marks: the temporary
    // file takes as much of it as fits, ending at a whole character.
    QString name = target.fileName();
    const int room = 255 - 1 - int(kPartMarker.size()) - 6;
    while (!name.isEmpty() && QFile::encodeName(name).size() > room)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    // Held from the start: a failed write removes its file from this folder, wherever it went.
    m_folder = platform::openFolderHandle(target.absolutePath());
    auto temp = std::make_unique<QTemporaryFile>(
        target.absolutePath() + QLatin1String("/.") + name + kPartMarker + QLatin1String("XXXXXX"));
    if (!temp->open()) {
        m_errorNumber = errno;
        threadFailure() = {path, m_errorNumber};
        qWarning("Cannot create a file in %s: %s", qUtf8Printable(target.absolutePath()),
            qUtf8Printable(temp->errorString()));
        return;
    }
    // Held until the handle closes, so a clean-up in another process leaves the file alone.
    platform::markBeingWritten(temp->handle());
    const platform::FileIdentity identity = platform::identityOf(temp->handle());
    m_fileDevice = identity.device;
    m_fileInode = identity.inode;
    m_file = std::move(temp);
}

Writer::~Writer()
{
    // The device goes first: it writes into this writer.
    m_device.reset();
    removeTemporary();
    platform::closeFolderHandle(m_folder);
}

void Writer::discard()
{
    m_device.reset();
    removeTemporary();
    m_failed = true;
}

QString Writer::namedTemporary() const
{
    const QString path = m_file->fileName();
    if (m_temporaryName.isEmpty())
        m_temporaryName = QFileInfo(path).fileName();
    return path;
}

void Writer::removeTemporary()
{
    if (!m_file)
        return;
    // A file without a name goes with its handle; one with a name is removed where the writer
    // made it. The path is the last resort: the folder could not be held, or the name was given
    // in another folder that took the path meanwhile.
    if (!m_committed && !m_keepTemporary && !m_temporaryName.isEmpty() && m_folder >= 0) {
        if (platform::removeFromFolder(m_folder, m_temporaryName, {m_fileDevice, m_fileInode}) || errno != ENOENT)
            m_file->setAutoRemove(false);
    }
    m_file.reset();
}

void Writer::fail(const char *step)
{
    m_errorNumber = errno;
    threadFailure() = {m_path, m_errorNumber};
    qWarning(
        "Cannot %s %s: %s", step, qUtf8Printable(m_path), qUtf8Printable(m_file ? m_file->errorString() : QString()));
    m_failed = true;
}

QIODevice *Writer::device()
{
    if (!m_device)
        m_device = std::make_unique<WriterDevice>(*this);
    return m_device.get();
}

bool Writer::isOpen() const
{
    return m_file && !m_failed;
}

bool Writer::append(const char *data, qint64 size)
{
    if (!isOpen())
        return false;
    if (m_file->write(data, size) != size) {
        fail("write");
        return false;
    }
    m_size += size;
    return true;
}

QByteArray Writer::readBack() const
{
    if (!isOpen() || !m_file->flush())
        return QByteArray();
    QFile file(m_file->fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Writer::temporaryPath() const
{
    return m_file ? namedTemporary() : QString();
}

Result Writer::commit(QFileDevice::Permissions permissions, const RenameFunction &rename)
{
    if (!isOpen())
        return Result::WriteFailed;
    QTemporaryFile &temp = *m_file;
    // A write the file system refused at its flush, or at a close (a network file system), or
    // the file holding other than the bytes given: nothing takes the name.
    if (!temp.flush() || (m_flushToDisk && !platform::syncFileHandle(temp.handle()))
        || !platform::closeReported(temp.handle())) {
        fail("write");
        return Result::WriteFailed;
    }
    if (platform::fileSizeOf(temp.handle()) != m_size) {
        errno = 0;
        fail("write all of");
        return Result::WriteFailed;
    }
    const QString temporary = namedTemporary();
    temp.setPermissions(permissions);
    if (const auto &hook = beforeRenameHook()) {
        if (!hook(temporary)) {
            temp.setAutoRemove(false);
            m_keepTemporary = true;
            return Result::WriteFailed;
        }
    }
    const bool renamed = rename ? rename(temporary, m_path) : renameOver(temporary, m_path);
    if (!renamed) {
        m_errorNumber = errno;
        threadFailure() = {m_path, m_errorNumber};
        qWarning("Cannot replace %s", qUtf8Printable(m_path));
        return Result::RenameFailed;
    }
    temp.setAutoRemove(false);
    m_committed = true;
    m_failed = true; // done: nothing more goes into it
    if (m_flushToDisk && m_flushFolder && !platform::syncFolder(QFileInfo(m_path).absolutePath()))
        qWarning("Cannot flush the folder of %s to disk", qUtf8Printable(m_path));
    return Result::Written;
}

Result write(
    const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions, const RenameFunction &rename)
{
    Writer writer(path);
    if (!writer.isOpen() || !writer.append(bytes.constData(), bytes.size()))
        return Result::WriteFailed;
    return writer.commit(permissions, rename);
}

Result copy(const QString &source, const QString &path, QFileDevice::Permissions permissions)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        threadFailure() = {path, 0};
        qWarning("Cannot read %s: %s", qUtf8Printable(source), qUtf8Printable(in.errorString()));
        return Result::WriteFailed;
    }
    Writer writer(path);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(piece.data(), piece.size());
        if (got < 0) {
            threadFailure() = {path, 0};
            qWarning("Cannot read %s: %s", qUtf8Printable(source), qUtf8Printable(in.errorString()));
            return Result::WriteFailed;
        }
        if (got == 0)
            break;
        if (!writer.append(piece.constData(), got))
            return Result::WriteFailed;
    }
    return writer.commit(permissions);
}

int removeLeftovers(const QString &folder)
{
    int removed = 0;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isTemporaryName(name))
            continue;
        const QString path = dir.filePath(name);
        if (platform::isBeingWritten(path))
            continue;
        if (QFile::remove(path))
            ++removed;
        else if (QFile::exists(path)) // not finished by its writer meanwhile
            qWarning("Cannot remove the unfinished file %s", qUtf8Printable(path));
    }
    return removed;
}

} // namespace YDKAtomicFile
