#include "ProcessStart.h"
#include "ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

class tst_ProcessStart : public QObject
{
    Q_OBJECT

private slots:
    void refusesWhatCannotStart_data();
    void refusesWhatCannotStart();
    void passesEveryArgumentUnsplit();
    void handlerTakesTheStart();
    void applicationForFileType_data();
    void applicationForFileType();
};

static QString writeScript(const QString &path, const QByteArray &body, bool executable)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

void tst_ProcessStart::refusesWhatCannotStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::newRow("missing") << "Hopvane" << false;
    QTest::newRow("not executable") << "plain" << true;
    QTest::newRow("folder") << "." << false;
}

void tst_ProcessStart::refusesWhatCannotStart()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (create)
        writeScript(path, "exit 0\n", false);
    QVERIFY(!platform::startDetached(path, {QStringLiteral("-hide")}));
}

void tst_ProcessStart::passesEveryArgumentUnsplit()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("args.txt");
    const QString script = writeScript(dir.filePath("fake"),
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.toUtf8() + ".part\"; mv \"" + out.toUtf8()
            + ".part\" \"" + out.toUtf8() + "\"\n",
        true);
    const QStringList args {QStringLiteral("-user_name=张 三"), QString(), QStringLiteral("pause")};
    QVERIFY(platform::startDetached(script, args));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), args.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void tst_ProcessStart::handlerTakesTheStart()
{
    QString program;
    QStringList arguments;
    platform::setDetachedStartHandler([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return false;
    });
    QVERIFY(!platform::startDetached(QStringLiteral("/bin/true"), {QStringLiteral("x")}));
    platform::setDetachedStartHandler(nullptr);
    QCOMPARE(program, QStringLiteral("/bin/true"));
    QCOMPARE(arguments, QStringList {QStringLiteral("x")});
    QVERIFY(platform::startDetached(QStringLiteral("/bin/true")));
}

// Which installed application would open a file: none for the type means the shell refuses
// the file at once instead of starting an opener that finds nothing.
void tst_ProcessStart::applicationForFileType_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("desktopFile"); // "applications/<name>" below the data home: text
    QTest::addColumn<QString>("mimeApps"); // mimeapps.list of the configuration home
    QTest::addColumn<bool>("found");
    const QString viewer = "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\nMimeType=%1;\n";
    QTest::newRow("no application") << "a.pdf" << QString() << QString() << false;
    QTest::newRow("application for the type") << "a.pdf" << viewer.arg("application/pdf") << QString() << true;
    QTest::newRow("application for another type") << "a.pdf" << viewer.arg("image/png") << QString() << false;
    QTest::newRow("deleted application") << "a.pdf" << viewer.arg("application/pdf") + "Hidden=true\n"
                                         << QString() << false;
    QTest::newRow("application for the parent type") << "main.c" << viewer.arg("text/plain") << QString() << true;
    QTest::newRow("added association") << "a.pdf" << QString()
                                       << "[Added Associations]\napplication/pdf=viewer.desktop;\n"
                                       << true;
}

void tst_ProcessStart::applicationForFileType()
{
    QFETCH(QString, file);
    QFETCH(QString, desktopFile);
    QFETCH(QString, mimeApps);
    QFETCH(bool, found);
    QTemporaryDir desktop;
    QHash<QByteArray, QByteArray> saved;
    for (const char *name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
        saved.insert(name, qgetenv(name));
        qputenv(name, QFile::encodeName(desktop.filePath(QString::fromLatin1(name))));
    }
    const auto write = [](const QString &path, const QString &text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
    };
    // The type of a file comes from the system's MIME database; only the applications differ.
    QVERIFY(QDir().mkpath(desktop.filePath("XDG_DATA_DIRS")));
    QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), desktop.filePath("XDG_DATA_DIRS/mime")));
    if (!desktopFile.isEmpty())
        QVERIFY(write(desktop.filePath("XDG_DATA_HOME/applications/viewer.desktop"), desktopFile));
    if (!mimeApps.isEmpty())
        QVERIFY(write(desktop.filePath("XDG_CONFIG_HOME/mimeapps.list"), mimeApps));
    const QString path = desktop.filePath(file);
    QVERIFY(write(path, file.endsWith(".pdf") ? "%PDF-1.4\n" : "int main() {}\n"));

    const bool answer = platform::desktopHasApplicationFor(path);
    // Nothing is started for a file that no application takes.
    const bool opened = found ? false : platform::shellOpen(path);
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        if (it.value().isEmpty())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
    QCOMPARE(answer, found);
    QVERIFY(!opened);
}

QTEST_GUILESS_MAIN(tst_ProcessStart)
#include "tst_processstart.moc"
