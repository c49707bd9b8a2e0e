#include <QtTest>
class tst_Ribbon : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(tst_Ribbon)
#include "tst_ribbon.moc"
