#include "YDKWriteFailureText.h"

#include "YDKAtomicFile.h"

#include <QDir>

#include <cstring>

namespace YDKWriteFailureText {

QString cause(const QString &folder, int errorNumber)
{
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
    switch (YDKAtomicFile::causeOf(errorNumber)) {
    case YDKAtomicFile::Cause::NoSpace: return QStringLiteral("空间不足：文件夹 %1 所在的磁盘已满").arg(shown);
    case YDKAtomicFile::Cause::NotWritable: return QStringLiteral("不能写入：文件夹 %1 只读或没有写入权限").arg(shown);
    case YDKAtomicFile::Cause::Held:
        return QStringLiteral("文件被占用：文件夹 %1 中的文件正被系统或其他程序占用").arg(shown);
    case YDKAtomicFile::Cause::Unknown: break;
    }
    if (errorNumber > 0)
        return QStringLiteral("无法写入文件夹 %1（%2）").arg(shown, QString::fromLocal8Bit(std::strerror(errorNumber)));
    return QStringLiteral("无法写入文件夹 %1").arg(shown);
}

QString advice(int errorNumber, const QString &again)
{
    switch (YDKAtomicFile::causeOf(errorNumber)) {
    case YDKAtomicFile::Cause::NoSpace: return QStringLiteral("请清理该磁盘的空间后%1。").arg(again);
    case YDKAtomicFile::Cause::NotWritable: return QStringLiteral("请取得该文件夹的写入权限后%1。").arg(again);
    case YDKAtomicFile::Cause::Held: return QStringLiteral("请关闭占用该文件的程序后%1。").arg(again);
    case YDKAtomicFile::Cause::Unknown: break;
    }
    return QStringLiteral("请检查该文件夹后%1。").arg(again);
}

bool known(int errorNumber)
{
    return YDKAtomicFile::causeOf(errorNumber) != YDKAtomicFile::Cause::Unknown;
}

} // namespace YDKWriteFailureText
