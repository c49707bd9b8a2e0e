// Where an unpacking writes: never through a link on the target folder's path, nor below a
// folder others can change, and never again by name once the folder is open: a folder swapped
// for a link at any step of the unpacking (by a seam, so no timing) changes nothing it leads to.
// Also what the commit's durability rests on: every staged file is flushed, and the staging
// folder goes before the registration that leads a start to it.
#include "../downloadtask/OtherAccount.h"
#include "CommitFixture.h"
#include "GZip.h"
#include "UnpackCommit.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace committest;
using namespace packagetest;

Q_DECLARE_METATYPE(hopvane::CommitStep)

namespace {
using otheraccount::asNobody;
using otheraccount::encoded;

// The staging folder's name in folder, empty when there is none.
QString stagingIn(const QString &folder)
{
    const QStringList found = QDir(folder).entryList({".hopvane-unpack-*"}, QDir::AllEntries | QDir::Hidden);
    return found.isEmpty() ? QString() : found.first();
}

// Without the staging folder (left by a run killed at the closing) or a link planted there.
Listing withoutStaging(Listing files)
{
    for (auto file = files.begin(); file != files.end();)
        file = file.key().startsWith(".hopvane-unpack-") ? files.erase(file) : std::next(file);
    return files;
}

// The planned another account would make at one step of the unpacking.
struct Swap
{
    hopvane::CommitStep step = hopvane::CommitStep::Staged;
    int count = 0;
    QString what; // "version folder" or "staging folder"
    QString target;
    QString victim;
    QString aside; // where the swapped folder went
    bool done = false;
} planned;

void swapAtStep(hopvane::CommitStep step, int count)
{
    if (planned.done || step != planned.step || count != planned.count)
        return;
    planned.done = true;
    const QString staging = stagingIn(planned.target);
    if (planned.what == "version folder") {
        // The version folder becomes a link to the victim's folder, where the staging folder's
        // name leads back into the victim's folder: a name resolved again lands there.
        if (::rename(encoded(planned.target).constData(), encoded(planned.aside).constData()) != 0
            || ::symlink(encoded(planned.victim).constData(), encoded(planned.target).constData()) != 0
            || (!staging.isEmpty()
                && ::symlink(encoded(planned.victim).constData(), encoded(planned.victim + '/' + staging).constData())
                    != 0))
            planned.done = false;
    } else if (staging.isEmpty()
        || ::rename(encoded(planned.target + '/' + staging).constData(), encoded(planned.aside).constData()) != 0
        || ::symlink(encoded(planned.victim).constData(), encoded(planned.target + '/' + staging).constData()) != 0) {
        planned.done = false;
    }
}

std::mutex flushedLock;
std::vector<int> flushed; // per staged file, how often it was flushed

void countFlushes(hopvane::CommitStep step, int count)
{
    if (step != hopvane::CommitStep::FileFlushed)
        return;
    const std::lock_guard<std::mutex> lock(flushedLock);
    if (count >= 0 && std::size_t(count) < flushed.size())
        ++flushed[std::size_t(count)];
}

// What the closing looked like at its two steps: the record, the staging folder, the registration.
struct Closing
{
    QString target;
    QString registrations;
    QStringList seen;
} closing;

void watchClosing(hopvane::CommitStep step, int count)
{
    if (step != hopvane::CommitStep::JournalRemoved)
        return;
    closing.seen << QStringLiteral("%1: record %2, staging %3, registration %4")
                        .arg(count)
                        .arg(QFile::exists(closing.target + "/.hopvane-commit") ? "kept" : "gone")
                        .arg(stagingIn(closing.target).isEmpty() ? "gone" : "kept")
                        .arg(QDir(closing.registrations).entryList(QDir::Files).isEmpty() ? "gone" : "kept");
}
} // namespace

class tst_UnpackPaths : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void linkOrOpenFolderOnThePathIsRefused_data();
    void linkOrOpenFolderOnThePathIsRefused();
    void folderSwappedAtAStepLeadsNowhere_data();
    void folderSwappedAtAStepLeadsNowhere();
    void everyStagedFileIsFlushedOnce();
    void stagingFolderGoesBeforeTheRegistration();
    void cleanup();

private:
    QString documents() const { return m_dir->path() + "/documents"; }
    QString victim() const { return m_dir->path() + "/victim"; }
    Listing victimFiles() const { return {{"precious.txt", "the victim's own"}, {"setup.exe", "the victim's"}}; }
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_UnpackPaths::init()
{
    // A shared group and another account's folders need root.
    if (::geteuid() != 0)
        QSKIP("another account's folders need root");
    // Beside the test program, not in the shared temporary folder: the other account's links go
    // into a sticky folder here, which the rule must meet below closed folders only.
    m_dir.reset(
        new QTemporaryDir(otheraccount::reachableScratch("tst_unpackpaths", QCoreApplication::applicationDirPath())));
    QVERIFY(m_dir->isValid());
    QVERIFY(::chmod(encoded(m_dir->path()).constData(), 0755) == 0);
    QVERIFY(QDir().mkpath(documents()) && QDir().mkpath(victim()) && writeListing(victim(), victimFiles()));
    qputenv("YDK_COMMON_DOCUMENTS_DIR", encoded(documents()));
}

void tst_UnpackPaths::cleanup()
{
    hopvane::setCommitStepHook(nullptr);
    planned = Swap();
    closing = Closing();
    m_dir.reset();
}

void tst_UnpackPaths::linkOrOpenFolderOnThePathIsRefused_data()
{
    QTest::addColumn<QString>("layout"); // what stands on the way to "dl/prod/9.9"
    QTest::addColumn<QString>("refused"); // the part the refusal names
    QTest::addColumn<QString>("why");
    QTest::newRow("link at the version folder") << "link 9.9"
                                                << "dl/prod/9.9"
                                                << "链接";
    QTest::newRow("link at a middle folder") << "link prod"
                                             << "dl/prod"
                                             << "链接";
    QTest::newRow("link at the download folder") << "link dl"
                                                 << "dl"
                                                 << "链接";
    QTest::newRow("version folder 0775 under a shared group") << "0775 9.9"
                                                              << "dl/prod/9.9"
                                                              << "组";
    QTest::newRow("middle folder 0775 under a shared group") << "0775 prod"
                                                             << "dl/prod"
                                                             << "组";
}

// The package's files would land where the link leads, or in a folder another account can
// swap: the folder is refused, named with its reason, and nothing is made or written there.
void tst_UnpackPaths::linkOrOpenFolderOnThePathIsRefused()
{
    QFETCH(QString, layout);
    QFETCH(QString, refused);
    QFETCH(QString, why);
    const QStringList words = layout.split(' ');
    const QString dl = m_dir->path() + "/dl";
    const QString part = m_dir->path() + '/' + refused;
    const QString target = dl + "/prod/9.9";
    if (words[1] != "dl")
        QVERIFY(QDir().mkpath(part.section('/', 0, -2)));
    if (words[0] == "link") {
        // Another account's link, in a sticky folder every account can write to: root's own
        // links in closed folders are followed.
        const QByteArray holder = encoded(QFileInfo(part).path());
        QVERIFY(::chmod(holder.constData(), 01777) == 0);
        QVERIFY(asNobody([&] { return ::symlink(encoded(victim()).constData(), encoded(part).constData()) == 0; }));
    } else {
        QVERIFY(QDir().mkpath(target));
        // Group 100 holds other accounts: group-writable is writable by others.
        QVERIFY(::chown(encoded(part).constData(), 0, 100) == 0 && ::chmod(encoded(part).constData(), 0775) == 0);
    }
    const Listing before = listing(m_dir->path() + "/dl");
    // The package lies in a closed folder of its own: only the target's path is in question.
    const QString package = documents() + "/new.zip";
    QVERIFY(writeZip(package, {{"setup.exe", "the package's", 0755}, {"prod/", {}, 0755}}));

    hopvane::GZip zip(package.toStdWString());
    QVERIFY(!zip.unzipFile(encoded(target).toStdString()));
    const QString refusal = QString::fromStdWString(zip.folderRefusal());
    QVERIFY2(refusal.contains("“" + part + "”") && refusal.contains(why), qPrintable(refusal));
    QCOMPARE(listing(victim()), victimFiles());
    QCOMPARE(listing(m_dir->path() + "/dl"), before);
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_UnpackPaths::folderSwappedAtAStepLeadsNowhere_data()
{
    using hopvane::CommitStep;
    QTest::addColumn<QString>("what");
    QTest::addColumn<CommitStep>("step");
    QTest::addColumn<int>("count");
    for (const QString what : {"version folder", "staging folder"}) {
        const auto row = [&](const QString &step) { return &QTest::newRow(qPrintable(what + " swapped " + step)); };
        // The package's four files, each before it is made.
        for (int file = 0; file < 4; ++file)
            *row(QStringLiteral("before staged file %1").arg(file)) << what << CommitStep::Staging << file;
        *row("once staged") << what << CommitStep::Staged << 0;
        *row("with the record half written") << what << CommitStep::JournalHalfWritten << 0;
        *row("once the record is written") << what << CommitStep::JournalWritten << 0;
        for (int rename = 0; rename < kRenames; ++rename)
            *row(QStringLiteral("before move %1").arg(rename)) << what << CommitStep::Rename << rename;
        *row("once every file moved") << what << CommitStep::Renamed << 0;
        *row("once the record went") << what << CommitStep::JournalRemoved << 0;
    }
}

// Whatever is swapped for a link, the unpacking goes on in the folder it opened: the files the
// link leads to never change, and the folder the user's update is in ends all new.
void tst_UnpackPaths::folderSwappedAtAStepLeadsNowhere()
{
    QFETCH(QString, what);
    QFETCH(hopvane::CommitStep, step);
    QFETCH(int, count);
    const QString target = m_dir->path() + "/updates/2.0";
    QVERIFY(QDir().mkpath(target) && writeListing(target, oldVersion()));
    QVERIFY(writeZip(m_dir->path() + "/new.zip", newPackage()));
    planned.step = step;
    planned.count = count;
    planned.what = what;
    planned.target = target;
    planned.victim = victim();
    planned.aside = what == "version folder" ? QString(target + ".aside") : QString(m_dir->path() + "/staging.aside");
    hopvane::setCommitStepHook(swapAtStep);

    hopvane::GZip zip(QString(m_dir->path() + "/new.zip").toStdWString());
    const bool unpacked = zip.unzipFile(encoded(target).toStdString());
    QVERIFY(planned.done);
    // The links planted in the victim's folder are the other account's own.
    ::unlink(encoded(victim() + '/' + stagingIn(victim())).constData());
    QCOMPARE(listing(victim()), victimFiles());
    QVERIFY2(unpacked, qPrintable(QString::fromStdWString(zip.folderRefusal())));
    QCOMPARE(withoutStaging(listing(what == "version folder" ? planned.aside : target)), newVersion());
}

// A staged file not flushed before the record could be empty after a crash that the record
// says was committed.
void tst_UnpackPaths::everyStagedFileIsFlushedOnce()
{
    const QString target = m_dir->path() + "/updates/2.0";
    QVERIFY(QDir().mkpath(target));
    std::vector<Entry> package;
    for (int i = 0; i < 40; ++i)
        package.push_back({"file" + std::to_string(i) + ".txt", QByteArray::number(i), 0644});
    QVERIFY(writeZip(m_dir->path() + "/many.zip", package));
    flushed.assign(package.size(), 0);
    hopvane::setCommitStepHook(countFlushes);

    hopvane::GZip zip(QString(m_dir->path() + "/many.zip").toStdWString());
    QVERIFY(zip.unzipFile(encoded(target).toStdString()));
    QCOMPARE(flushed, std::vector<int>(package.size(), 1));
}

// The registration is what leads the program's start to a folder with a commit's leftovers: it
// goes last, after the record and the staging folder with the originals.
void tst_UnpackPaths::stagingFolderGoesBeforeTheRegistration()
{
    const QString target = m_dir->path() + "/updates/2.0";
    QVERIFY(QDir().mkpath(target) && writeListing(target, oldVersion()));
    QVERIFY(writeZip(m_dir->path() + "/new.zip", newPackage()));
    closing.target = target;
    closing.registrations = registrations(documents());
    hopvane::setCommitStepHook(watchClosing);

    hopvane::GZip zip(QString(m_dir->path() + "/new.zip").toStdWString());
    QVERIFY(zip.unzipFile(encoded(target).toStdString()));
    QCOMPARE(closing.seen,
        QStringList(
            {"0: record gone, staging kept, registration kept", "1: record gone, staging gone, registration kept"}));
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(listing(target), newVersion());
}

QTEST_GUILESS_MAIN(tst_UnpackPaths)
#include "tst_unpackpaths.moc"
