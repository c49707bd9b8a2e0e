#include "FontSubstitutions.h"

#include <QFont>
#include <QtTest>

class tst_FontSubstitutions : public QObject
{
    Q_OBJECT
private slots:
    void windowsFamiliesMapped_data();
    void windowsFamiliesMapped();
};

void tst_FontSubstitutions::windowsFamiliesMapped_data()
{
    QTest::addColumn<QString>("family");
    for (const char *family : {"宋体", "新宋体", "微软雅黑", "EUDC"})
        QTest::newRow(family) << QString::fromUtf8(family);
}

void tst_FontSubstitutions::windowsFamiliesMapped()
{
    QFETCH(QString, family);
    platform::registerFontSubstitutions();
    platform::registerFontSubstitutions(); // once only
    // The font database keeps family names in lower case.
    QCOMPARE(QFont::substitutes(family), QStringList({"wenquanyi zen hei"}));
}

QTEST_GUILESS_MAIN(tst_FontSubstitutions)
#include "tst_fontsubstitutions.moc"
