// Shows one of the ledger's two small windows as a user sees it, for screenshots under a real X
// server: ledgergallery warning (all lines, three warnings) | reminder (the pop-up under a
// settings button, project settings 3 days and 30 degrees)
#include "FontSubstitutions.h"
#include "YDKSetWidget.h"
#include "YDKSytConfig.h"
#include "YDKTestAccountModelMgr.h"
#include "YDKWarringDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    // Keeps the demo's settings out of the user's own data folder.
    QStandardPaths::setTestModeEnabled(true);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("warning");

    if (which == QLatin1String("warning")) {
        auto *dialog = new YDKWarringDialog;
        dialog->setLines(true, true, true, true);
        dialog->setCount(3);
        dialog->show();
        dialog->move(300, 120);
        return app.exec();
    }

    YDKTestAccountModelMgr::instance()->init(QStringLiteral("demo"));
    YDKTestAccountModelMgr::instance()->sytConfig()->setArrSpaceTime(3);
    YDKTestAccountModelMgr::instance()->sytConfig()->setTempSpaceTime(30);
    QWidget host;
    host.resize(600, 300);
    auto *button = new QPushButton(QStringLiteral("提醒设置"), &host);
    button->setGeometry(20, 20, 95, 33);
    host.show();
    host.move(100, 100);
    auto *popup = new YDKSetWidget(&host);
    popup->move(button->mapToGlobal(QPoint(0, button->height())));
    popup->show();
    popup->raise();
    popup->activateWindow();
    const int result = app.exec();
    YDKTestAccountModelMgr::instance()->release();
    return result;
}
