// Saves one table of a project over and over, as a user would, for the kill test: each round
// writes the next version number into a cell and saves the tab, then reports "saved N". With
// "final K" it stops after K rounds and closes the container, whose final upload saves and
// sends version K + 1, reported once it is done.
// Run: savekill_helper PROGRAM_FOLDER PROJECT_ID TABLE_ID [final K]
#include "CellControl.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"

#include <QApplication>
#include <QtCrypto>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The request token is enciphered as the program's start-up makes possible.
    QCA::Initializer crypto;
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    platform::setProgramFolderOverride(args.at(1));
    CellControl::registerControl();
    YDKMessageBoxScript quiet;
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = args.at(2);
    YDKProject project(info);
    auto container = std::make_unique<YDKExcelWidget>(&project, nullptr);
    if (container->openTable(project.editPath() + args.at(3) + QStringLiteral(".ydk"), args.at(3)) != 1)
        return 3;
    container->setCurrentIndex(0);
    QAxWidget *ocx = container->getTabInfoList().at(0).ocx;
    int version = ocx->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString().mid(1).toInt();
    const int rounds = args.value(4) == QLatin1String("final") ? args.value(5).toInt() : 1000000;
    for (int i = 0; i < rounds; ++i) {
        ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("v%1").arg(++version));
        if (container->saveTab(0, false) != 1)
            return 4;
        std::printf("saved %d\n", version);
        std::fflush(stdout);
    }
    ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("v%1").arg(++version));
    container.reset();
    std::printf("saved %d\n", version);
    std::fflush(stdout);
    return 0;
}
