// The web-browser control in its host: registration under its class id, navigation by the
// spellings callers use, the desktop's browser (captured), the link for opening again, the
// silent flag and calls it does not know.
#include "BrowserControl.h"
#include "QAxWidget.h"
#include "ShellOpen.h"

#include <QTextBrowser>
#include <QtTest>

class tst_BrowserControl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hostedUnderItsClassId_data();
    void hostedUnderItsClassId();
    void navigateSpellings_data();
    void navigateSpellings();
    void refusedOpenStaysVisibleAndLinkRetries();
    void silentFlag();
    void unknownCallsAnswerNothing_data();
    void unknownCallsAnswerNothing();

private:
    QStringList m_opened;
    bool m_accept = true;
};

void tst_BrowserControl::initTestCase()
{
    BrowserControl::registerControl();
}

void tst_BrowserControl::init()
{
    m_opened.clear();
    m_accept = true;
    platform::setShellOpenHandler([this](const QString &target) {
        m_opened.append(target);
        return m_accept;
    });
}

void tst_BrowserControl::cleanup()
{
    platform::setShellOpenHandler(nullptr);
}

void tst_BrowserControl::hostedUnderItsClassId_data()
{
    QTest::addColumn<QString>("classId");
    QTest::newRow("braces") << "{8856F961-340A-11D0-A96B-00C04FD705A2}";
    QTest::newRow("lower case, no braces") << "8856f961-340a-11d0-a96b-00c04fd705a2";
}

void tst_BrowserControl::hostedUnderItsClassId()
{
    QFETCH(QString, classId);
    QAxWidget host;
    QVERIFY(host.setControl(classId));
    auto *control = dynamic_cast<BrowserControl *>(host.controlObject());
    QVERIFY(control);
    // The control's page fills the host.
    QVERIFY(control->view());
    QCOMPARE(control->view()->parentWidget(), &host);
    QVERIFY(control->shownText().isEmpty());
    QVERIFY(m_opened.isEmpty());
}

void tst_BrowserControl::navigateSpellings_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QVariantList>("values");
    const QString address = QStringLiteral("http://127.0.0.1:1/go.php?token=a%2Bb%26c&referer=forum.php%3fmod%3dpost");
    QTest::newRow("as the design writes it") << QByteArray("Navigate(const QString&)") << QVariantList {address};
    QTest::newRow("blanks and case") << QByteArray(" navigate ( QString ) ") << QVariantList {address};
    QTest::newRow("bare name") << QByteArray("Navigate") << QVariantList {address};
    QTest::newRow("all five values") << QByteArray("Navigate(QString,QVariant,QVariant,QVariant,QVariant)")
                                     << QVariantList {address, 0, QString(), QVariant(), QVariant()};
}

void tst_BrowserControl::navigateSpellings()
{
    QFETCH(QByteArray, signature);
    QFETCH(QVariantList, values);
    QAxWidget host(QString::fromLatin1(BrowserControl::ClassId));
    auto *control = static_cast<BrowserControl *>(host.controlObject());
    control->view();
    host.dynamicCall(signature.constData(), values);
    const QString address = values.at(0).toString();
    // Opened exactly as given: the encoded parts reach the desktop still encoded.
    QCOMPARE(m_opened, QStringList {address});
    QCOMPARE(host.dynamicCall("LocationURL").toString(), address);
    QCOMPARE(control->navigations(), QStringList {address});
    QVERIFY(control->shownText().contains(address));
    QVERIFY(control->shownText().contains(QStringLiteral("已在系统浏览器中打开")));

    // A second page replaces the first on show; both are kept in order.
    host.dynamicCall("Navigate(const QString&)", QStringLiteral("http://127.0.0.1:1/two"));
    QCOMPARE(control->navigations(), (QStringList {address, "http://127.0.0.1:1/two"}));
    QVERIFY(!control->shownText().contains(address));
}

void tst_BrowserControl::refusedOpenStaysVisibleAndLinkRetries()
{
    QAxWidget host(QString::fromLatin1(BrowserControl::ClassId));
    auto *control = static_cast<BrowserControl *>(host.controlObject());
    auto *page = control->view()->findChild<QTextBrowser *>();
    QVERIFY(page);
    m_accept = false;
    const QString address = QStringLiteral("http://127.0.0.1:1/resources/规范说明/a_b.html");
    QVERIFY(!control->navigate(address));
    QCOMPARE(host.dynamicCall("LocationURL").toString(), address);
    QVERIFY(control->shownText().contains(QStringLiteral("未能打开")));
    QVERIFY(control->shownText().contains(address));

    // The shown link opens the address as it was given, and the text follows the outcome.
    m_accept = true;
    emit page->anchorClicked(QUrl(QStringLiteral("#")));
    QCOMPARE(m_opened, (QStringList {address, address}));
    QVERIFY(control->shownText().contains(QStringLiteral("已在系统浏览器中打开")));
    QCOMPARE(control->navigations(), QStringList {address});
}

void tst_BrowserControl::silentFlag()
{
    QAxWidget host(QString::fromLatin1(BrowserControl::ClassId));
    auto *control = static_cast<BrowserControl *>(host.controlObject());
    QCOMPARE(host.dynamicCall("Silent"), QVariant(false));
    host.dynamicCall("Silent", true);
    QVERIFY(control->isSilent());
    QCOMPARE(host.dynamicCall("silent"), QVariant(true));
    host.dynamicCall("Silent(bool)", false);
    QVERIFY(!control->isSilent());
}

void tst_BrowserControl::unknownCallsAnswerNothing_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("navigate without address") << QByteArray("Navigate()") << QVariantList {};
    QTest::newRow("navigate, signature longer than values") << QByteArray("Navigate(QString)") << QVariantList {};
    QTest::newRow("navigate, six values")
        << QByteArray("Navigate") << QVariantList {"http://127.0.0.1:1/", 0, 0, 0, 0, 0};
    QTest::newRow("unknown method") << QByteArray("GoBack()") << QVariantList {};
    QTest::newRow("silent with two values") << QByteArray("Silent") << QVariantList {true, true};
}

void tst_BrowserControl::unknownCallsAnswerNothing()
{
    QFETCH(QByteArray, signature);
    QFETCH(QVariantList, values);
    QAxWidget host(QString::fromLatin1(BrowserControl::ClassId));
    auto *control = static_cast<BrowserControl *>(host.controlObject());
    QVERIFY(!host.dynamicCall(signature.constData(), values).isValid());
    QVERIFY(m_opened.isEmpty());
    QVERIFY(control->navigations().isEmpty());
    QVERIFY(!control->isSilent());
}

QTEST_MAIN(tst_BrowserControl)
#include "tst_browsercontrol.moc"
