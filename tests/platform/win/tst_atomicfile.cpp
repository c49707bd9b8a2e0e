// The one-step writer's hold on its folder: the temporary file is removed only while it is the
// file the writer made, a folder moved or swapped for a link meanwhile takes nothing of the write
// and leads it nowhere else, and no descriptor of a writer or a held folder outlives it.
#include "YDKAtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

int openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every name below root, with each regular file's bytes.
QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found.insert(QDir(root).relativeFilePath(path), it.fileInfo().isFile() ? contents(path) : QByteArray());
    }
    return found;
}

} // namespace

class tst_AtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void removalTakesOnlyTheTemporary_data();
    void removalTakesOnlyTheTemporary();
    void folderMovedTakesNothing_data();
    void folderMovedTakesNothing();
    void renameGoesIntoTheFolderHeld_data();
    void renameGoesIntoTheFolderHeld();
    void descriptorsAreClosed();
};

void tst_AtomicFile::removalTakesOnlyTheTemporary_data()
{
    QTest::addColumn<QString>("end"); // how the writer gives up its file
    QTest::addColumn<bool>("replaced"); // another file took the temporary's name meanwhile
    for (const char *end : {"discarded", "destroyed", "commit stopped by a moved folder"}) {
        QTest::addRow("%s, temporary in place", end) << QString::fromLatin1(end) << false;
        QTest::addRow("%s, another file at its name", end) << QString::fromLatin1(end) << true;
    }
}

// A writer that does not commit removes its temporary file, and only that file: another file put
// at the temporary's name (renamed over it) stays with its bytes.
void tst_AtomicFile::removalTakesOnlyTheTemporary()
{
    QFETCH(QString, end);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    QString temporary;
    {
        YDKAtomicFile::Folder held(folder);
        QVERIFY(held.isOpen());
        YDKAtomicFile::Writer writer(held, QStringLiteral("table.ydk"));
        QVERIFY(writer.isOpen());
        QVERIFY(writer.append("written", 7));
        temporary = writer.temporaryPath();
        QVERIFY(QFile::exists(temporary));
        if (replaced) {
            QFile other(dir.filePath(QStringLiteral("other")));
            QVERIFY(other.open(QIODevice::WriteOnly) && other.write("not the writer's") == 16);
            other.close();
            QVERIFY(::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(temporary).constData())
                == 0);
        }
        if (end == "discarded") {
            writer.discard();
        } else if (end == "commit stopped by a moved folder") {
            QVERIFY(QDir().rename(folder, dir.filePath(QStringLiteral("moved"))));
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(writer.commit(), YDKAtomicFile::Result::WriteFailed);
            QVERIFY(QDir().rmdir(folder));
            QVERIFY(QDir().rename(dir.filePath(QStringLiteral("moved")), folder));
        }
    }
    QCOMPARE(contents(temporary), replaced ? QByteArray("not the writer's") : QByteArray("<missing>"));
    QCOMPARE(QFile::exists(QDir(folder).filePath(QStringLiteral("table.ydk"))), false);
}

void tst_AtomicFile::folderMovedTakesNothing_data()
{
    QTest::addColumn<QString>("fate");
    QTest::newRow("renamed away") << QStringLiteral("renamed away");
    QTest::newRow("swapped for a link to another folder") << QStringLiteral("link");
    QTest::newRow("replaced by another folder") << QStringLiteral("another folder");
}

// The folder a write started in is moved while it writes: the commit fails (the file would not be
// where the user looks), nothing of the write stays anywhere and the folder the path leads to now
// is left as it was.
void tst_AtomicFile::folderMovedTakesNothing()
{
    QFETCH(QString, fate);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(elsewhere));
    QFile kept(QDir(elsewhere).filePath(QStringLiteral("table.ydk")));
    QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("kept") == 4);
    kept.close();
    const QMap<QString, QByteArray> before = tree(elsewhere);
    {
        YDKAtomicFile::Writer writer(QDir(folder).filePath(QStringLiteral("table.ydk")));
        QVERIFY(writer.isOpen());
        QVERIFY(writer.append("new", 3));
        QVERIFY(QDir().rename(folder, dir.filePath(QStringLiteral("moved"))));
        if (fate == "link")
            QVERIFY(QFile::link(elsewhere, folder));
        else if (fate == "another folder")
            QVERIFY(QDir().rename(elsewhere, folder));
        QCOMPARE(writer.commit(), YDKAtomicFile::Result::WriteFailed);
        QCOMPARE(writer.errorNumber(), ENOENT);
        if (fate == "another folder")
            QVERIFY(QDir().rename(folder, elsewhere));
    }
    QCOMPARE(tree(elsewhere), before);
    QCOMPARE(tree(dir.filePath(QStringLiteral("moved"))), (QMap<QString, QByteArray>()));
}

void tst_AtomicFile::renameGoesIntoTheFolderHeld_data()
{
    QTest::addColumn<bool>("byPath"); // the writer opened its folder from the file's path
    QTest::newRow("writer of a path") << true;
    QTest::newRow("writer in a folder held") << false;
}

// The folder is swapped for a link to another folder in the last moment before the file takes
// its name, after every check: the file takes it in the folder the writer holds, and the folder
// the link leads to keeps its own file of that name.
void tst_AtomicFile::renameGoesIntoTheFolderHeld()
{
    QFETCH(bool, byPath);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString moved = dir.filePath(QStringLiteral("moved"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(elsewhere));
    QFile kept(QDir(elsewhere).filePath(QStringLiteral("导出.xls")));
    QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("kept") == 4);
    kept.close();
    const QMap<QString, QByteArray> before = tree(elsewhere);
    int swaps = 0;
    YDKAtomicFile::setRenameMomentHook([&](const QString &) {
        if (QDir().rename(folder, moved) && QFile::link(elsewhere, folder))
            ++swaps;
    });
    YDKAtomicFile::Result result;
    {
        const YDKAtomicFile::Folder held(folder);
        std::unique_ptr<YDKAtomicFile::Writer> writer = byPath
            ? std::make_unique<YDKAtomicFile::Writer>(QDir(folder).filePath(QStringLiteral("导出.xls")))
            : std::make_unique<YDKAtomicFile::Writer>(held, QStringLiteral("导出.xls"));
        QVERIFY(writer->append("new", 3));
        result = writer->commit();
    }
    YDKAtomicFile::setRenameMomentHook({});
    QCOMPARE(swaps, 1);
    QCOMPARE(result, YDKAtomicFile::Result::Written);
    QCOMPARE(tree(elsewhere), before);
    QCOMPARE(tree(moved), (QMap<QString, QByteArray> {{QStringLiteral("导出.xls"), QByteArray("new")}}));
}

// Writers committed, discarded, refused and stopped, and folders held, close every descriptor
// they opened: a print run of many sheets would otherwise run out of them.
void tst_AtomicFile::descriptorsAreClosed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const int before = openDescriptors();
    for (int n = 0; n < 200; ++n) {
        const YDKAtomicFile::Folder held(dir.path());
        QVERIFY(held.isOpen());
        const YDKAtomicFile::Folder trusted = YDKAtomicFile::Folder::openTrusted(dir.path(), false);
        QVERIFY2(trusted.isOpen(), qPrintable(trusted.refusal()));
        QVERIFY(!held.names().isEmpty() || n == 0);
        YDKAtomicFile::Writer committed(trusted, QStringLiteral("file-%1").arg(n % 3));
        QVERIFY(committed.append("x", 1));
        QCOMPARE(committed.commit(), YDKAtomicFile::Result::Written);
        YDKAtomicFile::Writer discarded(held, QStringLiteral("discarded"));
        discarded.discard();
        YDKAtomicFile::Writer refused(QDir(missing).filePath(QStringLiteral("file")));
        QVERIFY(!refused.isOpen());
        QCOMPARE(YDKAtomicFile::write(QDir(dir.path()).filePath(QStringLiteral("written")), "y"),
            YDKAtomicFile::Result::Written);
        YDKAtomicFile::removeLeftovers(held);
    }
    QCOMPARE(openDescriptors(), before);
}

QTEST_GUILESS_MAIN(tst_AtomicFile)
#include "tst_atomicfile.moc"
