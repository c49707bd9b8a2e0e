// What a process has as standard input, output and error, seen from outside, and the start of a
// program with all three closed, as some launchers and services start programs. The helper
// streams_helper (tests/platform/win) reports its own into "<its path>.streams" as it starts.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace standardstreams {

// Starts program with the standard descriptors named in closed ("0,2"; all three unless given)
// closed: the shell closes them, then becomes the program (processId() is the program's once it
// runs, see runs()). The others are the process's channels.
inline void startClosed(
    QProcess &process, const QString &program, const QStringList &arguments, const QByteArray &closed = "0,1,2")
{
    QString redirections;
    for (const QByteArray &fd : closed.split(','))
        redirections += QString::fromLatin1(fd + (fd == "0" ? "<&- " : ">&- "));
    process.start(QStringLiteral("/bin/sh"),
        QStringList {
            QStringLiteral("-c"), QStringLiteral("exec ") + redirections + QStringLiteral("\"$0\" \"$@\""), program}
            + arguments);
}

inline QByteArray linkTarget(const QByteArray &link)
{
    char target[4096];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 ? QByteArray(target, int(length)) : QByteArray();
}

// Whether the process pid runs program by now (and no longer the shell that starts it).
inline bool runs(qint64 pid, const QString &program)
{
    return pid > 0
        && linkTarget("/proc/" + QByteArray::number(pid) + "/exe")
        == QFile::encodeName(QFileInfo(program).canonicalFilePath());
}

// What 0, 1 and 2 of the process lead to ("/dev/null", "pipe:[…]", a file's path); "closed"
// for one that is closed.
inline QList<QByteArray> of(qint64 pid)
{
    QList<QByteArray> targets;
    for (int fd = 0; fd <= 2; ++fd) {
        const QByteArray target = linkTarget("/proc/" + QByteArray::number(pid) + "/fd/" + QByteArray::number(fd));
        targets << (target.isEmpty() ? QByteArray("closed") : target);
    }
    return targets;
}

// How many of the process's descriptors are sockets.
inline int sockets(qint64 pid)
{
    const QString folder = QStringLiteral("/proc/%1/fd/").arg(pid);
    int count = 0;
    for (const QString &fd : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (linkTarget(QFile::encodeName(folder + fd)).startsWith("socket:"))
            ++count;
    }
    return count;
}

// The lines of streams_helper's report as it started as program: its 0, 1 and 2, then "fds"
// and its open descriptors; empty until it has written it.
inline QList<QByteArray> reportLines(const QString &program)
{
    QFile file(program + QStringLiteral(".streams"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines << line.mid(line.indexOf(' ') + 1);
    }
    return lines;
}

// What streams_helper, started as program, had as 0, 1 and 2; empty until it has reported.
inline QList<QByteArray> reported(const QString &program)
{
    return reportLines(program).mid(0, 3);
}

// The descriptors streams_helper, started as program, had open ("0 1 2").
inline QByteArray reportedDescriptors(const QString &program)
{
    return reportLines(program).value(3);
}

// Whether what 0, 1 and 2 lead to (of()) is /dev/null at each descriptor of closed ("0,2") and
// a pipe (the channels of the process that started it) at the others.
inline bool nullWhereClosed(const QList<QByteArray> &targets, const QByteArray &closed)
{
    if (targets.size() != 3)
        return false;
    for (int fd = 0; fd <= 2; ++fd) {
        const bool wasClosed = closed.split(',').contains(QByteArray::number(fd));
        if (wasClosed ? targets.at(fd) != "/dev/null" : !targets.at(fd).startsWith("pipe:"))
            return false;
    }
    return true;
}

inline const QList<QByteArray> &allNull()
{
    static const QList<QByteArray> null {"/dev/null", "/dev/null", "/dev/null"};
    return null;
}

} // namespace standardstreams
