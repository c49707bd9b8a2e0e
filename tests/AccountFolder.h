// An account database of a test's own for a child process: the test's account and group files
// in a folder that is bound over /etc in a mount namespace of the child's own. The folder is
// bound, not the two files: a file bound alone drops out of the child's view the moment the
// system replaces it by a rename (as useradd does, or a test beside this one that makes an
// account), and the child would read the system's accounts again. Every other entry of /etc is a
// link into the system's /etc, which stays bound at /etc/.system, so a program run in the child
// finds its fonts, libraries and settings.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sched.h>
#include <sys/mount.h>

namespace accountfolder {

class AccountFolder
{
public:
    // folder: where to make the account folder (it must not exist yet); over: the folder it
    // stands for, /etc but in a test of this folder itself.
    explicit AccountFolder(const QString &folder, const QString &over = QStringLiteral("/etc"))
        : m_folder(QFile::encodeName(folder))
        , m_aside(QFile::encodeName(folder + QStringLiteral("/.system")))
        , m_over(QFile::encodeName(over))
    {
    }

    // Made before the child is forked or started: the two files, then a link for each other
    // entry of the folder it stands for.
    bool make(const QByteArray &passwd, const QByteArray &group) const
    {
        const QString folder = QFile::decodeName(m_folder);
        const QString over = QFile::decodeName(m_over);
        if (!QDir().mkdir(folder) || !QDir().mkdir(folder + QStringLiteral("/.system")))
            return false;
        for (const auto &file :
            {qMakePair(QStringLiteral("passwd"), passwd), qMakePair(QStringLiteral("group"), group)}) {
            QFile out(folder + QLatin1Char('/') + file.first);
            if (!out.open(QIODevice::WriteOnly) || out.write(file.second) != file.second.size()
                || !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
                return false;
        }
        const QStringList entries
            = QDir(over).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString &name : entries) {
            if (name == QLatin1String("passwd") || name == QLatin1String("group") || name == QLatin1String(".system"))
                continue;
            // A link of the system's own is followed from where it stands, since a relative
            // one would lead elsewhere from the account folder.
            const QFileInfo entry(over + QLatin1Char('/') + name);
            const QString target
                = entry.isSymLink() ? entry.symLinkTarget() : over + QStringLiteral("/.system/") + name;
            if (!QFile::link(target, folder + QLatin1Char('/') + name))
                return false;
        }
        return true;
    }

    // In the child, before it becomes the test's account: system calls only, as after a fork.
    bool bind() const
    {
        return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount(m_over.constData(), m_aside.constData(), nullptr, MS_BIND | MS_REC, nullptr) == 0
            && ::mount(m_folder.constData(), m_over.constData(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
    }

    QByteArray path() const { return m_folder; }

private:
    QByteArray m_folder;
    QByteArray m_aside;
    QByteArray m_over;
};

} // namespace accountfolder
