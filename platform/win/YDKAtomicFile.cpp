#include "YDKAtomicFile.h"

#include "FileSync.h"
#include "TrustedFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::function<void(const QString &)> &renameMomentHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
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

void noteFailure(const QString &path, int errorNumber, const QString &refusal, const QString &step)
{
    threadFailure() = {path, errorNumber, refusal, step};
}

void setBeforeRenameHook(std::function<bool(const QString &)> hook)
{
    beforeRenameHook() = std::move(hook);
}

void setRenameMomentHook(std::function<void(const QString &)> hook)
{
    renameMomentHook() = std::move(hook);
}

bool isTemporaryName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+") + QRegularExpression::escape(kPartMarker) + QStringLiteral("[A-Za-z0-9]{6}$"));
    return pattern.match(fileName).hasMatch();
}

Folder::Folder(const QString &path)
    : m_path(path)
{
    m_handle = platform::openFolderHandle(path);
    m_errorNumber = m_handle < 0 ? errno : 0;
}

Folder::~Folder()
{
    platform::closeFolderHandle(m_handle);
}

Folder::Folder(Folder &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_handle(std::exchange(other.m_handle, -1))
    , m_errorNumber(other.m_errorNumber)
    , m_refusal(std::move(other.m_refusal))
    , m_ruled(other.m_ruled)
    , m_step(std::move(other.m_step))
{
}

Folder &Folder::operator=(Folder &&other) noexcept
{
    if (this != &other) {
        platform::closeFolderHandle(m_handle);
        m_path = std::move(other.m_path);
        m_handle = std::exchange(other.m_handle, -1);
        m_errorNumber = other.m_errorNumber;
        m_refusal = std::move(other.m_refusal);
        m_ruled = other.m_ruled;
        m_step = std::move(other.m_step);
    }
    return *this;
}

Folder Folder::openTrusted(const QString &path, bool create, bool ownLast)
{
    Folder folder;
    folder.m_path = path;
    platform::TrustedFolder trusted = platform::openTrustedFolder(
        QFile::encodeName(QDir::cleanPath(QDir(path).absolutePath())).toStdString(), create, ownLast);
    folder.m_errorNumber = trusted.error;
    folder.m_refusal = QString::fromStdString(trusted.refusal);
    folder.m_ruled = trusted.ruled;
    folder.m_step = QString::fromStdString(trusted.step);
    folder.m_handle = trusted.release();
    return folder;
}

Folder openNamedFileFolder(const QString &path)
{
    Folder folder = Folder::openTrusted(QFileInfo(path).absolutePath(), false, false);
    if (!folder.isOpen()) {
        if (folder.ruled())
            noteFailure(path, folder.errorNumber(), folder.refusal(), folder.step());
        else
            noteFailure(path, folder.errorNumber());
        qWarning("Cannot write into %s: %s", qUtf8Printable(folder.path()), qUtf8Printable(folder.refusal()));
        return folder;
    }
    removeLeftovers(folder);
    return folder;
}

QString Folder::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

QStringList Folder::names() const
{
    return platform::namesIn(m_handle);
}

bool Folder::contains(const QString &name) const
{
    struct stat st;
    return m_handle >= 0 && ::fstatat(m_handle, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

Writer::Writer(const QString &path)
    : m_path(path)
    , m_name(QFileInfo(path).fileName())
{
    const QString folder = QFileInfo(path).absolutePath();
    // Held from the start: every step of the write happens in this folder, wherever it goes.
    m_folder = platform::openFolderHandle(folder);
    start(folder);
}

Writer::Writer(const Folder &folder, const QString &name)
    : m_path(folder.filePath(name))
    , m_name(name)
{
    if (folder.isOpen())
        m_folder = ::fcntl(folder.handle(), F_DUPFD_CLOEXEC, 0);
    else
        errno = folder.errorNumber() != 0 ? folder.errorNumber() : EBADF;
    start(folder.path());
}

void Writer::start(const QString &folderPath)
{
    m_folderPath = QDir::cleanPath(QDir(folderPath).absolutePath());
    if (m_folder < 0) {
        m_errorNumber = errno;
        noteFailure(m_path, m_errorNumber);
        qWarning("Cannot open the folder %s", qUtf8Printable(m_folderPath));
        return;
    }
    // A name near the system's limit of 255 bytes leaves no room for the marks: the temporary
    // file takes as much of it as fits, ending at a whole character.
    QString name = m_name;
    const int room = 255 - 1 - int(kPartMarker.size()) - 6;
    while (!name.isEmpty() && QFile::encodeName(name).size() > room)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        QString suffix;
        for (int i = 0; i < 6; ++i)
            suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        const QString temporary = QLatin1Char('.') + name + kPartMarker + suffix;
        // Never through a link: a name another process put there is not ours to write.
        fd = ::openat(m_folder, QFile::encodeName(temporary).constData(),
            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            m_temporaryName = temporary;
        else if (errno != EEXIST)
            break;
    }
    if (fd < 0) {
        m_errorNumber = errno;
        noteFailure(m_path, m_errorNumber);
        qWarning("Cannot create a file in %s: %s", qUtf8Printable(m_folderPath), std::strerror(m_errorNumber));
        return;
    }
    // Held until the handle closes, so a clean-up in another process leaves the file alone.
    platform::markBeingWritten(fd);
    const platform::FileIdentity identity = platform::identityOf(fd);
    m_fileDevice = identity.device;
    m_fileInode = identity.inode;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        platform::removeFromFolder(m_folder, m_temporaryName, identity);
        m_errorNumber = EIO;
        noteFailure(m_path, m_errorNumber);
        return;
    }
    m_file = std::move(file);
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

void Writer::removeTemporary()
{
    if (!m_file)
        return;
    // Removed where the writer made it, and only while the name is still the file it wrote:
    // what another process put at the name meanwhile stays.
    if (!m_committed && !m_keepTemporary)
        platform::removeFromFolder(m_folder, m_temporaryName, {m_fileDevice, m_fileInode});
    m_file.reset();
}

bool Writer::folderStillAtPath() const
{
    struct stat atPath;
    struct stat held;
    return ::stat(QFile::encodeName(m_folderPath).constData(), &atPath) == 0 && ::fstat(m_folder, &held) == 0
        && atPath.st_dev == held.st_dev && atPath.st_ino == held.st_ino;
}

void Writer::fail(const char *step)
{
    m_errorNumber = errno;
    noteFailure(m_path, m_errorNumber);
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
    QByteArray bytes(int(platform::fileSizeOf(m_file->handle())), Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(m_file->handle(), bytes.data() + got, size_t(bytes.size() - got), got);
        if (n <= 0)
            return QByteArray();
        got += n;
    }
    return bytes;
}

QString Writer::temporaryPath() const
{
    return m_file ? m_folderPath + QLatin1Char('/') + m_temporaryName : QString();
}

namespace {

mode_t modeOf(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    if (permissions & (QFileDevice::ReadOwner | QFileDevice::ReadUser))
        mode |= S_IRUSR;
    if (permissions & (QFileDevice::WriteOwner | QFileDevice::WriteUser))
        mode |= S_IWUSR;
    if (permissions & (QFileDevice::ExeOwner | QFileDevice::ExeUser))
        mode |= S_IXUSR;
    if (permissions & QFileDevice::ReadGroup)
        mode |= S_IRGRP;
    if (permissions & QFileDevice::WriteGroup)
        mode |= S_IWGRP;
    if (permissions & QFileDevice::ExeGroup)
        mode |= S_IXGRP;
    if (permissions & QFileDevice::ReadOther)
        mode |= S_IROTH;
    if (permissions & QFileDevice::WriteOther)
        mode |= S_IWOTH;
    if (permissions & QFileDevice::ExeOther)
        mode |= S_IXOTH;
    return mode;
}

} // namespace

Result Writer::commit(QFileDevice::Permissions permissions, const RenameFunction &rename)
{
    if (!isOpen())
        return Result::WriteFailed;
    QFile &temp = *m_file;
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
    const QString temporary = temporaryPath();
    ::fchmod(temp.handle(), modeOf(permissions));
    if (const auto &hook = beforeRenameHook()) {
        if (!hook(temporary)) {
            m_keepTemporary = true;
            return Result::WriteFailed;
        }
    }
    // The folder moved away, removed or replaced: the file would take its name where the user
    // no longer looks for it.
    if (!folderStillAtPath()) {
        struct stat atPath;
        errno = ::stat(QFile::encodeName(m_folderPath).constData(), &atPath) == 0 && !S_ISDIR(atPath.st_mode) ? ENOTDIR
                                                                                                              : ENOENT;
        fail("find the folder of");
        return Result::WriteFailed;
    }
    if (const auto &hook = renameMomentHook())
        hook(temporary);
    // Through the folder held: its path may lead elsewhere by now.
    const bool renamed = rename ? rename(temporary, m_path)
                                : ::renameat(m_folder, QFile::encodeName(m_temporaryName).constData(), m_folder,
                                      QFile::encodeName(m_name).constData())
            == 0;
    if (!renamed) {
        m_errorNumber = errno;
        noteFailure(m_path, m_errorNumber);
        qWarning("Cannot replace %s", qUtf8Printable(m_path));
        return Result::RenameFailed;
    }
    m_committed = true;
    m_failed = true; // done: nothing more goes into it
    if (m_flushToDisk && m_flushFolder && !platform::syncFolderHandle(m_folder))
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
        noteFailure(path, 0);
        qWarning("Cannot read %s: %s", qUtf8Printable(source), qUtf8Printable(in.errorString()));
        return Result::WriteFailed;
    }
    Writer writer(path);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(piece.data(), piece.size());
        if (got < 0) {
            noteFailure(path, 0);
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
    return removeLeftovers(Folder(folder));
}

int removeLeftovers(const Folder &folder)
{
    int removed = 0;
    for (const QString &name : folder.names()) {
        if (!isTemporaryName(name))
            continue;
        // The file judged is the file removed: one put at the name meanwhile stays.
        platform::FileIdentity identity;
        if (platform::isBeingWrittenIn(folder.handle(), name, &identity) || identity.inode == 0)
            continue;
        switch (platform::removeFromFolder(folder.handle(), name, identity)) {
        case platform::Removal::Removed: ++removed; break;
        case platform::Removal::Failed:
            qWarning("Cannot remove the unfinished file %s", qUtf8Printable(folder.filePath(name)));
            break;
        case platform::Removal::Missing: // finished by its writer meanwhile
        case platform::Removal::OtherFile: break;
        }
    }
    return removed;
}

} // namespace YDKAtomicFile
