/*
 * Checks that Windows font family names lead to the fonts supplied in their place, by reading Qt's
 * substitution table. The registry entry for the user-defined character font is written first, to
 * a file in a temporary folder, because registering the substitutions is expected to pick it up.
 */
#include "FontSubstitutions.h"
#include "Registry.h"

#include <QFont>
#include <QTemporaryDir>
#include <QtTest>

class tst_FontSubstitutions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowsFamiliesMapped_data();
    void windowsFamiliesMapped();
    void eudcFontLoadedOnce();

private:
    QTemporaryDir m_dir;
};

void tst_FontSubstitutions::initTestCase()
{
    // Start-up reads the user-defined character font from the registry: ours names the program's.
    qputenv("YDK_REGISTRY_FILE", m_dir.filePath(QStringLiteral("registry")).toUtf8());
    platform::RegistryValue value;
    value.string = YDK_PROGRAM_FILES "/YDK.tte";
    QCOMPARE(
        platform::registrySetValue(platform::RegistryRoot::CurrentUser, "EUDC\\936", "SystemDefaultEUDCFont", value),
        platform::REG_SUCCESS);
}

void tst_FontSubstitutions::windowsFamiliesMapped_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("substitutes");
    // The font database keeps family names in lower case.
    for (const char *family : {"宋体", "新宋体", "微软雅黑"})
        QTest::newRow(family) << QString::fromUtf8(family) << QStringList {"wenquanyi zen hei"};
    QTest::newRow("EUDC") << "EUDC" << QStringList {"ydk eudc", "wenquanyi zen hei"};
}

void tst_FontSubstitutions::windowsFamiliesMapped()
{
    QFETCH(QString, family);
    QFETCH(QStringList, substitutes);
    platform::registerFontSubstitutions();
    platform::registerFontSubstitutions(); // once only
    // The whole list is compared, so a second registration that appended its families again would
    // fail here.
    QCOMPARE(QFont::substitutes(family), substitutes);
}

void tst_FontSubstitutions::eudcFontLoadedOnce()
{
    QVERIFY(platform::useEudcFont(QStringLiteral(YDK_PROGRAM_FILES "/YDK.tte")));
    // Loading the font again must not add its family twice or move it behind the fallback.
    QCOMPARE(QFont::substitutes(QStringLiteral("EUDC")), QStringList({"ydk eudc", "wenquanyi zen hei"}));
    QVERIFY(!platform::useEudcFont(QStringLiteral(YDK_PROGRAM_FILES "/YDK.euf")));
}

// Qt's font database needs a GUI application object, which this main creates.
QTEST_MAIN(tst_FontSubstitutions)
#include "tst_fontsubstitutions.moc"
