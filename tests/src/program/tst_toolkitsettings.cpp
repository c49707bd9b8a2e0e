// The toolkit settings the program makes around its application object: under X11 no OpenGL
// driver is loaded, unless the user chose an integration of their own, and the programs it
// starts later find the environment as the user left it. The font configuration read beside the
// application object leaves the environment alone while it runs and gives the desktop's start-up
// notice id back (to the toolkit under X11, which takes it out of the environment itself; here,
// offscreen, to the environment).
#include "YDKFontConfigWarmUp.h"
#include "YDKStartup.h"

#include <QtTest>

class tst_ToolkitSettings : public QObject
{
    Q_OBJECT
private slots:
    void openGlIntegration_data();
    void openGlIntegration();
    void startupNoticeId_data();
    void startupNoticeId();
    void cleanup()
    {
        qunsetenv("QT_XCB_GL_INTEGRATION");
        qunsetenv("DESKTOP_STARTUP_ID");
    }
};

void tst_ToolkitSettings::openGlIntegration_data()
{
    QTest::addColumn<bool>("userSet");
    QTest::addColumn<QByteArray>("userValue");
    QTest::addColumn<QByteArray>("whileStarting");
    QTest::newRow("not set") << false << QByteArray() << QByteArray("none");
    QTest::newRow("the user's GLX") << true << QByteArray("xcb_glx") << QByteArray("xcb_glx");
    QTest::newRow("the user's EGL") << true << QByteArray("xcb_egl") << QByteArray("xcb_egl");
    QTest::newRow("set empty: the toolkit's default") << true << QByteArray() << QByteArray();
}

void tst_ToolkitSettings::openGlIntegration()
{
    QFETCH(bool, userSet);
    QFETCH(QByteArray, userValue);
    QFETCH(QByteArray, whileStarting);
    if (userSet)
        qputenv("QT_XCB_GL_INTEGRATION", userValue);
    else
        qunsetenv("QT_XCB_GL_INTEGRATION");

    YDKStartup::prepareToolkit();
    QVERIFY(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));
    QCOMPARE(qgetenv("QT_XCB_GL_INTEGRATION"), whileStarting);

    YDKStartup::settleToolkit();
    QCOMPARE(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"), userSet);
    QCOMPARE(qgetenv("QT_XCB_GL_INTEGRATION"), userValue);
    // Settling twice takes nothing of the user's away.
    YDKStartup::settleToolkit();
    QCOMPARE(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"), userSet);
}

void tst_ToolkitSettings::startupNoticeId_data()
{
    QTest::addColumn<bool>("set");
    QTest::newRow("started with a notice") << true;
    QTest::newRow("started without one") << false;
}

void tst_ToolkitSettings::startupNoticeId()
{
    QFETCH(bool, set);
    if (set)
        qputenv("DESKTOP_STARTUP_ID", "desktop-launcher_TIME4711");
    YDKFontConfigWarmUp fontConfig;
    QVERIFY(!qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"));
    fontConfig.wait();
    QCOMPARE(qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"), set);
    if (set)
        QCOMPARE(qgetenv("DESKTOP_STARTUP_ID"), QByteArray("desktop-launcher_TIME4711"));
    fontConfig.wait();
    QCOMPARE(qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"), set);
}

QTEST_MAIN(tst_ToolkitSettings)
#include "tst_toolkitsettings.moc"
