// Unpacking a package (modes kept; unsafe names, bombs and damaged entries refused) and the
// installer starts by kind.
#include "GLog.h"
#include "GUtil.h"
#include "GZip.h"
#include "InstallerStart.h"
#include "PackageZip.h"
#include "ShellOpen.h"

#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace hopvane;
using namespace packagetest;

class tst_GZip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void unpacksFilesFoldersAndModes();
    void modesAreMasked_data();
    void modesAreMasked();
    void refusesUnsafeNames_data();
    void refusesUnsafeNames();
    void refusesWhatUnpacksPastTheBound_data();
    void refusesWhatUnpacksPastTheBound();
    void unpackBound();
    void unpacksAsManyEntriesAsAllowed();
    void entryNotWrittenRefusesThePackage_data();
    void entryNotWrittenRefusesThePackage();
    void refusesWhatIsNoGoodZip_data();
    void refusesWhatIsNoGoodZip();
    void installerStarts();
    void installerWithoutExecuteBitStarts_data();
    void installerWithoutExecuteBitStarts();
    void filesWithoutFolderEntries_data();
    void filesWithoutFolderEntries();
    void zip64MemberSizeIsItsOwn();
    void zip64FieldReadWithinItsBounds_data();
    void zip64FieldReadWithinItsBounds();

private:
    QByteArray log() const;
    QString path(const QString &name) const { return m_dir->path() + '/' + name; }
    QTemporaryDir m_documents;
    QScopedPointer<QTemporaryDir> m_dir;
};

namespace {
unsigned modeOf(const QString &file)
{
    struct stat info;
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? unsigned(info.st_mode) & 0777u : 0u;
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

void tst_GZip::initTestCase()
{
    qputenv("YDK_COMMON_DOCUMENTS_DIR", m_documents.path().toUtf8());
}

void tst_GZip::init()
{
    m_dir.reset(new QTemporaryDir);
    QFile::remove(QString::fromStdString(hopvane::logFilePath()));
}

QByteArray tst_GZip::log() const
{
    return contents(QString::fromStdString(hopvane::logFilePath()));
}

void tst_GZip::unpacksFilesFoldersAndModes()
{
    QVERIFY(writeZip(path("setup.zip"),
        {{"setup.exe", "#!/bin/sh\n", 0755}, {"sub/", {}, 0755}, {"sub/a.txt", "a", 0640}, {"plain.txt", "p", 0},
            {"old.txt", "new", 0644}}));
    {
        QFile old(path("old.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old and longer");
    }
    GZip zip(path("setup.zip").toStdWString());
    QCOMPARE(QString::fromStdWString(zip.folder()), m_dir->path());
    QVERIFY(zip.unzipFile());
    QCOMPARE(contents(path("setup.exe")), QByteArray("#!/bin/sh\n"));
    QCOMPARE(modeOf(path("setup.exe")), 0755u);
    QCOMPARE(contents(path("sub/a.txt")), QByteArray("a"));
    QCOMPARE(modeOf(path("sub/a.txt")), 0640u);
    QCOMPARE(contents(path("plain.txt")), QByteArray("p"));
    QCOMPARE(modeOf(path("plain.txt")), 0644u);
    QCOMPARE(contents(path("old.txt")), QByteArray("new"));
}

void tst_GZip::modesAreMasked_data()
{
    QTest::addColumn<unsigned>("recorded"); // 0: a zip made without Unix bits
    QTest::addColumn<unsigned>("unpacked");
    QTest::newRow("0777 loses group and world write") << 0777u << 0755u;
    QTest::newRow("0666") << 0666u << 0644u;
    QTest::newRow("set-uid") << 04755u << 0755u;
    QTest::newRow("set-gid and sticky") << 03775u << 0755u;
    QTest::newRow("0400 stays owner-writable") << 0400u << 0600u;
    QTest::newRow("no Unix bits") << 0u << 0644u;
}

void tst_GZip::modesAreMasked()
{
    QFETCH(unsigned, recorded);
    QFETCH(unsigned, unpacked);
    QVERIFY(writeZip(path("setup.zip"), {{"setup.exe", "x", recorded}}));
    GZip zip(path("setup.zip").toStdWString());
    QVERIFY(zip.unzipFile());
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path("setup.exe")).constData(), &info), 0);
    QCOMPARE(unsigned(info.st_mode) & 07777u, unpacked);
}

void tst_GZip::refusesUnsafeNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("parent") << QByteArray("../evil.sh");
    QTest::newRow("parent inside") << QByteArray("a/../../evil.sh");
    QTest::newRow("backslash parent") << QByteArray("a\\..\\..\\evil.sh");
    QTest::newRow("absolute") << QByteArray("/tmp/evil.sh");
    QTest::newRow("leading backslash") << QByteArray("\\evil.sh");
    QTest::newRow("drive") << QByteArray("C:evil.sh");
    QTest::newRow("control character") << QByteArray("a\x01b.sh");
    QTest::newRow("line feed") << QByteArray("setup\n.exe");
    QTest::newRow("current folder only") << QByteArray("./");
}

// One unsafe entry makes the whole package damaged: nothing of it is unpacked, not even the
// entries before it, and the log says which entry.
void tst_GZip::refusesUnsafeNames()
{
    QFETCH(QByteArray, name);
    QVERIFY(QDir().mkpath(path("pkg")));
    QVERIFY(writeZip(path("pkg/setup.zip"), {{"ok.txt", "ok", 0644}, {name.toStdString(), "bad", 0755}}));
    GZip zip(path("pkg/setup.zip").toStdWString());
    QVERIFY(!zip.unzipFile());
    QVERIFY(QString::fromStdWString(zip.refusal()).contains(QStringLiteral("路径不安全")));
    QCOMPARE(QDir(path("pkg")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {QStringLiteral("setup.zip")});
    QVERIFY(!QFile::exists(path("evil.sh")));
    QVERIFY(!QFile::exists("/tmp/evil.sh") || contents("/tmp/evil.sh") != "bad");
    QVERIFY(!isSafeEntryName(name.toStdString()) || !isSafeEntryName(QString::fromLatin1(name).toStdWString()));
    QVERIFY(log().contains("GLOG_ERROR"));
    QVERIFY(log().contains(toNarrow(L"更新包已损坏").c_str()));
    // The log ends its lines with CR LF, a line feed in the name too.
    QVERIFY(log().contains(QByteArray(name).replace("\n", "\r\n")));
}

void tst_GZip::refusesWhatUnpacksPastTheBound_data()
{
    QTest::addColumn<int>("mebibytes"); // what the entry inflates to
    QTest::addColumn<qint64>("claimed"); // what it says it holds; -1: the truth
    QTest::addColumn<bool>("refusedAsDamaged");
    QTest::newRow("1 GiB of zeros") << 1024 << qint64(-1) << true;
    QTest::newRow("just past the floor") << int(kUnpackFloor >> 20) + 1 << qint64(-1) << true;
    // Claiming a harmless size: reading stops there, and the checksum fails the entry.
    QTest::newRow("1 GiB claiming 1000 bytes") << 1024 << qint64(1000) << false;
}

// A zip bomb is refused before anything is written when it says what it holds, and stops at what
// it claims when it lies; either way nothing is left and no time or disk is spent on it.
void tst_GZip::refusesWhatUnpacksPastTheBound()
{
    QFETCH(int, mebibytes);
    QFETCH(qint64, claimed);
    QFETCH(bool, refusedAsDamaged);
    const ZeroDeflate entry = zeroDeflate(mebibytes);
    QVERIFY(QDir().mkpath(path("pkg")));
    QVERIFY(writeRawZip(path("pkg/setup.zip"), "setup.exe", entry, claimed < 0 ? entry.size : quint64(claimed)));
    QVERIFY(QFileInfo(path("pkg/setup.zip")).size() < 2 * 1024 * 1024);
    GZip zip(path("pkg/setup.zip").toStdWString());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!zip.unzipFile());
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(zip.refusal().empty(), !refusedAsDamaged);
    if (refusedAsDamaged) {
        QVERIFY(QString::fromStdWString(zip.refusal()).contains(QStringLiteral("超出上限")));
        QVERIFY(log().contains(toNarrow(L"更新包已损坏").c_str()));
    }
    QCOMPARE(QDir(path("pkg")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {QStringLiteral("setup.zip")});
}

void tst_GZip::unpackBound()
{
    const std::uint64_t mib = 1024 * 1024;
    // A multiple of the package, a floor for small ones, never past the free room.
    QCOMPARE(maxUnpackedSize(10 * mib, UINT64_MAX), kUnpackFactor * 10 * mib);
    QCOMPARE(maxUnpackedSize(1000, UINT64_MAX), kUnpackFloor);
    QCOMPARE(maxUnpackedSize(10 * mib, 5 * mib), 5 * mib);
    QCOMPARE(maxUnpackedSize(UINT64_MAX / 2, UINT64_MAX), UINT64_MAX);
    QCOMPARE(maxUnpackedSize(0, 0), std::uint64_t(0));
}

// A package of exactly as many entries as allowed unpacks whole (one more is refused before anything
// is written: the update worker's tests).
void tst_GZip::unpacksAsManyEntriesAsAllowed()
{
    std::vector<Entry> entries;
    for (std::uint64_t i = 0; i < kMaxUnpackEntries; ++i)
        entries.push_back({"f" + std::to_string(i), QByteArray::number(qulonglong(i)), 0644});
    // Each file is flushed on its own: on a memory disk where there is one, the disk's half minute
    // is spared.
    QTemporaryDir memory(QStringLiteral("/dev/shm/tst_gzip-XXXXXX"));
    const QString folder = memory.isValid() ? memory.path() : path("pkg");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeZip(folder + "/setup.zip", entries));
    GZip zip(QString(folder + "/setup.zip").toStdWString());
    QVERIFY2(zip.unzipFile(), qPrintable(QString::fromStdWString(zip.refusal())));
    QVERIFY(zip.refusal().empty());
    const QStringList unpacked = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(std::uint64_t(unpacked.size()), kMaxUnpackEntries + 1);
    QVERIFY(unpacked.contains("setup.zip"));
    QCOMPARE(contents(folder + "/f0"), QByteArray("0"));
    QCOMPARE(contents(folder + "/f9999"), QByteArray("9999"));
}

void tst_GZip::entryNotWrittenRefusesThePackage_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("a file where its folder goes") << "file for folder";
    QTest::newRow("a folder in the way") << "folder";
    QTest::newRow("a read-only file in the way") << "read-only";
    QTest::newRow("short write on a full disk") << "full";
}

// A package is installed whole or not at all: an entry that cannot be written in full refuses
// it, and the target folder is left exactly as it was (the file the package would replace
// included), without the entries written before.
void tst_GZip::entryNotWrittenRefusesThePackage()
{
    QFETCH(QString, obstacle);
    const QString target = path("install");
    QVERIFY(QDir().mkpath(target));
    QStringList mounted;
    auto unmount = qScopeGuard([&] {
        for (const QString &point : qAsConst(mounted))
            QProcess::execute("umount", {point});
    });
    const auto mountSmall = [&](const QString &point, const char *size) {
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", QStringLiteral("size=%1").arg(size), "tmpfs", point}) != 0)
            return false;
        mounted.prepend(point);
        return true;
    };
    const auto writeFile = [](const QString &file, const QByteArray &bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    if (obstacle == "full" && !mountSmall(target, "256k"))
        QSKIP("a small file system needs mount rights");
    QVERIFY(writeFile(target + "/old.txt", "old"));
    std::vector<Entry> entries {{"old.txt", "new", 0644}, {"sub/", {}, 0755}, {"sub/a.txt", "a", 0644}};
    if (obstacle == "file for folder") {
        QVERIFY(writeFile(target + "/deep", "no folder"));
        entries.push_back({"deep/setup.exe", "x", 0755});
    } else if (obstacle == "folder") {
        QVERIFY(QDir().mkpath(target + "/setup.exe"));
        entries.push_back({"setup.exe", "x", 0755});
    } else if (obstacle == "read-only") {
        // The owner may write any file: for root the file sits on a read-only file system.
        const QString ro = target + "/ro";
        QVERIFY(QDir().mkpath(ro));
        if (::geteuid() == 0 && !mountSmall(ro, "64k"))
            QSKIP("a read-only file system needs mount rights");
        QVERIFY(writeFile(ro + "/setup.exe", "old installer"));
        QVERIFY(QFile::setPermissions(ro + "/setup.exe", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        if (::geteuid() == 0)
            QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", ro}), 0);
        entries.push_back({"ro/setup.exe", "new installer", 0755});
    } else {
        // Each small file takes a page of its own: the sizes the package claims fit the free
        // room, its files do not, and the last one is cut short.
        for (int i = 0; i < 40; ++i)
            entries.push_back({"small" + std::to_string(i) + ".txt", "s", 0644});
        entries.push_back({"setup.exe", QByteArray(150 * 1024, '\0'), 0755});
    }
    const auto listing = [&target] {
        QStringList found;
        QDirIterator it(target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            found << QDir(target).relativeFilePath(file)
                    + (it.fileInfo().isDir() ? QString("/") : ": " + QString::fromUtf8(contents(file)));
        }
        found.sort();
        return found;
    };
    const QStringList before = listing();
    QVERIFY(writeZip(path("setup.zip"), entries));
    GZip zip(path("setup.zip").toStdWString());
    QVERIFY(!zip.unzipFile(QFile::encodeName(target).toStdString()));
    QVERIFY(zip.refusal().empty());
    QVERIFY(log().contains(toNarrow(L"解压时出错，无法写入文件").c_str()));
    QCOMPARE(listing(), before);
    QCOMPARE(contents(target + "/old.txt"), QByteArray("old"));
}

void tst_GZip::refusesWhatIsNoGoodZip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no zip") << "text";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("no entries") << "empty";
    QTest::newRow("damaged entry") << "damaged";
    // A good package, but not one only the user could have put there as it is.
    QTest::newRow("link at the package's name") << "link";
    QTest::newRow("package every account may write") << "open";
}

void tst_GZip::refusesWhatIsNoGoodZip()
{
    QFETCH(QString, kind);
    const QString zipPath = path("setup.zip");
    if (kind == "text") {
        QFile file(zipPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no zip archive at all, just text");
    } else if (kind == "empty") {
        QVERIFY(writeZip(zipPath, {}));
    } else if (kind == "damaged") {
        QByteArray data(20000, 'a');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char('a' + (i * 7919) % 26);
        QVERIFY(writeZip(zipPath, {{"setup.exe", data, 0755}}));
        QFile file(zipPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Inside the compressed data, which follows the 39 bytes of the local header.
        for (int i = 45; i < 60; ++i)
            bytes[i] = char(bytes[i] ^ 0x5a);
        file.seek(0);
        file.write(bytes);
    } else if (kind == "link") {
        QVERIFY(writeZip(path("elsewhere.zip"), {{"setup.exe", "#!/bin/sh\n", 0755}}));
        QVERIFY(QFile::link(path("elsewhere.zip"), zipPath));
    } else if (kind == "open") {
        QVERIFY(writeZip(zipPath, {{"setup.exe", "#!/bin/sh\n", 0755}}));
        QVERIFY(::chmod(QFile::encodeName(zipPath).constData(), 0666) == 0);
    }
    bool unpacked = false;
    try {
        GZip zip(zipPath.toStdWString());
        QVERIFY(kind == "empty" || kind == "damaged");
        unpacked = zip.unzipFile();
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString(error.what()), QString("file not found or unsupported file"));
        QVERIFY(kind != "damaged");
    }
    QVERIFY(!unpacked);
    QVERIFY(!QFile::exists(path("setup.exe")));
}

void tst_GZip::installerStarts()
{
    // A program starts detached; one that cannot be executed goes to the shell's open.
    const QString marker = path("marker");
    QFile script(path("setup.exe"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(installerScript(marker));
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(runExe(path("setup.exe").toStdWString()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    QVERIFY(log().contains(toNarrow(L"CreateProcess成功").c_str()));

    QStringList opened;
    platform::setShellOpenHandler([&opened](const QString &target) {
        opened << target;
        return true;
    });
    QVERIFY(runExe(path("missing.exe").toStdWString()));
    QVERIFY(log().contains(toNarrow(L"尝试使用ShellExecuteEx").c_str()));
    QVERIFY(runFile(path("readme.bat").toStdWString()));
    QCOMPARE(opened, QStringList({path("missing.exe"), path("readme.bat")}));
    platform::setShellOpenHandler(nullptr);

    // No installer database program here: the start fails and is logged.
    QVERIFY(!runMsi(path("setup msi.msi").toStdWString()));
    QVERIFY(log().contains("msiexec.exe /i \"" + path("setup msi.msi").toUtf8() + '"'));
    QVERIFY(log().contains(toNarrow(L"运行安装程序失败").c_str()));
}

void tst_GZip::installerWithoutExecuteBitStarts_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("downloaded program, saved 0644") << "exe";
    QTest::newRow("downloaded script of another kind") << "file";
    QTest::newRow("zip entry without Unix bits") << "zip";
}

void tst_GZip::installerWithoutExecuteBitStarts()
{
    // The real process start, no hook: the installer must run whatever bits its package gave.
    QFETCH(QString, form);
    const QString marker = path("marker");
    const QString installer = path(form == "file" ? "setup.run" : "setup.exe");
    if (form == "zip") {
        QVERIFY(writeZip(path("setup.zip"), {{"setup.exe", installerScript(marker), 0}}));
        GZip zip(path("setup.zip").toStdWString());
        QVERIFY(zip.unzipFile());
    } else {
        QFile script(installer);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(installerScript(marker));
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    QCOMPARE(modeOf(installer), 0644u);
    QVERIFY(form == "file" ? runFile(installer.toStdWString()) : runExe(installer.toStdWString()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    QCOMPARE(modeOf(installer), 0744u);
}

void tst_GZip::filesWithoutFolderEntries_data()
{
    QTest::addColumn<QStringList>("names"); // a name ending in "/" is a folder entry
    QTest::addColumn<bool>("whole");
    QTest::newRow("no folder entries") << QStringList {"setup.exe", "sub/deeper/data.txt", "sub/b.txt"} << true;
    QTest::newRow("folder entry after its file") << QStringList {"setup.exe", "sub/data.txt", "sub/"} << true;
    // The folders are made as a folder entry's are: never through a link.
    QTest::newRow("a link where its folder goes") << QStringList {"setup.exe", "link/data.txt"} << false;
}

// Many zip tools write no folder entries: the package unpacks whole all the same, its folders
// made inside the target folder.
void tst_GZip::filesWithoutFolderEntries()
{
    QFETCH(QStringList, names);
    QFETCH(bool, whole);
    const QString target = path("install");
    const QString elsewhere = path("elsewhere");
    QVERIFY(QDir().mkpath(target) && QDir().mkpath(elsewhere));
    QVERIFY(QFile::link(elsewhere, target + "/link"));
    std::vector<Entry> entries;
    for (const QString &name : names)
        entries.push_back({name.toStdString(), name.endsWith('/') ? QByteArray() : name.toUtf8(), 0644});
    QVERIFY(writeZip(path("setup.zip"), entries));
    GZip zip(path("setup.zip").toStdWString());
    QCOMPARE(zip.unzipFile(QFile::encodeName(target).toStdString()), whole);
    for (const QString &name : names) {
        if (!name.endsWith('/'))
            QCOMPARE(contents(target + '/' + name), whole ? name.toUtf8() : QByteArray("<missing>"));
    }
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A member of more than 4 GiB records its size in its zip64 field: the refusal names that size,
// not the 32-bit field's marker.
void tst_GZip::zip64MemberSizeIsItsOwn()
{
    const quint64 claimed = 5ull << 30;
    QVERIFY(writeRawZip(path("setup.zip"), "setup.exe", zeroDeflate(1), claimed));
    GZip zip(path("setup.zip").toStdWString());
    QVERIFY(!zip.unzipFile(QFile::encodeName(path("install")).toStdString()));
    const QString refusal = QString::fromStdWString(zip.refusal());
    QVERIFY2(refusal.contains(QString::number(claimed)) && !refusal.contains("4294967295"), qPrintable(refusal));
}

namespace {
// A field of the extra: its id, its claimed size (-1: that of data) and its data, little-endian.
QByteArray field(quint16 id, const QByteArray &data, int claimed = -1)
{
    const quint16 size = quint16(claimed < 0 ? data.size() : claimed);
    return QByteArray(1, char(id & 0xff)) + char(id >> 8) + char(size & 0xff) + char(size >> 8) + data;
}

QByteArray eightBytes(quint64 value)
{
    QByteArray bytes;
    for (int i = 0; i < 8; ++i)
        bytes += char((value >> (8 * i)) & 0xff);
    return bytes;
}

constexpr quint64 kMarker = 0xFFFFFFFFu;
} // namespace

void tst_GZip::zip64FieldReadWithinItsBounds_data()
{
    QTest::addColumn<QByteArray>("memory"); // the extra field and what follows it
    QTest::addColumn<int>("length"); // of the extra field
    QTest::addColumn<quint64>("compressedBefore"); // the central directory's 32-bit value
    QTest::addColumn<quint64>("uncompressed");
    QTest::addColumn<quint64>("compressed");
    const quint64 big = 5ull << 30;
    const quint64 packed = 6ull << 30;
    const QByteArray both = field(1, eightBytes(big) + eightBytes(packed));
    QTest::newRow("both sizes") << both << both.size() << kMarker << big << packed;
    const QByteArray one = field(1, eightBytes(big));
    QTest::newRow("uncompressed size alone") << one << one.size() << quint64(1000) << big << quint64(1000);
    const QByteArray after = field(0x7075, "xyz") + one;
    QTest::newRow("after another field") << after << after.size() << quint64(1000) << big << quint64(1000);
    QTest::newRow("too short for the compressed size") << one << one.size() << kMarker << big << kMarker;
    // The field says 16 bytes, the extra ends after 8 of them: what follows is not the entry's.
    QTest::newRow("field running past the extra") << both << 12 << kMarker << kMarker << kMarker;
    const QByteArray second = field(0x7075, "xyz") + both;
    QTest::newRow("second field running past the extra")
        << second << second.size() - 1 << kMarker << kMarker << kMarker;
}

// A member's zip64 sizes are read from its field only where the field lies within the extra
// field: one that claims more says nothing, whatever bytes lie beyond.
void tst_GZip::zip64FieldReadWithinItsBounds()
{
    QFETCH(QByteArray, memory);
    QFETCH(int, length);
    QFETCH(quint64, compressedBefore);
    std::uint64_t uncompressed = kMarker;
    std::uint64_t compressed = compressedBefore;
    readZip64Sizes(
        uncompressed, compressed, reinterpret_cast<const unsigned char *>(memory.constData()), std::size_t(length));
    QTEST(quint64(uncompressed), "uncompressed");
    QTEST(quint64(compressed), "compressed");
}

QTEST_GUILESS_MAIN(tst_GZip)
#include "tst_gzip.moc"
