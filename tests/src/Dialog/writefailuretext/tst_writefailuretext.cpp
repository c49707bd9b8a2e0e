// What the user is told of a file that could not be written is in Chinese for every error number
// the system can give: the cause names the folder and never holds the system's English text, and
// the advice says what to do in Chinese.
#include "YDKWriteFailureText.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>
#include <cstring>

class tst_WriteFailureText : public QObject
{
    Q_OBJECT

private slots:
    void toldInChinese_data();
    void toldInChinese();
};

void tst_WriteFailureText::toldInChinese_data()
{
    QTest::addColumn<int>("error");
    QTest::newRow("no number") << 0;
    QTest::newRow("no number (-1)") << -1;
    // Every number the system has a text for, the unused ones between included.
    for (int e = 1; e < 134; ++e)
        QTest::addRow("error %d", e) << e;
}

void tst_WriteFailureText::toldInChinese()
{
    QFETCH(int, error);
    const QString folder = QStringLiteral("/项目/打印文件");
    const QString cause = YDKWriteFailureText::cause(folder, error);
    const QString advice = YDKWriteFailureText::advice(error, QStringLiteral("重新打印"));
    QVERIFY2(cause.contains(QDir::toNativeSeparators(folder)), qPrintable(cause));
    QVERIFY(advice.endsWith(QStringLiteral("重新打印。")));
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QVERIFY2(!cause.contains(latin), qPrintable(cause));
    QVERIFY2(!advice.contains(latin), qPrintable(advice));
    if (error > 0) {
        const QString system = QString::fromLocal8Bit(std::strerror(error));
        QVERIFY2(!cause.contains(system), qPrintable(cause));
    }
}

QTEST_GUILESS_MAIN(tst_WriteFailureText)
#include "tst_writefailuretext.moc"
