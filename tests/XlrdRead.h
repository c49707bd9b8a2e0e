// What python3-xlrd, a reader of the workbooks we write that is not our own, prints for a script
// that gets the file as sys.argv[1] (and more arguments after it):
//     const xlrdread::Run read = xlrdread::run(python, script, path);
//     if (read.noXlrd)
//         QSKIP("python3-xlrd is not installed");
//     QVERIFY2(read.ok, read.error.constData());
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace xlrdread {

struct Run
{
    bool ok = false; // finished, and with exit code 0
    bool noXlrd = false; // python3 has no xlrd module
    QString output; // trimmed
    QByteArray error;
};

inline Run run(const QString &python, const QString &script, const QString &path, const QStringList &more = {})
{
    Run out;
    QProcess xlrd;
    xlrd.start(python, QStringList {QStringLiteral("-c"), script, path} + more);
    const bool finished = xlrd.waitForFinished(60000);
    out.error = xlrd.readAllStandardError();
    if (!finished)
        out.error += "\npython3 did not finish";
    out.noXlrd = out.error.contains("No module named");
    out.ok = finished && xlrd.exitStatus() == QProcess::NormalExit && xlrd.exitCode() == 0;
    out.output = QString::fromUtf8(xlrd.readAllStandardOutput()).trimmed();
    return out;
}

} // namespace xlrdread
