/*
 * Both overloads end in a single commit of a writer whose outcome is folded into three results;
 * the byte overload only fills such a writer first. The rename step is state shared by the whole
 * process and read at each commit, so a function set by a test stays in force until it is
 * replaced.
 */
#include "YDKFileReplacer.h"

#include "YDKAtomicFile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

YDKFileReplacer::RenameFunction &renameFunction()
{
    static YDKFileReplacer::RenameFunction function;
    return function;
}

} // namespace

void YDKFileReplacer::setRenameFunction(RenameFunction rename)
{
    renameFunction() = std::move(rename);
}

YDKFileReplacer::Result YDKFileReplacer::replace(const QString &path, const QByteArray &bytes)
{
    YDKAtomicFile::Writer writer(path);
    writer.append(bytes.constData(), bytes.size());
    return replace(path, writer);
}

YDKFileReplacer::Result YDKFileReplacer::replace(const QString &path, YDKAtomicFile::Writer &writer)
{
    const QFileInfo target(path);
    const bool oldFile = target.exists() && !target.isDir();
    // Tested before the commit because a rename needs write access to the folder, not to the file,
    // and could replace a read-only target.
    if (oldFile && !(target.permissions() & QFileDevice::WriteOwner))
        return OldFileKept;
    switch (writer.commit(YDKAtomicFile::kNewFilePermissions, renameFunction())) {
    case YDKAtomicFile::Result::Written: return Replaced;
    case YDKAtomicFile::Result::RenameFailed: return oldFile ? OldFileKept : WriteFailed;
    case YDKAtomicFile::Result::WriteFailed: break;
    }
    return WriteFailed;
}
