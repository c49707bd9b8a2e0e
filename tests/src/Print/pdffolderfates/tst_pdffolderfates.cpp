// The PDF folder meets a fate while a print writes into it (renamed away, replaced by a file,
// made read-only, removed), on every road that writes a PDF there (打印, the preview's 打印, 导出
// PDF, 套打): afterwards no temporary file of the print is left anywhere, in the folder wherever
// it went included, and what the user is told is in Chinese, without the system's English text.
// A second print into the folder as the fate left it is held to the same. The fate strikes when
// the print's file is whole and about to take its name (the writers' rename seam), so it is the
// same moment on every run.
#include "../PrintFixture.h"

#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "YDKAtomicFile.h"
#include "YDKMessageBox.h"
#include "YDKNestPrintDlg.h"
#include "YDKPrintDlg.h"
#include "YDKPrintExport.h"
#include "YDKPrintPreviewDlg.h"

#include <QDirIterator>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <unistd.h>

using namespace printfixture;

namespace {

enum class Fate { RenamedAway, ReplacedByFile, ReadOnly, Removed };
enum class Road { PrintDialog, PreviewPrint, ExportPdf, NestPrint };

// Every file below root whose name is a writer's temporary one, folders and hidden files included.
QStringList temporariesBelow(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (YDKAtomicFile::isTemporaryName(it.fileName()))
            found << path;
    }
    return found;
}

// The system's English texts found in text: any error message it has, or a Latin word left once
// the paths below root (a PDF file's name among them) and the file type are taken out.
QStringList englishIn(QString text, const QString &root)
{
    QStringList found;
    for (int e = 1; e < 134; ++e) {
        const QString message = QString::fromLocal8Bit(std::strerror(e));
        if (text.contains(message))
            found << message;
    }
    text.remove(
        QRegularExpression(QRegularExpression::escape(QDir::toNativeSeparators(root)) + QStringLiteral("[^\\s（]*")));
    text.remove(QStringLiteral("PDF"), Qt::CaseInsensitive);
    QRegularExpressionMatchIterator words = QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).globalMatch(text);
    while (words.hasNext())
        found << words.next().captured();
    return found;
}

} // namespace

class tst_PdfFolderFates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fateDuringAPrint_data();
    void fateDuringAPrint();
};

void tst_PdfFolderFates::initTestCase()
{
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    // The route the user has: the folder the environment names, no control's own.
    CellControl::setPrintPdfFolder(QString());
}

void tst_PdfFolderFates::fateDuringAPrint_data()
{
    QTest::addColumn<int>("road");
    QTest::addColumn<int>("fate");
    const QList<QPair<Road, const char *>> roads {{Road::PrintDialog, "打印"}, {Road::PreviewPrint, "预览's 打印"},
        {Road::ExportPdf, "导出 PDF"}, {Road::NestPrint, "套打"}};
    const QList<QPair<Fate, const char *>> fates {{Fate::RenamedAway, "folder renamed away"},
        {Fate::ReplacedByFile, "folder replaced by a file"}, {Fate::ReadOnly, "folder made read-only"},
        {Fate::Removed, "folder removed"}};
    for (const auto &road : roads) {
        for (const auto &fate : fates)
            QTest::addRow("%s, %s", road.second, fate.second) << int(road.first) << int(fate.first);
    }
}

void tst_PdfFolderFates::fateDuringAPrint()
{
    QFETCH(int, road);
    QFETCH(int, fate);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.filePath(QStringLiteral("打印文件"));
    const QString moved = root.filePath(QStringLiteral("移走的文件夹"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray oldRoute = qgetenv("YDK_PRINT_PDF_DIR");
    qputenv("YDK_PRINT_PDF_DIR", QFile::encodeName(folder));
    const auto restore = qScopeGuard([&] {
        YDKAtomicFile::setBeforeRenameHook({});
        qputenv("YDK_PRINT_PDF_DIR", oldRoute);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Texts that fit their cells: no print asks first about a cut one.
    CellWorkbook book;
    addSheet(book, 0, 6, 4, 300, 60, QStringLiteral("记录"));
    Table table(book);
    QVERIFY(table.written());

    const auto meet = [&] {
        switch (Fate(fate)) {
        case Fate::RenamedAway: return QDir().rename(folder, moved);
        case Fate::ReplacedByFile: {
            QFile file(folder);
            return QDir().rename(folder, moved) && file.open(QIODevice::WriteOnly) && file.write("a file") == 6;
        }
        case Fate::ReadOnly:
            return QFile::setPermissions(folder,
                QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                    | QFile::ExeOther);
        case Fate::Removed: return QDir(folder).removeRecursively();
        }
        return false;
    };
    // Strikes once, at the first file of the folder about to take its name: the table's own save
    // into its Edit folder goes by.
    std::atomic<int> met {0};
    YDKAtomicFile::setBeforeRenameHook([&](const QString &temporary) {
        if (QFileInfo(temporary).absolutePath() == folder && met.load() == 0)
            met = meet() ? 1 : -1;
        return true;
    });

    const auto print = [&]() -> QStringList {
        YDKMessageBoxScript boxes;
        QString reason;
        switch (Road(road)) {
        case Road::PrintDialog: {
            YDKPrintDlg dialog(table.path(), table.cacheFolder(), table.source(), nullptr);
            dialog.doPrint();
            break;
        }
        case Road::PreviewPrint: {
            YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
            preview.printFromWindow();
            break;
        }
        case Road::ExportPdf:
            if (YDKPrintExport::exportTable(table.source(), table.path(),
                    QDir(folder).filePath(QStringLiteral("导出.pdf")), YDKPrintExport::Format::Pdf, &reason)
                == 0)
                return {reason};
            return {QStringLiteral("导出完成")};
        case Road::NestPrint: {
            YDKNestPrintDlg nest(nullptr, table.source(), table.path());
            nest.mouseLeftClick(1, 1);
            nest.okClick();
            break;
        }
        }
        return boxes.texts();
    };

    const QStringList told = print();
    QCOMPARE(met.load(), 1);
    YDKAtomicFile::setBeforeRenameHook({});
    QCOMPARE(temporariesBelow(root.path()), QStringList());
    QCOMPARE(told.size(), 1);
    QCOMPARE(englishIn(told.first(), root.path()), QStringList());

    // Again, into the folder as the fate left it.
    const QStringList again = print();
    QCOMPARE(temporariesBelow(root.path()), QStringList());
    QCOMPARE(again.size(), 1);
    QCOMPARE(englishIn(again.first(), root.path()), QStringList());
}

QTEST_MAIN(tst_PdfFolderFates)
#include "tst_pdffolderfates.moc"
