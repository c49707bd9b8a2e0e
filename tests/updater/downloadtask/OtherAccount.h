// The other account of the download-folder tests: a forked child that becomes "nobody" does what
// another user of the machine could do, and the victim's folder is read back byte for byte.
#pragma once

#include "ForkedChild.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace otheraccount {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Runs act in a forked child that has become "nobody" (group "nogroup"); true when it succeeded.
// Plain system calls only in act.
inline bool asNobody(const std::function<bool()> &act)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool done = ::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0 && act();
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return child > 0 && forkedchild::ended(child, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The template of a scratch folder (for QTemporaryDir) that the other account reaches through
// folders of root's that no one else may write, as the updater's folder rule asks: beside the
// test program where every folder above it is such a folder and lets others through (a shared
// sticky folder such as /tmp passes only for a folder of that account's own), else below "/".
inline QString reachableScratch(const QString &name, const QString &beside)
{
    bool reachable = true;
    for (QString folder = beside; reachable; folder = QFileInfo(folder).path()) {
        struct stat st;
        reachable = ::stat(encoded(folder).constData(), &st) == 0 && st.st_uid == 0 && (st.st_mode & S_IXOTH)
            && !(st.st_mode & (S_IWGRP | S_IWOTH));
        if (folder == QLatin1String("/"))
            break;
    }
    return (reachable ? beside : QString()) + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}

// Lets other accounts reach folder (of the user's own) and look into it and its parent.
inline bool openToOthers(const QString &folder)
{
    const QByteArray parent = encoded(QFileInfo(folder).path());
    return ::chmod(encoded(folder).constData(), 0755) == 0 && ::chmod(parent.constData(), 0755) == 0;
}

// A temporary folder every account shares, sticky as /tmp is, at scratch/tmp; scratch is opened
// to them. Empty when it cannot be made.
inline QString makeSharedTemporary(const QString &scratch)
{
    const QString shared = scratch + QStringLiteral("/tmp");
    if (::chmod(encoded(scratch).constData(), 0755) != 0 || !QDir().mkpath(shared)
        || ::chmod(encoded(shared).constData(), 01777) != 0)
        return QString();
    return shared;
}

// A folder the other account owns, open for reading to everybody.
inline bool makeOthersFolder(const QString &path, mode_t mode = 0755)
{
    return ::mkdir(encoded(path).constData(), mode) == 0 && ::chown(encoded(path).constData(), kNobody, kNoGroup) == 0
        && ::chmod(encoded(path).constData(), mode) == 0;
}

inline bool link(const QString &target, const QString &at)
{
    return ::symlink(encoded(target).constData(), encoded(at).constData()) == 0;
}

using Snapshot = QMap<QString, QByteArray>; // relative path -> contents, "<folder>" or "-> target"

// Every entry below folder, hidden ones included, links read as links, with owner and mode.
inline Snapshot snapshot(const QString &folder)
{
    Snapshot found;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info;
        if (::lstat(encoded(path).constData(), &info) != 0)
            continue;
        QByteArray value = QByteArray::number(info.st_uid) + ' ' + QByteArray::number(info.st_mode, 8) + ' ';
        if (S_ISLNK(info.st_mode)) {
            value += "-> " + encoded(it.fileInfo().symLinkTarget());
        } else if (S_ISDIR(info.st_mode)) {
            value += "<folder>";
        } else {
            QFile file(path);
            value += file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
        found.insert(QDir(folder).relativeFilePath(path), value);
    }
    return found;
}

// The victim's own files, which no download may change: a report, settings and an installer
// script of the same name as a package's file.
inline bool makeVictim(const QString &folder)
{
    if (!QDir().mkpath(folder + "/area"))
        return false;
    const QMap<QString, QByteArray> files {{"report.txt", "the victim's report\n"},
        {"settings.ini", "[victim]\nkey=value\n"}, {"config.ini", "victim config\n"}, {"setup.sh", "#!/bin/sh\n"},
        {"area/setup.exe", "the victim's own setup.exe"}, {"area/keep.txt", "keep"}};
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(folder + '/' + it.key());
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

} // namespace otheraccount
