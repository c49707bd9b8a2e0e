// The contacts editor as a program of its own, for the kill test. "save" opens the editor on the
// project's contacts, gives the contact named by the third argument the role of the fourth and
// presses 确定; "open" does what opening the project does first with the contacts. Every message
// shown is printed as "box: <text>".
// Run: contactmove_helper PROGRAM_FOLDER PROJECT_ID open | save NAME ROLE
#include "ProgramFolder.h"
#include "YDKContactMove.h"
#include "YDKContactsDlg.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardItemModel>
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
    if (args.at(3) == QLatin1String("save") && args.size() >= 6) {
        YDKProjectInfo info;
        info.userId = QStringLiteral("u1");
        info.proId = args.at(2);
        YDKProject project(info);
        project.projectData()->setContacts(YDKServerManager::instance()->getContactList(info.proId));
        YDKContactsDlg editor(&project);
        QStandardItemModel *model = editor.contactsModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->item(row, 2)->text() == args.at(4))
                model->item(row, 4)->setText(args.at(5));
        }
        editor.show();
        for (QPushButton *button : editor.findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("确定"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    } else {
        YDKContactMove::finishPending(args.at(2));
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
