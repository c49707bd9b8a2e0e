// The common positions dialog as a program of its own, for the kill test. "save" opens the
// dialog on the project, puts the given names into its tables (kind:name, in order) and presses
// 确定; "open" only opens it. Every message the dialog shows is printed as "box: <text>".
// Run: positionskill_helper PROGRAM_FOLDER PROJECT_ID open|save [kind:name ...]
#include "ProgramFolder.h"
#include "YDKMessageBox.h"
#include "YDKSiteSettingForm.h"
#include "YDKSiteSettingFrm.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QtCrypto>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The request token is enciphered as the program's start-up makes possible.
    QCA::Initializer crypto;
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    platform::setProgramFolderOverride(args.at(1));
    YDKMessageBox::setScriptHandler([](YDKMessageBox &box) {
        std::printf("box: %s\n", box.text().toUtf8().constData());
        std::fflush(stdout);
        return 1024;
    });
    YDKSiteSettingFrm dialog;
    dialog.setProjectId(args.at(2));
    dialog.loadPositions();
    if (args.at(3) == QLatin1String("save")) {
        const YDKSiteSettingForm &form = dialog.form();
        for (QTableWidget *table : {form.floorTable, form.pipeLineTable, form.elementTable})
            table->setRowCount(0);
        for (const QString &position : args.mid(4)) {
            const QString kind = position.section(QLatin1Char(':'), 0, 0);
            QTableWidget *table = kind == QLatin1String("floor") ? form.floorTable
                : kind == QLatin1String("pipeline")              ? form.pipeLineTable
                                                                 : form.elementTable;
            table->insertRow(table->rowCount());
            table->setItem(table->rowCount() - 1, 0, new QTableWidgetItem(position.section(QLatin1Char(':'), 1)));
        }
        dialog.show();
        QTest::mouseClick(form.okButton, Qt::LeftButton);
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
