// An ordinary user whose run folder lies below a folder root made in the shared temporary folder
// (as a checkout an administrator laid out in /tmp): 打印, 套打, 导出 PDF and 导出 Excel write
// their files there, under umask 022 and under umask 002 with the user's private group (as
// user-private-group systems make folders), and 导出 PDF and 导出 Excel write into the shared
// temporary folder itself. The user is an account of the test's own: this program runs again as
// it, with an account folder of the test's own bound over the system's in a mount namespace of
// its own.
#include "../PrintFixture.h"

#include "AccountFolder.h"

#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "YDKMessageBox.h"
#include "YDKNestPrintDlg.h"
#include "YDKPrintDlg.h"
#include "YDKPrintExport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <cstring>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace printfixture;

namespace {

constexpr uid_t kUser = 4242;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArray head(const QString &path, int size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

const QByteArray kWorkbookSignature = QByteArray::fromHex("d0cf11e0a1b11ae1");

} // namespace

// The roads, run as the user: the run folder and the shared folder come in the environment.
class AsUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roadsWriteTheirFiles();
};

void AsUser::initTestCase()
{
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    CellControl::setPrintPdfFolder(QString());
}

void AsUser::roadsWriteTheirFiles()
{
    const QString run = qEnvironmentVariable("YDK_TEST_RUN_FOLDER");
    const QString shared = qEnvironmentVariable("YDK_TEST_SHARED_FOLDER");
    const QString pdfFolder = qEnvironmentVariable("YDK_PRINT_PDF_DIR");
    QVERIFY(!run.isEmpty() && !shared.isEmpty() && pdfFolder.startsWith(run));
    // The export folder, made as the user makes one (its umask).
    const QString exports = run + QStringLiteral("/导出");
    QVERIFY(QDir().mkpath(exports));

    CellWorkbook book;
    addSheet(book, 0, 6, 4, 300, 60, QStringLiteral("记录"));
    Table table(book);
    QVERIFY(table.written());

    {
        YDKMessageBoxScript boxes;
        YDKPrintDlg dialog(table.path(), table.cacheFolder(), table.source(), nullptr);
        dialog.doPrint();
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("未连接打印机，已打印为PDF文件")),
            qPrintable(boxes.texts().first()));
    }
    {
        YDKMessageBoxScript boxes;
        YDKNestPrintDlg nest(nullptr, table.source(), table.path());
        nest.mouseLeftClick(1, 1);
        nest.okClick();
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("未连接打印机，已打印为PDF文件")),
            qPrintable(boxes.texts().first()));
    }
    const QStringList printed = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QCOMPARE(printed.size(), 2);
    for (const QString &name : printed)
        QCOMPARE(head(QDir(pdfFolder).filePath(name), 5), QByteArray("%PDF-"));

    // Into the user's export folder and into the shared temporary folder itself.
    const QString own = QString::number(::getpid());
    for (const QString &folder : {exports, shared}) {
        for (const auto format : {YDKPrintExport::Format::Pdf, YDKPrintExport::Format::Workbook}) {
            const bool pdf = format == YDKPrintExport::Format::Pdf;
            const QString target = QDir(folder).filePath(
                QStringLiteral("导出-%1%2").arg(own, pdf ? QStringLiteral(".pdf") : QStringLiteral(".xls")));
            QString reason;
            const int written = YDKPrintExport::exportTable(table.source(), table.path(), target, format, &reason);
            QVERIFY2(written == 1, qPrintable(target + QLatin1Char(' ') + reason));
            QCOMPARE(head(target, 8).left(pdf ? 5 : 8), pdf ? QByteArray("%PDF-") : kWorkbookSignature);
            if (folder == shared)
                QVERIFY(QFile::remove(target));
        }
    }
}

class tst_PrintAsUser : public QObject
{
    Q_OBJECT

private slots:
    void runFolderBelowRootsFolderInTheSharedTemporaryFolder_data();
    void runFolderBelowRootsFolderInTheSharedTemporaryFolder();
};

void tst_PrintAsUser::runFolderBelowRootsFolderInTheSharedTemporaryFolder_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 002, the user's private group") << 002;
}

void tst_PrintAsUser::runFolderBelowRootsFolderInTheSharedTemporaryFolder()
{
    QFETCH(int, mask);
    if (::geteuid() != 0)
        QSKIP("running as another account needs root");
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--can-bind")}) != 0)
        QSKIP("an account database of the test's own needs mount rights");
    // The folder root made in the shared temporary folder, closed to others' writes.
    QTemporaryDir made(QStringLiteral("/tmp/ydk-printasuser-XXXXXX"));
    QVERIFY(made.isValid());
    QVERIFY(::chmod(encoded(made.path()).constData(), 0755) == 0);
    // The user's checkout in it, open to the user's group under umask 002.
    const QString run = made.filePath(QStringLiteral("checkout"));
    QVERIFY(QDir().mkpath(run));
    QVERIFY(::chown(encoded(run).constData(), kUser, kUser) == 0);
    QVERIFY(::chmod(encoded(run).constData(), mask == 002 ? 0775 : 0755) == 0);
    const accountfolder::AccountFolder accounts(made.filePath(QStringLiteral("etc")));
    QVERIFY(accounts.make(
        QByteArray("root:x:0:0:root:/root:/bin/sh\nydkrun:x:4242:4242::") + encoded(run) + QByteArray(":/bin/sh\n"),
        QByteArray("root:x:0:\nydkrun:x:4242:\n")));

    QProcess user;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString data = run + QStringLiteral("/run-data");
    environment.insert(QStringLiteral("HOME"), data + QStringLiteral("/home"));
    environment.insert(QStringLiteral("TMPDIR"), data + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), data + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("YDK_COMMON_DOCUMENTS_DIR"), data + QStringLiteral("/documents"));
    environment.insert(QStringLiteral("YDK_PRINT_PDF_DIR"), data + QStringLiteral("/pdf"));
    environment.insert(QStringLiteral("YDK_TEST_RUN_FOLDER"), data);
    environment.insert(QStringLiteral("YDK_TEST_SHARED_FOLDER"), QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    user.setProcessEnvironment(environment);
    user.setProcessChannelMode(QProcess::ForwardedChannels);
    user.setWorkingDirectory(run);
    user.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--as-user"), QString::number(mask, 8), QFile::decodeName(accounts.path())});
    QVERIFY(user.waitForFinished(600000));
    QCOMPARE(user.exitStatus(), QProcess::NormalExit);
    QCOMPARE(user.exitCode(), 0);
    // What the user wrote is there, the user's own.
    const QStringList printed = QDir(data + QStringLiteral("/pdf")).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QCOMPARE(printed.size(), 2);
    QCOMPARE(QDir(run + QStringLiteral("/run-data/导出")).entryList(QDir::Files).size(), 2);
    struct stat info;
    QVERIFY(::stat(encoded(data + QStringLiteral("/pdf/") + printed.first()).constData(), &info) == 0);
    QCOMPARE(info.st_uid, kUser);
}

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--can-bind") == 0)
        return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                && ::mount("/etc", "/etc", nullptr, MS_BIND | MS_REC, nullptr) == 0
            ? 0
            : 1;
    if (argc >= 4 && std::strcmp(argv[1], "--as-user") == 0) {
        // The test's account folder over the system's, then the test's account.
        if (!accountfolder::AccountFolder(QFile::decodeName(argv[3])).bind() || ::setgroups(0, nullptr) != 0
            || ::setgid(kUser) != 0 || ::setuid(kUser) != 0)
            return 3;
        ::umask(mode_t(std::strtol(argv[2], nullptr, 8)));
        // The user's own folders of the run, made as the user makes them.
        const QByteArray data = qgetenv("YDK_TEST_RUN_FOLDER");
        for (const char *folder : {"/home", "/tmp", "/runtime", "/documents"}) {
            if (!QDir().mkpath(QFile::decodeName(data + folder)))
                return 2;
        }
        ::chmod(QByteArray(data + "/runtime").constData(), 0700);
        int userArgc = 1;
        QApplication app(userArgc, argv);
        AsUser test;
        return QTest::qExec(&test, QStringList {QString::fromLocal8Bit(argv[0])});
    }
    QApplication app(argc, argv);
    tst_PrintAsUser test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_printasuser.moc"
