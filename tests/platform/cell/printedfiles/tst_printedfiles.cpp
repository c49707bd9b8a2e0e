// The files the print's PDF route and the exports write for the user appear under their names
// only whole: a run of this test killed (SIGKILL) at a chosen moment of the writing leaves no
// partial file under a final name, and what a killed run left is cleared by the next print; a
// disk that refuses the writing (full, read-only) leaves nothing and says why.
#include "CellControl.h"
#include "CellWorkbook.h"
#include "KilledRun.h"
#include "PrintRoute.h"
#include "SmallFileSystem.h"
#include "YDKAtomicFile.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <optional>

namespace {

// Set in the run that is killed: the folder it writes into.
const char kKilledRun[] = "YDK_PRINTED_FILES_KILLED_RUN";

// Sheets of rows x 3 cells with text, enough to take a moment to print.
CellWorkbook book(int sheets, int rows)
{
    CellWorkbook b;
    b.sheets.resize(sheets);
    for (int s = 0; s < sheets; ++s) {
        CellSheet &sheet = b.sheets[s];
        sheet.resize(rows, 3);
        sheet.label = QStringLiteral("S%1").arg(s + 1);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= 3; ++c)
                sheet.cell(c, r).text = QStringLiteral("检验批 %1-%2-%3").arg(s + 1).arg(r).arg(c);
        }
    }
    return b;
}

QVariant call(CellControl &control, const char *signature, QVariantList args)
{
    return control.invoke(signature, args);
}

// Whether a reader takes the file as a whole PDF.
bool wholePdf(const QString &path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    return info.waitForFinished(10000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

} // namespace

class tst_PrintedFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedBeforeTheNameIsTaken_data();
    void killedBeforeTheNameIsTaken();
    void killedAnyMomentOfAPrintRun();
    void refusingDiskLeavesNothing_data();
    void refusingDiskLeavesNothing();
    void failedPaintCommitsNothing_data();
    void failedPaintCommitsNothing();

private:
    // Runs this test function's row again in a process of its own, writing into folder, and kills
    // it (SIGKILL) once kill says so from what it printed so far.
    void runKilled(const QString &testAndRow, const QString &folder, const std::function<bool(const QString &)> &kill);
    QTemporaryDir m_dir;
};

void tst_PrintedFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QFAIL("pdfinfo missing: run scripts/install-deps");
}

void tst_PrintedFiles::runKilled(
    const QString &testAndRow, const QString &folder, const std::function<bool(const QString &)> &kill)
{
    const KilledRun run = ::runKilled({testAndRow}, QLatin1String(kKilledRun), folder, kill, 60000);
    QVERIFY2(run.killed, qPrintable(run.output.right(2000)));
}

void tst_PrintedFiles::killedBeforeTheNameIsTaken_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("name"); // the file's final name
    QTest::addColumn<bool>("older"); // an older file of that name is there before
    QTest::newRow("the print's PDF route") << "print"
                                           << "print-0001-sheet-1.pdf" << false;
    QTest::newRow("PDF export") << "pdf"
                                << "导出.pdf" << false;
    QTest::newRow("PDF export over an older one") << "pdf"
                                                  << "导出.pdf" << true;
    QTest::newRow("workbook export over an older one") << "xls"
                                                       << "导出.xls" << true;
}

// Killed with the whole file written under its temporary name, just before it takes its own:
// the folder holds no file of that name (or the older one, untouched) and the temporary file of
// the one pattern, which the next print there clears.
void tst_PrintedFiles::killedBeforeTheNameIsTaken()
{
    QFETCH(QString, road);
    QFETCH(QString, name);
    QFETCH(bool, older);
    if (qEnvironmentVariableIsSet(kKilledRun)) {
        const QString folder = qEnvironmentVariable(kKilledRun);
        CellControl::setPrintPdfFolder(folder);
        // Waits, as a slow disk would, where the writing ends and the name is taken.
        YDKAtomicFile::setBeforeRenameHook([](const QString &temporary) {
            std::printf("paused %s\n", qUtf8Printable(QFileInfo(temporary).fileName()));
            std::fflush(stdout);
            QThread::sleep(60);
            return true;
        });
        CellControl control(nullptr);
        control.setWorkbook(book(1, 40));
        const QString target = QDir(folder).filePath(name);
        if (road == "print")
            call(control, "PrintSheet(int, int)", {0, 0});
        else if (road == "pdf")
            call(control, "ExportPdfFile(string,int,int,int)", {target, 0, 0, 3});
        else
            call(control, "ExportExcelFile(string,int)", {target, 1});
        QFAIL("not killed");
    }

    const QString folder = m_dir.filePath(QStringLiteral("killed-") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(name);
    const QByteArray olderBytes("an older export, kept whole");
    if (older) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(olderBytes);
    }
    QString paused;
    runKilled(QStringLiteral("killedBeforeTheNameIsTaken:") + QString::fromLatin1(QTest::currentDataTag()), folder,
        [&paused](const QString &printed) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("paused (\\S+)\n")).match(printed);
            paused = m.captured(1);
            return m.hasMatch();
        });
    if (QTest::currentTestFailed())
        return;

    // The folder as the file system shows it after the kill.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (older) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), olderBytes);
        QCOMPARE(left, (QStringList {paused, name}));
    } else {
        QCOMPARE(left, QStringList {paused});
    }
    QVERIFY(YDKAtomicFile::isTemporaryName(paused));

    // The next print into the folder clears what the killed run left and takes the first number.
    if (road == "print") {
        CellControl::setPrintPdfFolder(folder);
        CellControl control(nullptr);
        control.setWorkbook(book(1, 40));
        QCOMPARE(call(control, "PrintSheet(int, int)", {0, 0}).toInt(), 1);
        CellControl::setPrintPdfFolder(QString());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {name});
        QVERIFY(wholePdf(target));
    }
}

// A run printing sheet after sheet, killed a moment after its third file: every file of the
// folder under a print's name is a whole PDF, however far the writing of the next one was.
void tst_PrintedFiles::killedAnyMomentOfAPrintRun()
{
    if (qEnvironmentVariableIsSet(kKilledRun)) {
        CellControl::setPrintPdfFolder(qEnvironmentVariable(kKilledRun));
        CellControl control(nullptr);
        control.setWorkbook(book(1, 400));
        for (int k = 1; k <= 500; ++k) {
            call(control, "PrintSheet(int, int)", {0, 0});
            std::printf("printed %d\n", k);
            std::fflush(stdout);
        }
        QFAIL("not killed");
    }
    // Moments spread over the writing of the next file: a file takes some tens of milliseconds.
    for (int delay : {0, 7, 19, 31, 53}) {
        const QString folder = m_dir.filePath(QStringLiteral("run-%1").arg(delay));
        QVERIFY(QDir().mkpath(folder));
        QElapsedTimer sinceThird;
        runKilled(QStringLiteral("killedAnyMomentOfAPrintRun"), folder, [&](const QString &printed) {
            if (!sinceThird.isValid() && printed.contains(QLatin1String("printed 3\n")))
                sinceThird.start();
            return sinceThird.isValid() && sinceThird.elapsed() >= delay;
        });
        if (QTest::currentTestFailed())
            return;
        const QStringList files = QDir(folder).entryList({QStringLiteral("print-*.pdf")}, QDir::Files, QDir::Name);
        QVERIFY2(files.size() >= 3, qPrintable(files.join(QLatin1Char(' '))));
        for (const QString &file : files)
            QVERIFY2(wholePdf(QDir(folder).filePath(file)),
                qPrintable(QStringLiteral("%1 after %2 ms").arg(file).arg(delay)));
    }
}

void tst_PrintedFiles::refusingDiskLeavesNothing_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("disk"); // SmallFileSystem::Kind
    QTest::addColumn<bool>("older"); // an older file of the name is there before
    for (const auto &[kind, diskName] :
        {std::pair {SmallFileSystem::Full, "full"}, {SmallFileSystem::ReadOnly, "read-only"}}) {
        QTest::addRow("print, %s", diskName) << "print" << int(kind) << false;
        QTest::addRow("PDF export, %s", diskName) << "pdf" << int(kind) << false;
        QTest::addRow("PDF export over an older one, %s", diskName) << "pdf" << int(kind) << true;
        QTest::addRow("workbook export over an older one, %s", diskName) << "xls" << int(kind) << true;
    }
}

// A print or export into a folder whose disk is full to the last block, or read-only: the road
// reports the failure with the system's cause, no file (not even an empty one) takes the name,
// no temporary file stays, and an older file of the name keeps its bytes. Once there is room
// the same road writes a whole file.
void tst_PrintedFiles::refusingDiskLeavesNothing()
{
    QFETCH(QString, road);
    QFETCH(int, disk);
    QFETCH(bool, older);
    const QString name = road == "print" ? QStringLiteral("print-0001-sheet-1.pdf") : QStringLiteral("导出.") + road;
    const QByteArray olderBytes("an older export, kept whole");
    QMap<QString, QByteArray> before;
    if (older)
        before.insert(name, olderBytes);
    SmallFileSystem folder(SmallFileSystem::Kind(disk), before, true);
    if (!folder.isMounted())
        QSKIP("a small file system needs mount rights");
    CellControl::setPrintPdfFolder(folder.path());
    auto restore = qScopeGuard([] { CellControl::setPrintPdfFolder(QString()); });
    CellControl control(nullptr);
    control.setWorkbook(book(2, 200));
    const QString target = folder.path(name);
    const auto write = [&] {
        platform::takePrintedPdfs();
        YDKAtomicFile::clearLastFailure();
        if (road == "print")
            return call(control, "PrintSheet(int, int)", {0, 0}).toInt();
        if (road == "pdf")
            return call(control, "ExportPdfFile(string,int,int,int)", {target, 0, 0, 3}).toInt();
        return call(control, "ExportExcelFile(string,int)", {target, 1}).toInt();
    };

    QCOMPARE(write(), 0);
    const YDKAtomicFile::Cause cause
        = disk == SmallFileSystem::Full ? YDKAtomicFile::Cause::NoSpace : YDKAtomicFile::Cause::NotWritable;
    if (road == "print") {
        const platform::PrintedPdfs printed = platform::takePrintedPdfs();
        QCOMPARE(printed.files, QStringList());
        QCOMPARE(printed.failed.size(), 1);
        QCOMPARE(QFileInfo(printed.failed[0].path).absolutePath(), folder.path());
        QCOMPARE(YDKAtomicFile::causeOf(printed.failed[0].errorNumber), cause);
    } else {
        QCOMPARE(YDKAtomicFile::lastFailure().path, target);
        QCOMPARE(YDKAtomicFile::causeOf(YDKAtomicFile::lastFailure().errorNumber), cause);
    }
    QCOMPARE(folder.contents(), before);

    if (disk != SmallFileSystem::Full)
        return;
    QVERIFY(folder.makeRoom());
    QCOMPARE(write(), 1);
    QCOMPARE(folder.names(), QStringList {name});
    if (road == "xls") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(4) == QByteArray::fromHex("d0cf11e0")); // a whole compound document
    } else {
        QVERIFY(wholePdf(target));
    }
}

void tst_PrintedFiles::failedPaintCommitsNothing_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("older"); // an older file of the name is there before
    QTest::addColumn<bool>("commitFails"); // the paint is whole; a folder took the file's name
    QTest::newRow("the print's PDF route") << "print"
                                           << "print-0002-sheet-1.pdf" << false << false;
    QTest::newRow("the print's PDF route, in a run") << "run"
                                                     << "print-0002-sheet-1.pdf" << false << false;
    QTest::newRow("PDF export") << "pdf"
                                << "导出.pdf" << false << false;
    QTest::newRow("PDF export over an older one") << "pdf"
                                                  << "导出.pdf" << true << false;
    QTest::newRow("the print's PDF route, its commit failing") << "print"
                                                               << "print-0002-sheet-1.pdf" << false << true;
    QTest::newRow("the print's PDF route, in a run, its commit failing") << "run"
                                                                         << "print-0002-sheet-1.pdf" << false << true;
    QTest::newRow("PDF export, its commit failing") << "pdf"
                                                    << "导出.pdf" << false << true;
}

// A paint that fails, or a whole paint whose file cannot take its name, puts nothing under a
// name: the road reports the failure, no file and no temporary one appears, and the files
// already there keep their bytes. Only a whole paint takes a name. The folder is looked at once
// the road has answered, run after run, while every job's function outlives the job as a pool
// that deletes it late keeps it: what a failed job leaves behind is its own to remove, and the
// next print takes the number it did not use.
void tst_PrintedFiles::failedPaintCommitsNothing()
{
    QFETCH(QString, road);
    QFETCH(QString, name);
    QFETCH(bool, older);
    QFETCH(bool, commitFails);
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(name);
    QMap<QString, QByteArray> before {{QStringLiteral("print-0001-sheet-1.pdf"), "an earlier print"}};
    if (older)
        before.insert(name, "an older export, kept whole");
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QFile file(QDir(dir.path()).filePath(it.key()));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(it.value()) == it.value().size());
    }
    const auto contents = [&dir] {
        QMap<QString, QByteArray> now;
        for (const QString &file : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            QFile f(QDir(dir.path()).filePath(file));
            now.insert(file, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable"));
        }
        return now;
    };
    CellControl::setPrintPdfFolder(dir.path());
    auto restore = qScopeGuard([] { CellControl::setPrintPdfFolder(QString()); });
    CellControl control(nullptr);
    control.setWorkbook(book(1, 20));
    platform::KeptPdfJobs lingering;
    const auto write = [&] {
        platform::takePrintedPdfs();
        if (road == "print")
            return call(control, "PrintSheet(int, int)", {0, 0}).toInt();
        if (road == "run") {
            platform::PdfJobsInBackground sideBySide;
            return call(control, "PrintSheet(int, int)", {0, 0}).toInt();
        }
        return call(control, "ExportPdfFile(string,int,int,int)", {target, 0, 0, 3}).toInt();
    };

    // A folder made under the file's name once its bytes are whole: the rename fails.
    const auto takeTheName = [target](const QString &) {
        QDir().mkdir(target);
        return true;
    };
    auto noHook = qScopeGuard([] { YDKAtomicFile::setBeforeRenameHook({}); });
    for (int run = 1; run <= 10; ++run) {
        {
            std::optional<platform::FailingPdfPaint> failing;
            if (commitFails)
                YDKAtomicFile::setBeforeRenameHook(takeTheName);
            else
                failing.emplace();
            const int written = write();
            YDKAtomicFile::setBeforeRenameHook({});
            QCOMPARE(failing ? failing->failed() : 0, commitFails ? 0 : 1);
            QCOMPARE(QFileInfo(target).isDir(), commitFails);
            // A job of a run reports when the run ends; the file is all the same not there.
            QCOMPARE(written, road == "run" ? 1 : 0);
        }
        if (road != "pdf") {
            const platform::PrintedPdfs printed = platform::takePrintedPdfs();
            QCOMPARE(printed.files, QStringList());
            QCOMPARE(printed.failed.size(), 1);
            QCOMPARE(printed.failed[0].path, target);
        }
        QCOMPARE(contents().keys(), before.keys());
        QCOMPARE(contents(), before);
        if (commitFails)
            QVERIFY(QDir().rmdir(target));
    }
    if (road != "pdf")
        QCOMPARE(lingering.kept(), 10);

    QCOMPARE(write(), 1);
    QVERIFY(wholePdf(target));
}

QTEST_MAIN(tst_PrintedFiles)
#include "tst_printedfiles.moc"
