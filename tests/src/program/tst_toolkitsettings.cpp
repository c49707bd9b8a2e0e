// The toolkit settings the program makes around its application object: under X11 no OpenGL
// driver is loaded, unless the user chose an integration of their own, and the programs it
// starts later find the environment as the user left it.
#include "YDKStartup.h"

#include <QtTest>

class tst_ToolkitSettings : public QObject
{
    Q_OBJECT
private slots:
    void openGlIntegration_data();
    void openGlIntegration();
    void cleanup() { qunsetenv("QT_XCB_GL_INTEGRATION"); }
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

QTEST_MAIN(tst_ToolkitSettings)
#include "tst_toolkitsettings.moc"
