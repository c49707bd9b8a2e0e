// An update put in place and killed at a chosen step, for the tests of its ending at the next
// start of the updater or the program: a folder with the files of the old version, a package
// of the new one (replacing two files, adding a folder and two files), the child that unpacks it
// and kills itself (unpack_helper), and an independent reading of the folder.
#pragma once

#include "PackageZip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <unistd.h>

namespace committest {

using Listing = QMap<QString, QByteArray>; // relative path -> contents ("<folder>" for a folder)

inline Listing oldVersion()
{
    return {{"old.txt", "old text"}, {"setup.exe", "old installer"}, {"keep.txt", "not in the package"}};
}

inline Listing newVersion()
{
    return {{"old.txt", "new text, longer"}, {"setup.exe", "new installer"}, {"keep.txt", "not in the package"},
        {"sub", "<folder>"}, {"sub/a.txt", "a"}, {"new.txt", "n"}};
}

// Moves of the package's commit: two for each file that replaces one, one for each new file.
constexpr int kRenames = 6;

inline std::vector<packagetest::Entry> newPackage()
{
    return {{"old.txt", "new text, longer", 0644}, {"sub/", {}, 0755}, {"sub/a.txt", "a", 0644},
        {"setup.exe", "new installer", 0755}, {"new.txt", "n", 0644}};
}

// Every file and folder below folder, hidden ones included, read through the file system.
inline Listing listing(const QString &folder)
{
    Listing found;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        found.insert(QDir(folder).relativeFilePath(path),
            it.fileInfo().isDir() ? QByteArray("<folder>")
                                  : (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>")));
    }
    return found;
}

inline bool writeListing(const QString &folder, const Listing &files)
{
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString path = folder + '/' + file.key();
        if (file.value() == "<folder>") {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.value()) != file.value().size())
            return false;
    }
    return true;
}

// The updater's folder of this user, where commits under way are registered.
inline QString registrations(const QString &documents)
{
    return documents + "/Hopvane-" + QString::number(::getuid()) + "/commits";
}

// Runs unpack_helper with the shared documents folder at documents; true when it ended as
// expected (killed by its own SIGKILL when a step is given that it reaches).
struct Helper
{
    QString program;
    QString documents;
    int exitCode = -1;
    bool killed = false;

    bool run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("YDK_COMMON_DOCUMENTS_DIR", documents);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(30000))
            return false;
        killed = process.exitStatus() == QProcess::CrashExit;
        exitCode = process.exitCode();
        return true;
    }
    // step: "staged", "journal-half", "journal", "rename", "renamed", "journal-removed"; empty: no
    // kill.
    bool unpack(const QString &zip, const QString &folder, const QString &step = QString(), int rename = 0)
    {
        QStringList arguments {"unpack", zip, folder};
        if (!step.isEmpty())
            arguments << step << QString::number(rename);
        return run(arguments);
    }
    bool recover(const QString &step = QString(), int count = 0)
    {
        return run(step.isEmpty() ? QStringList {"recover"} : QStringList {"recover", step, QString::number(count)});
    }
};

} // namespace committest

// Listings in a failed comparison: each file's name and the start of its bytes.
namespace QTest {
template<> inline char *toString(const committest::Listing &files)
{
    QByteArray text;
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        text += file.key().toUtf8() + "=" + file.value().left(24) + "; ";
    return qstrdup(text.constData());
}
} // namespace QTest
