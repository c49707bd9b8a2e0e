/*
 * Checks how RVNTranslations finds its configuration, picks the file list for the current
 * language, and installs and removes the translations. The data rows feed a folder, a name or a
 * locale to load(), and files() shows which paths it collected. The language comes from the
 * default QLocale, which the whole process shares, so cleanup() puts it back to zh_CN after every
 * run.
 */
#include "RVNTranslations.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// YDK_TEST_DATA must expand to a string literal, because QStringLiteral accepts nothing else.
const QString dataDir = QStringLiteral(YDK_TEST_DATA);

// Copies the fixture configuration to `relative` below `root`, creating folders.
bool placeConfig(const QString &root, const QString &relative)
{
    const QString target = root + QLatin1Char('/') + relative;
    // mkpath succeeds when the folder is already there, but QFile::copy refuses to overwrite, so a
    // second call with the same target returns false.
    return QDir().mkpath(QFileInfo(target).absolutePath())
        && QFile::copy(dataDir + QStringLiteral("/TranslationsConfig.xml"), target);
}

// Runs the test in a scratch working folder, as the program resolves "translations" from it.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString &folder)
        : m_old(QDir::currentPath())
    {
        // m_old is filled in the initialiser list, before this change, so it holds the folder to
        // go back to.
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};
} // namespace

class tst_Translations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row,
    // calling cleanup() after each row.
    void pathRules_data();
    void pathRules();
    void failures_data();
    void failures();
    void languageChoice_data();
    void languageChoice();
    void installAndRemove();
};

void tst_Translations::initTestCase()
{
    // Pins the language, as the machine's own locale would otherwise decide which list load()
    // picks.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
}

void tst_Translations::cleanup()
{
    // failures() and languageChoice() change the default locale. Without this reset
    // installAndRemove() would start with en_US, left by the last languageChoice row, and load the
    // English list.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

void tst_Translations::pathRules_data()
{
    QTest::addColumn<QString>("configAt"); // below the scratch folder
    QTest::addColumn<QString>("folder"); // "@" stands for the scratch folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstFile");
    QTest::newRow("folder and name") << "translations/TranslationsConfig.xml"
                                     << "translations"
                                     << "TranslationsConfig.xml"
                                     << "translations/rvn_zh.qm";
    QTest::newRow("trailing backslash") << "translations/TranslationsConfig.xml"
                                        << "translations\\"
                                        << "TranslationsConfig.xml"
                                        << "translations/rvn_zh.qm";
    QTest::newRow("backslash inside") << "lang/zh/TranslationsConfig.xml"
                                      << "lang\\zh"
                                      << "TranslationsConfig.xml"
                                      << "lang/zh/rvn_zh.qm";
    // A name that lacks the fixed file name gets it appended: "lang/" + "x.xml" +
    // "TranslationsConfig.xml" is the path the fixture has to sit at.
    QTest::newRow("fixed name appended to another") << "lang/x.xmlTranslationsConfig.xml"
                                                    << "lang/"
                                                    << "x.xml"
                                                    << "lang/rvn_zh.qm";
    QTest::newRow("empty name") << "translations/TranslationsConfig.xml"
                                << "translations/"
                                << ""
                                << "translations/rvn_zh.qm";
    QTest::newRow("absolute folder") << "abs/TranslationsConfig.xml"
                                     << "@/abs"
                                     << "TranslationsConfig.xml"
                                     << "@/abs/rvn_zh.qm";
    // The folder may name the configuration file itself; the listed files are then looked for
    // beside it, not below it.
    QTest::newRow("folder is the file") << "set/TranslationsConfig.xml"
                                        << "@/set/TranslationsConfig.xml"
                                        << ""
                                        << "@/set/rvn_zh.qm";
}

void tst_Translations::pathRules()
{
    QFETCH(QString, configAt);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, firstFile);
    QTemporaryDir scratch;
    QVERIFY(placeConfig(scratch.path(), configAt));
    // Declared after scratch and so destroyed first: the process leaves the temporary folder
    // before it is deleted, also when a QVERIFY returns early.
    CurrentFolder current(scratch.path());
    folder.replace(QLatin1Char('@'), scratch.path());
    firstFile.replace(QLatin1Char('@'), scratch.path());

    RVNTranslations translations;
    QVERIFY(translations.load(folder, name));
    // The scratch folder holds the configuration and none of the listed .qm files, so load()
    // succeeds without them and only collects their paths.
    QCOMPARE(translations.files().size(), 3);
    QCOMPARE(translations.files().first(), firstFile);
    // Loading again appends.
    QVERIFY(translations.load(folder, name));
    QCOMPARE(translations.files().size(), 6);
}

void tst_Translations::failures_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("locale");
    // The first three rows keep zh_CN, which the configuration lists, so the folder alone makes
    // them fail. The last row pairs the good folder with an unlisted language.
    QTest::newRow("empty folder") << QString() << "zh_CN";
    QTest::newRow("no configuration") << QStringLiteral("/nonexistent/translations") << "zh_CN";
    QTest::newRow("malformed configuration") << dataDir + QStringLiteral("/malformed") << "zh_CN";
    QTest::newRow("language not listed") << dataDir << "fr_FR";
}

void tst_Translations::failures()
{
    QFETCH(QString, folder);
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    RVNTranslations translations;
    QVERIFY(!translations.load(folder, QStringLiteral("TranslationsConfig.xml")));
    QVERIFY(translations.files().isEmpty());
}

void tst_Translations::languageChoice_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("files");
    // The first matching entry wins, letter case ignored: "ZH_cn" before "zh_CN".
    QTest::newRow("zh_CN") << "zh_CN" << QStringList {"rvn_zh.qm", "missing.qm", "vkp_zh.qm"};
    QTest::newRow("en_US") << "en_US" << QStringList {"en.qm"};
}

void tst_Translations::languageChoice()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, files);
    QLocale::setDefault(QLocale(locale));
    RVNTranslations translations;
    QVERIFY(translations.load(dataDir, QStringLiteral("TranslationsConfig.xml")));
    QStringList expected;
    // Each listed name is expected with the configuration's folder in front, missing.qm included.
    for (const QString &f : files)
        expected << dataDir + QLatin1Char('/') + f;
    QCOMPARE(translations.files(), expected);
}

void tst_Translations::installAndRemove()
{
    const char *vkpText = "Platform engine file %1 does not exist";
    QCOMPARE(QCoreApplication::translate("RVN", "Prompt"), QStringLiteral("Prompt"));
    // Held by pointer so that the test can choose the moment of destruction below.
    auto translations = std::make_unique<RVNTranslations>();
    QVERIFY(translations->load(dataDir, QStringLiteral("TranslationsConfig.xml")));
    // The missing file installs an empty translator and does not stop the others.
    QVERIFY(translations->install());
    QCOMPARE(QCoreApplication::translate("RVN", "Prompt"), QStringLiteral("提示"));
    QCOMPARE(QCoreApplication::translate("VKP", vkpText), QStringLiteral("平台引擎文件 %1 不存在"));
    QCOMPARE(QCoreApplication::translate("RVN", "Untranslated"), QStringLiteral("Untranslated"));

    // Destroying the object has to take its translators out of the application, after which
    // translate() gives back the source text.
    translations.reset();
    QCOMPARE(QCoreApplication::translate("RVN", "Prompt"), QStringLiteral("Prompt"));
    QCOMPARE(QCoreApplication::translate("VKP", vkpText), QString::fromLatin1(vkpText));
}

// Creates a QCoreApplication without a GUI, which installing translators needs.
QTEST_GUILESS_MAIN(tst_Translations)
#include "tst_translations.moc"
