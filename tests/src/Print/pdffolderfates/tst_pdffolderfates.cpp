// The PDF folder meets a fate while a print writes into it (renamed away, replaced by a file,
// made read-only, removed), on every road that writes a PDF there (打印, the preview's 打印, 导出
// PDF, 套打) and on 导出 Excel: the box says what became of the print, in Chinese without the
// system's English text, and says the truth: a print it calls done left a whole file in the
// folder, one that failed names its cause and left none. No temporary file of the print is left
// anywhere, but in a folder made read-only, which its owner cannot write (as root, one with the
// immutable mark: root writes past modes); the next print or export there once it takes writes
// again removes it. A second print into the folder as the fate left it is held to the same. The
// fate strikes when the print's file is whole and about to take its name (the writers' rename
// seam), so it is the same moment on every run.
#include "../PrintFixture.h"

#include "FontSubstitutions.h"
#include "PrintRoute.h"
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
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace printfixture;

namespace {

enum class Fate { RenamedAway, ReplacedByFile, ReadOnly, Removed };
enum class Road { PrintDialog, PreviewPrint, ExportPdf, NestPrint, ExportWorkbook };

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

// The PDF files and workbooks in folder, each with its bytes.
QMap<QString, QByteArray> pdfsIn(const QString &folder)
{
    QMap<QString, QByteArray> found;
    for (const QString &name :
        QDir(folder).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.xls")}, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        found.insert(file.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return found;
}

// What the box said against what the folder holds: "" when they agree. cause: the words the box
// must say for a print that failed; empty for one that must be done.
QString disagreement(const QString &told, const QString &cause, const QMap<QString, QByteArray> &before,
    const QMap<QString, QByteArray> &after)
{
    QStringList fresh;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            fresh << it.key();
    }
    if (!cause.isEmpty()) {
        if (!told.contains(cause))
            return QStringLiteral("the box does not say \"%1\": %2").arg(cause, told);
        if (!fresh.isEmpty())
            return QStringLiteral("a failed print wrote %1").arg(fresh.join(QStringLiteral(", ")));
        return QString();
    }
    if (told.contains(QStringLiteral("未成功")) || told.contains(QStringLiteral("无法")))
        return QStringLiteral("the print was to be done: %1").arg(told);
    if (fresh.size() != 1)
        return QStringLiteral("a print told done wrote %1 files: %2").arg(fresh.size()).arg(told);
    const QByteArray &bytes = after.value(fresh.first());
    const bool wholePdf = bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
    const bool workbook = fresh.first().endsWith(QStringLiteral(".xls"))
        && bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")) && bytes.size() % 512 == 0;
    if (!wholePdf && !workbook)
        return QStringLiteral("%1 is no whole PDF or workbook").arg(fresh.first());
    const QString shown = told.section(QLatin1Char('\n'), -1);
    if (shown != QDir::toNativeSeparators(fresh.first()))
        return QStringLiteral("the box names %1, the print wrote %2").arg(shown, fresh.first());
    return QString();
}

// Sets or clears the immutable mark of a folder: the one thing that keeps root from writing there.
bool markedImmutable(const QByteArray &folder, bool on)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    bool marked = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (marked) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        marked = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0)
        ::close(fd);
    return marked;
}

} // namespace

class tst_PdfFolderFates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fateDuringAPrint_data();
    void fateDuringAPrint();
    void failedPaintIsProbedInTheFolderHeld();
    void folderThatCannotBeMade_data();
    void folderThatCannotBeMade();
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
        {Road::ExportPdf, "导出 PDF"}, {Road::NestPrint, "套打"}, {Road::ExportWorkbook, "导出 Excel"}};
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
    const QByteArray folderName = QFile::encodeName(folder);
    // Root writes into a folder whatever its modes say (and a read-only remount waits for the
    // print's open file): a folder root cannot write is one with the immutable mark.
    const bool markImmutable = Fate(fate) == Fate::ReadOnly && ::geteuid() == 0;
    const auto immutable = [&](bool on) { return markedImmutable(folderName, on); };
    const auto restore = qScopeGuard([&] {
        YDKAtomicFile::setBeforeRenameHook({});
        qputenv("YDK_PRINT_PDF_DIR", oldRoute);
        if (markImmutable)
            immutable(false);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (markImmutable && !(immutable(true) && immutable(false)))
        QSKIP("a folder root cannot write needs the immutable mark");
    const auto writable = [&](bool on) {
        if (markImmutable)
            return immutable(!on);
        return QFile::setPermissions(folder,
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther
                | (on ? QFile::WriteOwner : QFile::Permissions()));
    };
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
        case Fate::ReadOnly: return writable(false);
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
        case Road::ExportPdf: {
            const QString target = QDir(folder).filePath(QStringLiteral("导出.pdf"));
            if (YDKPrintExport::exportTable(table.source(), table.path(), target, YDKPrintExport::Format::Pdf, &reason)
                == 0)
                return {reason};
            return {QStringLiteral("导出完成：\n") + QDir::toNativeSeparators(target)};
        }
        case Road::ExportWorkbook: {
            const QString target = QDir(folder).filePath(QStringLiteral("导出.xls"));
            if (YDKPrintExport::exportTable(
                    table.source(), table.path(), target, YDKPrintExport::Format::Workbook, &reason)
                == 0)
                return {reason};
            return {QStringLiteral("导出完成：\n") + QDir::toNativeSeparators(target)};
        }
        case Road::NestPrint: {
            YDKNestPrintDlg nest(nullptr, table.source(), table.path());
            nest.mouseLeftClick(1, 1);
            nest.okClick();
            break;
        }
        }
        return boxes.texts();
    };
    // One print, judged by what its box says against what the folder holds afterwards.
    const auto printJudged = [&](const QString &cause) {
        const QMap<QString, QByteArray> before = pdfsIn(folder);
        const QStringList told = print();
        QCOMPARE(told.size(), 1);
        QCOMPARE(englishIn(told.first(), root.path()), QStringList());
        QCOMPARE(disagreement(told.first(), cause, before, pdfsIn(folder)), QString());
    };
    // The temporaries left: none, but in a read-only folder the one its owner could not remove.
    const auto leftOnly = [&](bool stuck) {
        const QStringList left = temporariesBelow(root.path());
        QCOMPARE(left.size(), stuck ? 1 : 0);
        if (stuck)
            QCOMPARE(QFileInfo(left.first()).absolutePath(), folder);
    };

    const bool printRoad = Road(road) != Road::ExportPdf && Road(road) != Road::ExportWorkbook;
    const QString gone = QStringLiteral("文件夹不存在");
    const QString notWritable = QStringLiteral("不能写入");
    const QString notFolder = QStringLiteral("不是文件夹");
    QString first, again;
    switch (Fate(fate)) {
    case Fate::RenamedAway:
    case Fate::Removed:
        // The route makes its folder anew; an export does not make the folder it was given.
        first = gone;
        again = printRoad ? QString() : gone;
        break;
    case Fate::ReplacedByFile:
        first = notFolder;
        again = notFolder;
        break;
    case Fate::ReadOnly:
        first = notWritable;
        again = notWritable;
        break;
    }
    printJudged(first);
    QCOMPARE(met.load(), 1);
    YDKAtomicFile::setBeforeRenameHook({});
    leftOnly(Fate(fate) == Fate::ReadOnly);

    // Again, into the folder as the fate left it.
    printJudged(again);
    leftOnly(Fate(fate) == Fate::ReadOnly);

    // The folder takes writes again: the next print there is done and removes what the read-only
    // one had to leave.
    if (Fate(fate) == Fate::ReadOnly) {
        QVERIFY(writable(true));
        printJudged(QString());
        leftOnly(false);
    }
}

// 导出 PDF whose paint fails without the system's word, while the folder is moved away and a
// file put at its name: the cause is asked of the folder the export held, which still takes
// files, so no cause is made up from what the path leads to now, and nothing is left in either.
void tst_PdfFolderFates::failedPaintIsProbedInTheFolderHeld()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.filePath(QStringLiteral("导出文件"));
    const QString moved = root.filePath(QStringLiteral("移走的文件夹"));
    QVERIFY(QDir().mkpath(folder));
    CellWorkbook book;
    addSheet(book, 0, 6, 4, 300, 60, QStringLiteral("记录"));
    Table table(book);
    QVERIFY(table.written());
    bool met = false;
    platform::FailingPdfPaint failing([&] {
        QFile file(folder);
        met = QDir().rename(folder, moved) && file.open(QIODevice::WriteOnly) && file.write("a file") == 6;
    });
    const QString target = QDir(folder).filePath(QStringLiteral("导出.pdf"));
    QString reason;
    QCOMPARE(
        YDKPrintExport::exportTable(table.source(), table.path(), target, YDKPrintExport::Format::Pdf, &reason), 0);
    QVERIFY(met);
    QCOMPARE(reason, QStringLiteral("文件无法写入：") + QDir::toNativeSeparators(target));
    QCOMPARE(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(temporariesBelow(root.path()), QStringList());
}

void tst_PdfFolderFates::folderThatCannotBeMade_data()
{
    QTest::addColumn<int>("road");
    QTest::newRow("打印") << int(Road::PrintDialog);
    QTest::newRow("套打") << int(Road::NestPrint);
}

// The print route's folder is missing and its parent takes no new folder (read-only; as root,
// one with the immutable mark): the print is told that the folder cannot be written, in Chinese,
// never as an unsafe folder, and nothing is made.
void tst_PdfFolderFates::folderThatCannotBeMade()
{
    QFETCH(int, road);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString parent = root.filePath(QStringLiteral("上级"));
    const QString folder = parent + QStringLiteral("/打印文件");
    QVERIFY(QDir().mkpath(parent));
    const QByteArray parentName = QFile::encodeName(parent);
    const bool asRoot = ::geteuid() == 0;
    const auto closed = [&](bool on) {
        if (!asRoot)
            return ::chmod(parentName.constData(), on ? 0555 : 0755) == 0;
        return markedImmutable(parentName, on);
    };
    const QByteArray oldRoute = qgetenv("YDK_PRINT_PDF_DIR");
    qputenv("YDK_PRINT_PDF_DIR", QFile::encodeName(folder));
    const auto restore = qScopeGuard([&] {
        qputenv("YDK_PRINT_PDF_DIR", oldRoute);
        closed(false);
    });
    if (!closed(true))
        QSKIP("a folder root cannot write needs the immutable mark");
    CellWorkbook book;
    addSheet(book, 0, 6, 4, 300, 60, QStringLiteral("记录"));
    Table table(book);
    QVERIFY(table.written());

    YDKMessageBoxScript boxes;
    if (Road(road) == Road::PrintDialog) {
        YDKPrintDlg dialog(table.path(), table.cacheFolder(), table.source(), nullptr);
        dialog.doPrint();
    } else {
        YDKNestPrintDlg nest(nullptr, table.source(), table.path());
        nest.mouseLeftClick(1, 1);
        nest.okClick();
    }
    QCOMPARE(boxes.texts().size(), 1);
    const QString told = boxes.texts().first();
    QVERIFY2(told.contains(QStringLiteral("不能写入")) && !told.contains(QStringLiteral("不安全")), qPrintable(told));
    QCOMPARE(englishIn(told, root.path()), QStringList());
    QVERIFY(!QFileInfo::exists(folder));
}

QTEST_MAIN(tst_PdfFolderFates)
#include "tst_pdffolderfates.moc"
