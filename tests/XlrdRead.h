// What python3-xlrd, a reader of the workbooks we write that is not our own, prints for a script
// that gets the file as sys.argv[1] (and more arguments after it). Whether it is installed is
// judged by a look of its own, never by a run on our file, so a file it cannot read fails:
//     if (!xlrdread::installed(python))
//         QSKIP("python3-xlrd is not installed");
//     const xlrdread::Run read = xlrdread::run(python, script, path);
//     QVERIFY2(read.ok, read.error.constData());
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace xlrdread {

struct Run
{
    bool ok = false; // finished, and with exit code 0
    QString output; // trimmed
    QByteArray error;
};

// Whether python (a path) is there and imports xlrd; looked at once per program.
inline bool installed(const QString &python)
{
    static QHash<QString, bool> known;
    if (!known.contains(python))
        known.insert(python,
            QFileInfo::exists(python)
                && QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import xlrd")}) == 0);
    return known.value(python);
}

inline Run run(const QString &python, const QString &script, const QString &path, const QStringList &more = {})
{
    Run out;
    QProcess xlrd;
    xlrd.start(python, QStringList {QStringLiteral("-c"), script, path} + more);
    const bool finished = xlrd.waitForFinished(60000);
    out.error = xlrd.readAllStandardError();
    if (!finished)
        out.error += "\npython3 did not finish";
    out.ok = finished && xlrd.exitStatus() == QProcess::NormalExit && xlrd.exitCode() == 0;
    out.output = QString::fromUtf8(xlrd.readAllStandardOutput()).trimmed();
    return out;
}

} // namespace xlrdread
