/*
 * Tests the updater's log at two levels: the process-wide log behind the GLOG macros, and separate
 * UpdaterLog objects on files in temporary folders. initTestCase points YDK_COMMON_DOCUMENTS_DIR
 * at a temporary folder and plants leftovers there before the process-wide log is first used;
 * processLogIsInAPrivateFolder later checks what became of them. A fixed clock makes the stamps
 * predictable, so entries can be compared byte for byte. The other tests confront the log with a
 * full file, a missing folder, competing threads or something foreign at its name.
 */
#include "GLog.h"
#include "GUtil.h"
#include "PrivateFolderSys.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// QtTest runs the private slots in the order they are declared, after initTestCase, and that order
// matters: processLogIsInAPrivateFolder expects an entry that entryForms left in the process-wide
// log. A slot ending in _data fills the table for the slot it is named after, which then runs once
// per row.
class tst_GLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void entryForms_data();
    void entryForms();
    void rotation_data();
    void rotation();
    void missingFolder();
    void threadsWriteWholeEntries();
    void processLogIsInAPrivateFolder();
    void squattedNamesAreIgnored_data();
    void squattedNamesAreIgnored();
    void strangeFileAtLogName_data();
    void strangeFileAtLogName();

private:
    QString ownFolder() const { return m_documents.path() + "/Hopvane-" + QString::number(::getuid()); }
    QString ownLog() const { return ownFolder() + "/Hopvane.log"; }
    // The name the log had in the shared folder, where anybody could make it first.
    QString oldName() const { return m_documents.path() + "/Hopvane." + QString::number(::getuid()) + ".log"; }
    QTemporaryDir m_documents;
};

namespace {
std::time_t fixedTime()
{
    struct tm local = {};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    local.tm_sec = 9;
    // A negative value leaves it to mktime to work out whether summer time applies; a fixed 0 or 1
    // could shift the hour in some time zones.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

QByteArray gbk(const wchar_t *text)
{
    return QByteArray::fromStdString(hopvane::toNarrow(text));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A named namespace: both compilers write its signature the same way.
namespace logtest {
// The three forms write through the process-wide log, exactly as the updater's code does.
void writeForm(int form)
{
    const std::string text = hopvane::toNarrow(L"检查网络正常");
    if (form == 0)
        GLOG(text);
    else if (form == 1)
        GLOG_WARNING(text);
    else
        GLOG_ERROR(text << ' ' << 42);
}
} // namespace logtest

void tst_GLog::initTestCase()
{
    qputenv("YDK_COMMON_DOCUMENTS_DIR", m_documents.path().toUtf8());
    QFile squatted(oldName());
    QVERIFY(squatted.open(QIODevice::WriteOnly));
    squatted.write("planted");
    squatted.close();
    QVERIFY(QFile::setPermissions(oldName(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Left over from an earlier run: the first use of the process-wide log moves it aside.
    QVERIFY(QDir().mkpath(ownFolder()));
    // Mode 0700 is set outright because mkpath leaves the mode to the umask, and a folder open to
    // all is passed over for another name, as squattedNamesAreIgnored shows.
    QVERIFY(QFile::setPermissions(ownFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile earlier(ownLog());
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    // One byte more than the largest size that stays in place (1048576, see rotation_data), so
    // this file has to end up as the .old file.
    earlier.write(QByteArray(1048577, 'e'));
    earlier.close();
    hopvane::logInstance().setClock(fixedTime);
}

void tst_GLog::entryForms_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QByteArray>("expected"); // "<fn>" stands for the writing function's signature
    // An entry is the stamp, a tab and the macro's name, then for warnings and errors two lines
    // giving the place, then the message and an empty line. Lines end in CR LF.
    const QByteArray stamp = "2024-03-05 14:07:09\t";
    QTest::newRow("informational") << 0 << stamp + "GLOG\r\n" + gbk(L"检查网络正常") + "\r\n\r\n";
    QTest::newRow("warning") << 1
                             << stamp + "GLOG_WARNING\r\nglog/tst_glog.cpp\r\n<line>\t<fn>\r\n" + gbk(L"检查网络正常")
            + "\r\n\r\n";
    QTest::newRow("error") << 2
                           << stamp + "GLOG_ERROR\r\nglog/tst_glog.cpp\r\n<line>\t<fn>\r\n" + gbk(L"检查网络正常")
            + " 42\r\n\r\n";
}

void tst_GLog::entryForms()
{
    QFETCH(int, form);
    QFETCH(QByteArray, expected);
    const QString path = QString::fromStdString(hopvane::logFilePath());
    QFile::remove(path);
    logtest::writeForm(form);
    QByteArray written = readAll(path);
    // The place is this file's path from the updater's folder on (the updater's own code gives
    // "src/GUtil.cpp"), a line number and the full signature of writeForm.
    expected.replace("<fn>", "void logtest::writeForm(int)");
    // Finds the second line of the place: digits between a line break and a tab. The stamp can't
    // match, as no line break precedes it. Decoding as Latin-1 gives one character per byte, so
    // the bytes of the Chinese message do no harm.
    const QRegularExpression line("\r\n(\\d+)\t");
    const QRegularExpressionMatch found = line.match(QString::fromLatin1(written));
    if (form > 0) {
        QVERIFY(found.hasMatch());
        QVERIFY(found.captured(1).toInt() > 0);
        expected.replace("<line>", found.captured(1).toLatin1());
    }
    QCOMPARE(written, expected);
}

void tst_GLog::rotation_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("moved");
    QTest::newRow("exactly 1 MiB stays") << 1048576 << false;
    QTest::newRow("one byte more moves") << 1048577 << true;
}

void tst_GLog::rotation()
{
    QFETCH(int, size);
    QFETCH(bool, moved);
    QTemporaryDir dir;
    const QString path = dir.path() + "/Hopvane.log";
    QFile log(path);
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(QByteArray(size, 'x'));
    log.close();
    QFile old(path + ".old");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();

    hopvane::UpdaterLog updaterLog(path.toStdString(), fixedTime);
    updaterLog.rotate();
    updaterLog.write("GLOG\nnext\n");
    // write puts the stamp in front, turns each line feed into CR LF and adds an empty line, 34
    // bytes in all. The log that stays therefore grows from 1048576 to 1048610 bytes, while the
    // one that moves leaves a new log of 34.
    const QByteArray entry = "2024-03-05 14:07:09\tGLOG\r\nnext\r\n\r\n";
    if (moved) {
        QCOMPARE(QFileInfo(path + ".old").size(), qint64(size)); // the older ".old" is replaced
        QCOMPARE(readAll(path), entry);
    } else {
        QCOMPARE(readAll(path + ".old"), QByteArray("older"));
        QCOMPARE(QFileInfo(path).size(), qint64(size + entry.size()));
    }
}

void tst_GLog::missingFolder()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/missing/Hopvane.log";
    hopvane::UpdaterLog updaterLog(path.toStdString(), fixedTime);
    updaterLog.rotate();
    updaterLog.write("GLOG\nlost\n");
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(dir.path() + "/missing"));
}

void tst_GLog::threadsWriteWholeEntries()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Hopvane.log";
    hopvane::UpdaterLog updaterLog(path.toStdString(), fixedTime);
    std::vector<std::thread> threads;
    const int perThread = 200;
    for (char name : {'a', 'b', 'c'}) {
        // name is copied because the loop variable changes while earlier threads still run; the
        // log is shared by reference and outlives the threads thanks to the joins below.
        threads.emplace_back([&updaterLog, name] {
            const std::string message = "GLOG\n" + std::string(300, name) + '\n';
            for (int i = 0; i < perThread; ++i)
                updaterLog.write(message);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const QList<QByteArray> entries = readAll(path).split('\n');
    int count = 0;
    // An entry splits into three pieces: the stamp line, 300 equal letters and a lone CR. 600
    // entries give 1800 pieces plus an empty one after the last line feed, so i + 3 < 1801 ends
    // the loop after i = 1797.
    for (int i = 0; i + 3 < entries.size(); i += 3) {
        QCOMPARE(entries.at(i), QByteArray("2024-03-05 14:07:09\tGLOG\r"));
        const QByteArray body = entries.at(i + 1);
        QCOMPARE(body, QByteArray(300, body.at(0)) + '\r');
        QCOMPARE(entries.at(i + 2), QByteArray("\r"));
        ++count;
    }
    QCOMPARE(count, 3 * perThread);
}

void tst_GLog::processLogIsInAPrivateFolder()
{
    QCOMPARE(QString::fromStdString(hopvane::logFilePath()), ownLog());
    QCOMPARE(QString::fromStdString(hopvane::logInstance().path()), ownLog());
    QVERIFY(platform::isPrivateFolder(ownFolder().toStdString()));
    // The size identifies the file that initTestCase left. Had it not been moved aside first,
    // entryForms would have deleted it.
    QCOMPARE(QFileInfo(ownLog() + ".old").size(), qint64(1048577));
    QVERIFY(readAll(ownLog()).contains("GLOG"));
    // The file planted at the old name is neither written nor moved.
    QCOMPARE(readAll(oldName()), QByteArray("planted"));
}

void tst_GLog::squattedNamesAreIgnored_data()
{
    QTest::addColumn<QString>("squat");
    QTest::newRow("a file") << "file";
    QTest::newRow("a folder open to all") << "open folder";
    QTest::newRow("a link to a folder of ours") << "link";
}

// Whatever somebody else put at the folder's name, the log goes to a private folder of ours,
// the same one at every run.
void tst_GLog::squattedNamesAreIgnored()
{
    QFETCH(QString, squat);
    QTemporaryDir documents;
    const QString fixed = documents.path() + "/Hopvane-" + QString::number(::getuid());
    if (squat == "file") {
        QFile file(fixed);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (squat == "open folder") {
        QVERIFY(QDir().mkpath(fixed));
        QVERIFY(QFile::setPermissions(fixed, QFileDevice::Permissions(0x7777)));
    } else {
        QVERIFY(QDir().mkpath(documents.path() + "/elsewhere"));
        QVERIFY(QFile::link(documents.path() + "/elsewhere", fixed));
    }
    qputenv("YDK_COMMON_DOCUMENTS_DIR", documents.path().toUtf8());
    const QString path = QString::fromStdString(hopvane::logFilePath());
    const QString again = QString::fromStdString(hopvane::logFilePath());
    // Put back before the checks that follow, since a failing check returns at once and would
    // leave the later tests with the wrong folder.
    qputenv("YDK_COMMON_DOCUMENTS_DIR", m_documents.path().toUtf8());
    const QString folder = QFileInfo(path).path();
    QVERIFY2(folder.startsWith(fixed + "-"), qPrintable(path));
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Hopvane.log"));
    QVERIFY(platform::isPrivateFolder(folder.toStdString()));
    QCOMPARE(again, path);
    hopvane::UpdaterLog updaterLog(path.toStdString(), fixedTime);
    updaterLog.write("GLOG\nours\n");
    QVERIFY(readAll(path).contains("ours"));
    // This matters for the link row, where a log written through the link would land here. In the
    // other rows the folder doesn't exist and the list is empty.
    QVERIFY(QDir(documents.path() + "/elsewhere").entryList(QDir::Files).isEmpty());
}

void tst_GLog::strangeFileAtLogName_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("link to a file of the user's") << "link";
    QTest::newRow("FIFO") << "FIFO";
    // Without a reader, a blocking open for writing waits; with one, it succeeds and the entry
    // would go into the pipe. The two FIFO rows cover both cases.
    QTest::newRow("FIFO someone reads") << "FIFO read";
}

// What stands at the log's name in place of the log is neither written through, nor written
// into, nor waited on: the entry is dropped and the updater goes on.
void tst_GLog::strangeFileAtLogName()
{
    QFETCH(QString, planted);
    QTemporaryDir folder;
    const QString path = folder.path() + "/Hopvane.log";
    const QString users = folder.path() + "/notes.txt";
    QFile notes(users);
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("the user's notes") > 0);
    notes.close();
    const QByteArray at = QFile::encodeName(path);
    if (planted == "link")
        QVERIFY(QFile::link(users, path));
    else
        QVERIFY(::mkfifo(at.constData(), 0600) == 0);
    const int reader = planted == "FIFO read" ? ::open(at.constData(), O_RDONLY | O_NONBLOCK) : -1;
    QCOMPARE(reader >= 0, planted == "FIFO read");
    // On a thread of its own, so a wait on the FIFO shows as a failure rather than a hang.
    auto log = std::make_shared<hopvane::UpdaterLog>(path.toStdString(), fixedTime);
    // Log and flag are shared with the detached thread, because after a timeout this function
    // returns while the thread may still be using them.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([log, done] {
        log->write("GLOG\npast the name\n");
        *done = true;
    }).detach();
    QTRY_VERIFY_WITH_TIMEOUT(done->load(), 10000);
    QCOMPARE(readAll(users), QByteArray("the user's notes"));
    if (reader >= 0) {
        char buffer[64];
        // A writer still holding the FIFO open would give -1 here instead of 0, and written bytes
        // a positive count.
        QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(0)); // no writer left, nothing written
        ::close(reader);
    }
}

QTEST_GUILESS_MAIN(tst_GLog)
#include "tst_glog.moc"
