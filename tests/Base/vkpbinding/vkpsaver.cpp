// Saves a model to one file over and over until it is killed; prints "saved" after the first
// save. Arguments: the engine library, the data file.
#include "VKPEngineUtils.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    VKPModel model = vkp::getEngine(QString::fromLocal8Bit(argv[1])).createModel(0, nullptr);
    VKPTable table = model.table(QStringLiteral("DB"), QStringLiteral("Big"));
    for (int i = 0; i < 20000; ++i) {
        VKPRecord r = table.newRecord();
        r.setStringValue(QStringLiteral("name"), QStringLiteral("记录 %1").arg(i));
        r.setIntValue(QStringLiteral("n"), i);
        table.append(r);
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    for (int round = 0;; ++round) {
        table.record(0).setIntValue(QStringLiteral("round"), round);
        if (FAILED(model.saveToFile(path, 1, 1)))
            return 1;
        if (round == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
