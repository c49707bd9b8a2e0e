/*
 * Turns an error number into two matching lines, the cause and the remedy. Both cause() and
 * advice() ask YDKAtomicFile::causeOf() first and turn to the local table in otherOf() when it
 * answers Unknown; what neither recognises ends in a general sentence. known() looks at the first
 * step alone. No state is kept, so the caller must save the error number before another system
 * call changes it.
 */
#include "YDKWriteFailureText.h"

#include "YDKAtomicFile.h"

#include <QDir>

#include <cerrno>

namespace YDKWriteFailureText {

namespace {

// The causes a write can meet beyond the ones the user mends by room, rights or a held file,
// each told in the user's words: the system's own text is English.
enum class Other {
    // Also the result for 0 and -1, the numbers of a step without a system error.
    None,
    Gone,
    NotFolder,
    FileInTheWay,
    FolderInTheWay,
    PathTooLong,
    DiskError,
    TooManyFiles,
    NoMemory,
    OtherDisk,
    FolderFull,
    Network,
    Interrupted,
    Unsupported
};

// A number that causeOf() recognises is answered before this table is asked, so adding it here
// would change no text.
Other otherOf(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT: return Other::Gone;
    case ENOTDIR: return Other::NotFolder;
    case EEXIST: return Other::FileInTheWay;
    // The reverse of EEXIST as the texts read it: here a folder stands where the file should go,
    // there a file stands where the folder should.
    case EISDIR:
    case ENOTEMPTY: return Other::FolderInTheWay;
    case ENAMETOOLONG:
    case ELOOP: return Other::PathTooLong;
    case EIO: return Other::DiskError;
    case EMFILE:
    case ENFILE: return Other::TooManyFiles;
    case ENOMEM: return Other::NoMemory;
    case EXDEV: return Other::OtherDisk;
    case EMLINK: return Other::FolderFull;
    // Several names in this group, such as ECOMM and EREMOTEIO, come from Linux and not from
    // standard C++.
    case ESTALE:
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ENOLINK:
    case ECOMM:
    case EREMOTEIO: return Other::Network;
    case EINTR:
    // EWOULDBLOCK equals EAGAIN on Linux, so adding it as a label of its own would be a duplicate
    // case.
    case EAGAIN: return Other::Interrupted;
    case EINVAL:
    case EOPNOTSUPP:
    case ENOSYS: return Other::Unsupported;
    default: return Other::None;
    }
}

} // namespace

QString cause(const QString &folder, int errorNumber)
{
    // For display alone: "/x//y/" is shown as "/x/y", and the disk is not touched.
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
    switch (YDKAtomicFile::causeOf(errorNumber)) {
    case YDKAtomicFile::Cause::NoSpace: return QStringLiteral("空间不足：文件夹 %1 所在的磁盘已满").arg(shown);
    case YDKAtomicFile::Cause::NotWritable: return QStringLiteral("不能写入：文件夹 %1 只读或没有写入权限").arg(shown);
    case YDKAtomicFile::Cause::Held:
        return QStringLiteral("文件被占用：文件夹 %1 中的文件正被系统或其他程序占用").arg(shown);
    // Leaves the switch for the finer table below. With no default label, a compiler that warns
    // about unhandled enum values points out a Cause added later.
    case YDKAtomicFile::Cause::Unknown: break;
    }
    switch (otherOf(errorNumber)) {
    case Other::Gone: return QStringLiteral("文件夹不存在：文件夹 %1 不存在，或已被移走、删除").arg(shown);
    case Other::NotFolder: return QStringLiteral("不是文件夹：%1 或它的上级已被一个文件占用，不再是文件夹").arg(shown);
    case Other::FileInTheWay: return QStringLiteral("已有同名文件：%1 处已有一个同名的文件，无法建立文件夹").arg(shown);
    case Other::FolderInTheWay:
        return QStringLiteral("已有同名文件夹：文件夹 %1 中已有一个与要写入的文件同名的文件夹").arg(shown);
    case Other::PathTooLong: return QStringLiteral("路径无法使用：文件夹 %1 的路径过长或链接过多").arg(shown);
    case Other::DiskError: return QStringLiteral("磁盘读写出错：文件夹 %1 所在的磁盘读写出错").arg(shown);
    case Other::TooManyFiles:
        return QStringLiteral("打开的文件过多：系统暂时不能再打开文件，未能写入文件夹 %1").arg(shown);
    case Other::NoMemory: return QStringLiteral("内存不足：写入文件夹 %1 时内存不足").arg(shown);
    case Other::OtherDisk: return QStringLiteral("不在同一磁盘：文件夹 %1 的文件不能移到另一个磁盘").arg(shown);
    case Other::FolderFull: return QStringLiteral("文件夹已满：文件夹 %1 中不能再建立新的文件").arg(shown);
    case Other::Network: return QStringLiteral("网络中断：文件夹 %1 所在的网络磁盘无法访问").arg(shown);
    case Other::Interrupted: return QStringLiteral("写入被中断：写入文件夹 %1 时被系统中断").arg(shown);
    case Other::Unsupported: return QStringLiteral("不支持的写入：文件夹 %1 所在的磁盘不支持这样写入").arg(shown);
    case Other::None: break;
    }
    // The system's own text is English: the number lets a technician look it up.
    if (errorNumber > 0)
        return QStringLiteral("无法写入文件夹 %1（系统错误 %2）").arg(shown).arg(errorNumber);
    // Zero and negative values are no system errors, so no number is shown for them.
    return QStringLiteral("无法写入文件夹 %1").arg(shown);
}

// The caller's words go in before the full stop: for a held file, again as "重新保存" gives
// "请关闭占用该文件的程序后重新保存。".
QString advice(int errorNumber, const QString &again)
{
    switch (YDKAtomicFile::causeOf(errorNumber)) {
    case YDKAtomicFile::Cause::NoSpace: return QStringLiteral("请清理该磁盘的空间后%1。").arg(again);
    case YDKAtomicFile::Cause::NotWritable: return QStringLiteral("请取得该文件夹的写入权限后%1。").arg(again);
    case YDKAtomicFile::Cause::Held: return QStringLiteral("请关闭占用该文件的程序后%1。").arg(again);
    case YDKAtomicFile::Cause::Unknown: break;
    }
    switch (otherOf(errorNumber)) {
    case Other::Gone:
    case Other::NotFolder:
    case Other::FileInTheWay:
    // All of these concern what stands at the path, so one check by the user covers them.
    case Other::FolderInTheWay: return QStringLiteral("请确认该文件夹在原处且是一个文件夹后%1。").arg(again);
    case Other::PathTooLong: return QStringLiteral("请换一个路径较短的文件夹后%1。").arg(again);
    case Other::TooManyFiles:
    case Other::NoMemory: return QStringLiteral("请关闭一些程序后%1。").arg(again);
    case Other::Network: return QStringLiteral("请检查网络连接后%1。").arg(again);
    // These have a cause text of their own but no special remedy, so they share the general advice
    // with None.
    case Other::DiskError:
    case Other::OtherDisk:
    case Other::FolderFull:
    case Other::Interrupted:
    case Other::Unsupported:
    case Other::None: break;
    }
    return QStringLiteral("请检查该文件夹后%1。").arg(again);
}

// False also for causes that otherOf() has words for: a number that causeOf() calls Unknown and
// cause() reports as a network failure is not known here.
bool known(int errorNumber)
{
    return YDKAtomicFile::causeOf(errorNumber) != YDKAtomicFile::Cause::Unknown;
}

} // namespace YDKWriteFailureText
