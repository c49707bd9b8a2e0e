#include "ProcessStart.h"

#include <QFile>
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
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 5000);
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

QTEST_GUILESS_MAIN(tst_ProcessStart)
#include "tst_processstart.moc"
