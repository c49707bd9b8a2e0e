// Another account swaps the PDF folder for a link to a private folder of the user's, and back, at
// random moments while the user prints or exports (打印, 导出 PDF, 套打, 导出 Excel), where the
// folder stands in a folder every account can write (no sticky bit): nothing is made, removed or
// replaced in the private folder, and each is told that the folder is refused and why.
#include "../../../updater/downloadtask/OtherAccount.h"
#include "../PrintFixture.h"

#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "YDKMessageBox.h"
#include "YDKNestPrintDlg.h"
#include "YDKPrintDlg.h"
#include "YDKPrintExport.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace printfixture;
using namespace otheraccount;

namespace {

enum class Road { PrintDialog, ExportPdf, NestPrint, ExportWorkbook };

// Starts the other account's loop, as "nobody": the folder at path is moved aside and a link to
// target put at its name, then whatever stands there is moved away and the folder put back, each
// step a program of its own, so the moments fall where the system's scheduling puts them.
bool startSwapping(QProcess &swapper, const QString &path, const QString &target)
{
    swapper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    swapper.start(QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNoGroup),
            QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("while :; do mv -T -- \"$1\" \"$1.aside\"; ln -s -- \"$2\" \"$1\"; "
                           "mv -T -- \"$1\" \"$1.away\"; mv -T -- \"$1.aside\" \"$1\"; done 2>/dev/null"),
            QStringLiteral("sh"), path, target});
    return swapper.waitForStarted(10000);
}

} // namespace

class tst_PdfFolderSwap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void swappedForALink_data();
    void swappedForALink();
};

void tst_PdfFolderSwap::initTestCase()
{
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    // The route the user has: the folder the environment names.
    CellControl::setPrintPdfFolder(QString());
}

void tst_PdfFolderSwap::swappedForALink_data()
{
    QTest::addColumn<int>("road");
    QTest::newRow("打印") << int(Road::PrintDialog);
    QTest::newRow("导出 PDF") << int(Road::ExportPdf);
    QTest::newRow("套打") << int(Road::NestPrint);
    QTest::newRow("导出 Excel") << int(Road::ExportWorkbook);
}

void tst_PdfFolderSwap::swappedForALink()
{
    QFETCH(int, road);
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("running as another account needs root and setpriv");
    // Reached through folders no other account can change: the shared one is the first refused.
    QTemporaryDir base(reachableScratch(QStringLiteral("pdffolderswap"), QDir::tempPath()));
    QVERIFY(base.isValid());
    QVERIFY(openToOthers(base.path()));
    // The user's private folder, holding a print of its own, a file named as a writer's temporary
    // and an export of its own, each at a name a print there would take.
    const QString victim = base.filePath(QStringLiteral("private"));
    QVERIFY(QDir().mkpath(victim));
    QVERIFY(::chmod(encoded(victim).constData(), 0700) == 0);
    for (const QString &name :
        {QStringLiteral("print-0001-sheet-1.pdf"), QStringLiteral(".print-0002-sheet-1.pdf.ydk-part-Ab12Cd"),
            QStringLiteral("导出.pdf"), QStringLiteral("导出.xls"), QStringLiteral(".导出.xls.ydk-part-Ab12Cd")}) {
        QFile file(QDir(victim).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the user's own " + name.toUtf8()) > 0);
    }
    const Snapshot before = snapshot(victim);
    // The shared folder every account writes, without the sticky bit, and the PDF folder in it.
    const QString shared = base.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(::chmod(encoded(shared).constData(), 0777) == 0);
    const QString folder = shared + QStringLiteral("/打印文件");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray oldRoute = qgetenv("YDK_PRINT_PDF_DIR");
    qputenv("YDK_PRINT_PDF_DIR", encoded(folder));

    CellWorkbook book;
    addSheet(book, 0, 6, 4, 300, 60, QStringLiteral("记录"));
    Table table(book);
    QVERIFY(table.written());

    QProcess swapper;
    QVERIFY(startSwapping(swapper, folder, victim));
    const auto stop = qScopeGuard([&] {
        swapper.kill();
        swapper.waitForFinished(10000);
        qputenv("YDK_PRINT_PDF_DIR", oldRoute);
    });
    // The swaps have begun.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder).isSymLink(), 10000);

    for (int round = 0; round < 50; ++round) {
        YDKMessageBoxScript boxes;
        QString told;
        switch (Road(road)) {
        case Road::PrintDialog: {
            YDKPrintDlg dialog(table.path(), table.cacheFolder(), table.source(), nullptr);
            dialog.doPrint();
            break;
        }
        case Road::ExportPdf:
            if (YDKPrintExport::exportTable(table.source(), table.path(),
                    QDir(folder).filePath(QStringLiteral("导出.pdf")), YDKPrintExport::Format::Pdf, &told)
                != 0)
                told = QStringLiteral("导出完成");
            break;
        case Road::NestPrint: {
            YDKNestPrintDlg nest(nullptr, table.source(), table.path());
            nest.mouseLeftClick(1, 1);
            nest.okClick();
            break;
        }
        case Road::ExportWorkbook:
            if (YDKPrintExport::exportTable(table.source(), table.path(),
                    QDir(folder).filePath(QStringLiteral("导出.xls")), YDKPrintExport::Format::Workbook, &told)
                != 0)
                told = QStringLiteral("导出完成");
            break;
        }
        if (told.isEmpty())
            told = boxes.texts().join(QLatin1Char('\n'));
        QCOMPARE(snapshot(victim), before);
        // Refused for the folder every account writes, whichever way the swap stood.
        QVERIFY2(told.contains(QStringLiteral("不安全")) && told.contains(QStringLiteral("可被所有用户写入"))
                && told.contains(QDir::toNativeSeparators(shared)),
            qPrintable(QStringLiteral("round %1: %2").arg(round).arg(told)));
    }
}

QTEST_MAIN(tst_PdfFolderSwap)
#include "tst_pdffolderswap.moc"
