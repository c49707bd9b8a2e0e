#include "RVNException.h"
#include "YDKRangeFormula.h"

#include <QtTest>

class tst_RangeFormula : public QObject
{
    Q_OBJECT
private slots:
    void ranges_data();
    void ranges();
    void malformedGiveEmpty_data();
    void malformedGiveEmpty();
    void illegalMinArgumentThrows();
    void postfix_data();
    void postfix();
    void priority();
    void evaluatePostfixValues_data();
    void evaluatePostfixValues();
};

void tst_RangeFormula::ranges_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("expected");
    QTest::newRow("signs") << "[-5,+5]"
                           << "[-5,5]";
    QTest::newRow("arithmetic ends") << "[10-2,12/4]"
                                     << "[8,3]";
    QTest::newRow("parentheses as brackets") << "(0,10/4)"
                                             << "(0,2.5)";
    QTest::newRow("min") << "[min(3,10/2),12]"
                         << "[3,12]";
    QTest::newRow("max") << "[1,max(7,9)]"
                         << "[1,9]";
    QTest::newRow("group before ends") << "[(1+2)-1,9]"
                                       << "[2,9]";
    QTest::newRow("single precision") << "[0.1+0.2,1]"
                                      << "[0.300000011920929,1]";
    QTest::newRow("untouched operand keeps text") << "[0.50,1]"
                                                  << "[0.50,1]";
    QTest::newRow("min narrowed") << "[min(0.1,0.2),1]"
                                  << "[0.100000001490116,1]";
    QTest::newRow("inf end kept") << "[1/0,5]"
                                  << "[inf,5]";
    QTest::newRow("negative inf end") << "[-1/0,5]"
                                      << "[-inf,5]";
    QTest::newRow("one third") << "[1/3,1]"
                               << "[0.333333343267441,1]";
    QTest::newRow("multiplication first") << "[1+2*3,8]"
                                          << "[7,8]";
    QTest::newRow("sign in group") << "[(-5)*2,0]"
                                   << "[-10,0]";
    QTest::newRow("plus after parenthesis") << "[(+5)*2,0]"
                                            << "[10,0]";
    QTest::newRow("min tie keeps first") << "[min(2,2.0),3]"
                                         << "[2,3]";
    QTest::newRow("extra pieces ignored") << "[1,2],3"
                                          << "[1,2],3";
    QTest::newRow("nested min") << "[min(min(1,2),3),4]"
                                << "[1,4]";
    QTest::newRow("first end inside second") << "[1+1,1+1+1]"
                                             << "[2,3]";
}

void tst_RangeFormula::ranges()
{
    QFETCH(QString, range);
    QFETCH(QString, expected);
    QCOMPARE(evaluateRangeFormula(range), expected);
    QCOMPARE(evaluateRangeFormula(range), expected); // kept from the first evaluation
}

void tst_RangeFormula::malformedGiveEmpty_data()
{
    QTest::addColumn<QString>("range");
    QTest::newRow("empty") << "";
    QTest::newRow("letter") << "[a,5]";
    QTest::newRow("space") << "[1, 5]";
    QTest::newRow("capital MIN") << "[MIN(1,2),3]";
    QTest::newRow("nan group") << "[(1/0),5]";
    QTest::newRow("empty first end") << "[,5]";
    QTest::newRow("empty second end") << "[1,]";
    QTest::newRow("second piece loses its only character") << "[1,2,3]";
    QTest::newRow("no comma") << "[12]";
    QTest::newRow("plus right after bracket") << "[+5,6]";
    QTest::newRow("sign after operator") << "[1*-5,6]";
    QTest::newRow("double minus") << "[2--3,6]";
    QTest::newRow("empty parentheses") << "[()+1,2]";
    QTest::newRow("unbalanced open") << "[(1+2,3]";
    QTest::newRow("unbalanced close") << "[1+2),3]";
    QTest::newRow("min empty argument") << "[min(,2),3]";
    QTest::newRow("min stray parenthesis") << "[min(1),2),3]";
    QTest::newRow("only brackets") << "[]";
    QTest::newRow("operators only") << "[+,-]";
}

void tst_RangeFormula::malformedGiveEmpty()
{
    QFETCH(QString, range);
    QCOMPARE(evaluateRangeFormula(range), QString());
}

void tst_RangeFormula::illegalMinArgumentThrows()
{
    // Evaluated values are kept per text; a text that throws must throw every time.
    for (int round = 0; round < 2; ++round) {
        try {
            evaluateRangeFormula(QStringLiteral("[min(1.2.3,2),5]"));
            QFAIL("no exception");
        } catch (const RVNException &e) {
            QCOMPARE(e.message(), QStringLiteral("Illegal floating number [1.2.3]"));
        }
    }
}

void tst_RangeFormula::postfix_data()
{
    QTest::addColumn<QString>("infix");
    QTest::addColumn<QString>("postfix");
    QTest::newRow("left to right") << "1+2-3"
                                   << "1 2 + 3 - ";
    QTest::newRow("leading sign") << "-5"
                                  << "0 5 - ";
    QTest::newRow("sign in parentheses") << "(-5)"
                                         << "0 5 - ";
    QTest::newRow("precedence") << "1+2*3"
                                << "1 2 3 * + ";
    QTest::newRow("spaces dropped") << "1 + 22"
                                    << "1 22 + ";
    QTest::newRow("division chain") << "8/4/2"
                                    << "8 4 / 2 / ";
    QTest::newRow("group") << "(1+2)*3"
                           << "1 2 + 3 * ";
}

void tst_RangeFormula::postfix()
{
    QFETCH(QString, infix);
    QFETCH(QString, postfix);
    QCOMPARE(infixToPostfix(infix), postfix);
}

void tst_RangeFormula::priority()
{
    QVERIFY(isHigherPriority(QStringLiteral("+"), QStringLiteral("(")));
    QVERIFY(!isHigherPriority(QStringLiteral("+"), QStringLiteral("*")));
    QVERIFY(!isHigherPriority(QStringLiteral("-"), QStringLiteral("-")));
    QVERIFY(isHigherPriority(QStringLiteral("*"), QStringLiteral("+")));
    QVERIFY(!isHigherPriority(QStringLiteral("/"), QStringLiteral("*")));
}

void tst_RangeFormula::evaluatePostfixValues_data()
{
    QTest::addColumn<QString>("postfix");
    QTest::addColumn<QString>("value");
    QTest::newRow("sum") << "2 2 + "
                         << "4";
    QTest::newRow("zero by zero") << "0 0 / "
                                  << "nan";
    QTest::newRow("not a number reads 0") << "x 3 + "
                                          << "3";
    QTest::newRow("operand kept") << "0.50 "
                                  << "0.50";
    QTest::newRow("missing operand") << "1 + "
                                     << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("stray parenthesis") << "1 ) "
                                       << "";
}

void tst_RangeFormula::evaluatePostfixValues()
{
    QFETCH(QString, postfix);
    QFETCH(QString, value);
    QCOMPARE(evaluatePostfix(postfix), value);
}

QTEST_GUILESS_MAIN(tst_RangeFormula)
#include "tst_rangeformula.moc"
