// Shows one of the common dialogs as a user sees it, for screenshots under a real X server:
// dialoggallery messagebox|frame|picker|rename|positions (the rename dialog with its chooser open)
#include "DocumentStore.h"
#include "FontSubstitutions.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKMessageBox.h"
#include "YDKPosComboBox.h"
#include "YDKPosItem.h"
#include "YDKProjectRecords.h"
#include "YDKRenameDlg.h"
#include "YDKSpecialCharDlg.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

// With no argument the message box is shown, and a name that matches none of the first three leads
// to the rename dialog. The frame and its contents use fixed texts, and the program ends when its
// dialog is closed.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Comes after the application object and before the first dialog, so that the dialogs' fonts
    // are looked up with the substitutions in place.
    platform::registerFontSubstitutions();
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("messagebox");

    if (which == QLatin1String("messagebox")) {
        // showQuestion() blocks until it is answered, and quit() has no effect before the event
        // loop runs, so both are queued to happen inside app.exec().
        QTimer::singleShot(0, [] {
            YDKMessageBox::showQuestion(QStringLiteral("确定删除所选表格吗？删除后不能恢复。"), nullptr);
            QApplication::quit();
        });
        return app.exec();
    }

    YDKDialog frame(true);
    frame.move(200, 150);
    if (which == QLatin1String("frame")) {
        frame.setFixedSize(480, 300);
        auto *content = new YDKWidget;
        auto *label = new QLabel(QStringLiteral("工程概况：住宅楼一期 1#楼 地上十八层"), content);
        auto *layout = new QVBoxLayout(content);
        layout->addWidget(label, 0, Qt::AlignCenter);
        frame.setContentWidget(content);
        frame.setTitle(QStringLiteral("部位设置"));
    } else if (which == QLatin1String("picker")) {
        auto *picker = new YDKSpecialCharDlg;
        frame.setContentWidget(picker);
        frame.setTitle(QStringLiteral("特殊字符"));
        // The content only signals that it wants to close; without this connection its close
        // button would leave the frame standing.
        QObject::connect(picker, &YDKSpecialCharDlg::closeWidget, &frame, &QWidget::close);
    } else {
        // The positions come from a service double on 127.0.0.1, as in the tests.
        static ServiceDouble service;
        // Static objects outlive the locals of main, so the service and its store are still there
        // while the frame and the dialog in it are destroyed.
        static DocumentStore store;
        service.start();
        // The address goes into the environment before the dialog is built, so it is already set
        // when the dialog's code needs it.
        qputenv(
            serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.document().baseUrl().toLatin1());
        store.install(service.document());
        DocumentStore::Project project;
        project.id = QStringLiteral("demo");
        store.addProject(project);
        // "2层" is also a project work's position: its row has no remove button.
        for (const char *name : {"1层", "2层", "屋面", "3#楼", "2层*"}) {
            DocumentStore::Work position;
            position.id = QString::fromUtf8(name);
            position.projectId = project.id;
            // The star only keeps the id distinct: "2层*" becomes the position "2层" again. The
            // number sign is percent-encoded, so "3#楼" is stored as "3%23楼".
            position.workPosition = QString::fromUtf8(name).remove('*').replace('#', "%23");
            // The text "null", not an empty string, fills these three fields; the starred work
            // then gets a real division, which makes it a project work.
            position.division = position.subDivision = position.breakDown = QStringLiteral("null");
            if (position.id.endsWith('*'))
                position.division = QStringLiteral("主体");
            store.addWork(position);
        }
        auto *dialog = new YDKRenameDlg(QStringLiteral("钢筋隐蔽工程验收记录1层"), QStringLiteral("demo"), true);
        frame.setContentWidget(dialog);
        frame.setTitle(QStringLiteral("重命名"));
        QObject::connect(dialog, &YDKRenameDlg::closeWidget, &frame, &QWidget::close);
        if (which == QLatin1String("positions")) {
            // The delay lets the dialog come up first, and naming the dialog as context drops the
            // call if it is destroyed earlier.
            QTimer::singleShot(500, dialog, [dialog] {
                YDKPosComboBox *chooser = dialog->positionChooser();
                chooser->showPopup();
                // The mouse over the last row shows its remove button.
                const int last = chooser->count() - 1;
                // An Enter event sent by hand stands in for the mouse, so the picture does not
                // depend on where the pointer is.
                QEvent enter(QEvent::Enter);
                QCoreApplication::sendEvent(chooser->posItem(last), &enter);
            });
        }
    }
    frame.show();
    return app.exec();
}
