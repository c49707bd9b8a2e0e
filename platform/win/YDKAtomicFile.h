// The one way our files are written in a single step: the bytes go to a temporary file beside
// the target (one recognisable name pattern for every writer), are flushed to disk and renamed
// over the target, and the folder is flushed after the rename so a reported write survives a
// power loss. A writer killed before its rename leaves only a file of that pattern, which
// removeAtomicWriteLeftovers() clears when a project's folders are opened.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class QIODevice;

namespace YDKAtomicFile {

enum class Result {
    Written, // the target holds the bytes
    RenameFailed, // the bytes were complete but could not take the target's place; it is unchanged
    WriteFailed, // the bytes could not be written; an earlier target is unchanged
};

// Why a write failed, as the user is told: the file system has no room left (for the user), it
// or the folder takes no writes, or the file is held by the system (a mount on it).
enum class Cause {
    Unknown,
    NoSpace,
    NotWritable,
    Held,
};
Cause causeOf(int errorNumber);

// The last write of the calling thread that failed, for a caller some layers above it (a
// control's export, a table save) that tells the user why: the target's path and the system's
// error number of the failed step (0 when it had none). Cleared by clearLastFailure().
struct Failure
{
    QString path;
    int errorNumber = 0;
    // A folder refused by the trusted-folder rule: the part refused and why, in the user's words.
    QString refusal;
    // What the user can do about that refusal, in the user's words.
    QString step;
};
Failure lastFailure();
void clearLastFailure();
// Notes a failure met beside the writers (a temporary file of another kind, a folder refused) as
// the last.
void noteFailure(
    const QString &path, int errorNumber, const QString &refusal = QString(), const QString &step = QString());

// What a newly created file of ours may be: read and written by its owner, read by others.
inline const QFileDevice::Permissions kNewFilePermissions
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Moves the finished temporary file over the target; the default replaces it in one step.
using RenameFunction = std::function<bool(const QString &from, const QString &to)>;

// Writes bytes to path as described above; the new file gets the given permissions.
Result write(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions = kNewFilePermissions,
    const RenameFunction &rename = RenameFunction());

// Copies the file at source to path as write() writes, a piece at a time: the copy appears
// under its name only whole. WriteFailed also when source cannot be read.
Result copy(const QString &source, const QString &path, QFileDevice::Permissions permissions = kNewFilePermissions);

// A folder held by its descriptor from its opening on: what is made, listed, renamed and removed
// in it goes through the descriptor, so it stays this folder whatever its path leads to later.
class Folder
{
public:
    Folder() = default;
    // By its path, as the system resolves it now.
    explicit Folder(const QString &path);
    ~Folder();
    Folder(Folder &&other) noexcept;
    Folder &operator=(Folder &&other) noexcept;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    // Opened only when no other account can lead its path elsewhere: no part of it another
    // account owns or can write, no link another account could have made, the folder itself
    // the user's own (TrustedFolder.h). create: missing parts are made, closed to others.
    // ownLast false: the folder itself may be root's sticky shared one (a file the user names
    // there, as an export's).
    static Folder openTrusted(const QString &path, bool create, bool ownLast = true);

    bool isOpen() const { return m_handle >= 0; }
    int handle() const { return m_handle; }
    const QString &path() const { return m_path; }
    QString filePath(const QString &name) const;
    // Why it is not open: the system's error number (EPERM when the rule refused it) and, from
    // openTrusted(), the refused part and why in the user's words.
    int errorNumber() const { return m_errorNumber; }
    const QString &refusal() const { return m_refusal; }
    // From openTrusted(): true when the rule refused it (not the system), and what the user can
    // do about that.
    bool ruled() const { return m_ruled; }
    const QString &step() const { return m_step; }
    // The names in the folder held.
    QStringList names() const;
    // true when something (a link included) stands at name in the folder held.
    bool contains(const QString &name) const;

private:
    QString m_path;
    int m_handle = -1;
    int m_errorNumber = 0;
    QString m_refusal;
    bool m_ruled = false;
    QString m_step;
};

// The folder of a file the user names (an export's target), held as Folder::openTrusted() holds
// it without making it, where root's sticky shared folder passes as the last part too, and
// cleared of the temporary files an earlier write there could not remove (the folder was
// read-only then). Closed when refused or when it cannot be opened; the failure is then noted as
// path's (lastFailure()), the rule's refusal with its step.
Folder openNamedFileFolder(const QString &path);

// write() for bytes that arrive piece by piece (a download, a PDF writer): the pieces go
// straight into the temporary file beside the target, so no more than a piece is held in
// memory; commit() puts the file in place as write() does, and only when the file holds every
// byte given (no write refused, the file's size on disk, its flush and close all agree). The
// writer holds its folder by a descriptor from the start: the temporary file is made, renamed
// and removed only through it, and the commit fails (ENOENT) when the folder's path no longer
// leads there (moved away, removed, replaced), so no file appears where the user does not look.
// A writer that is not committed removes its file.
class Writer
{
public:
    // The file at path; its folder is held from here on, as Folder(path) holds it.
    explicit Writer(const QString &path);
    // The file name in a folder held already (a copy of its descriptor is held).
    Writer(const Folder &folder, const QString &name);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // false when the temporary file could not be made.
    bool isOpen() const;
    // false when the bytes could not be written; the writer is then useless.
    bool append(const char *data, qint64 size);
    // A device that appends what is written to it, for a writer of its own (a PDF writer): a
    // write it refuses fails the writer, whether or not the writer on top looks at it. The
    // writer owns it.
    QIODevice *device();
    qint64 size() const { return m_size; }
    const QString &path() const { return m_path; }
    // The system's error number of the step that failed (no space, read-only, ...); 0 while
    // nothing failed or when the failure had none.
    int errorNumber() const { return m_errorNumber; }
    // The bytes written so far, read back from the temporary file (for checks on small files).
    QByteArray readBack() const;
    // The temporary file's path. The file has its name in the folder from the start, so a job
    // that numbers its files by the folder's names sees it. Bytes written by that name, past append(), fail the commit:
    // the writer vouches only for what it was given. Empty when not open.
    QString temporaryPath() const;
    // Without the flush to disk, for a file the user can simply make again (a printout, one of
    // many a print writes): a kill still leaves it whole under its name or not there at all,
    // only a power loss right after may not.
    void skipDiskFlush() { m_flushToDisk = false; }
    // The file is flushed, its folder not, as a save file of the toolkit does: for a file the
    // user writes out of the program (an export), which a power loss right after leaves whole
    // under its name or not there; a second flush each would slow every export.
    void skipFolderFlush() { m_flushFolder = false; }
    Result commit(
        QFileDevice::Permissions permissions = kNewFilePermissions, const RenameFunction &rename = RenameFunction());
    // Gives the write up now: the temporary file goes, as at the writer's end, for a writer that
    // may outlive the job that failed with it (a job's function a thread pool deletes later).
    // Nothing more goes into it, and a committed file stays. The temporary file is removed from
    // the folder the writer started in, through that folder's descriptor: moved away or replaced
    // meanwhile, the folder keeps nothing of the write.
    void discard();

private:
    void start(const QString &folderPath);
    void fail(const char *step);
    void removeTemporary();
    // true while the folder's path still leads to the folder held.
    bool folderStillAtPath() const;

    QString m_path;
    QString m_folderPath;
    QString m_name;
    int m_folder = -1;
    std::unique_ptr<QFile> m_file;
    QString m_temporaryName;
    quint64 m_fileDevice = 0; // which file the temporary one is, to remove no other
    quint64 m_fileInode = 0;
    bool m_keepTemporary = false; // stopped by the test seam as a killed process would be
    bool m_committed = false;
    std::unique_ptr<QIODevice> m_device;
    qint64 m_size = 0;
    bool m_failed = false;
    bool m_flushToDisk = true;
    bool m_flushFolder = true;
    int m_errorNumber = 0;
};

// Whether a file name follows the temporary-name pattern of write() (never a ".ydk" name).
bool isTemporaryName(const QString &fileName);

// Removes the files of the temporary-name pattern in the folder (not below it) that no
// process is writing any more; returns how many it removed.
int removeLeftovers(const QString &folder);
// The same in a folder held: only through its descriptor, and only the file found writer-less.
int removeLeftovers(const Folder &folder);

// Test seam: called with the finished temporary file just before the rename. Returning false
// stops the write there as a killed process would (the temporary file stays; write() reports
// WriteFailed). An empty function restores the default.
void setBeforeRenameHook(std::function<bool(const QString &temporaryPath)> hook);
// Test seam: called with the temporary file once every check passed, right before it takes its
// name: what another process does in that moment. An empty function restores the default.
void setRenameMomentHook(std::function<void(const QString &temporaryPath)> hook);

} // namespace YDKAtomicFile
