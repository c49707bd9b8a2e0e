// Shows one of the common dialogs as a user sees it, for screenshots under a real X server:
// dialoggallery messagebox|frame|picker|rename
#include "FontSubstitutions.h"
#include "YDKDialog.h"
#include "YDKMessageBox.h"
#include "YDKPositionManager.h"
#include "YDKProjectRecords.h"
#include "YDKRenameDlg.h"
#include "YDKSpecialCharDlg.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("messagebox");

    if (which == QLatin1String("messagebox")) {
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
        QObject::connect(picker, &YDKSpecialCharDlg::closeWidget, &frame, &QWidget::close);
    } else {
        YDKPositionManager::instance()->setService({[](const QString &) {
                                                        auto *list = new QList<YDKPosition *>;
                                                        for (const char *name : {"1层", "2层", "屋面"}) {
                                                            auto *position = new YDKPosition;
                                                            position->WorkPosition = QString::fromUtf8(name);
                                                            list->append(position);
                                                        }
                                                        return list;
                                                    },
            {}});
        auto *dialog = new YDKRenameDlg(QStringLiteral("钢筋隐蔽工程验收记录1层"), QStringLiteral("demo"), true);
        frame.setContentWidget(dialog);
        frame.setTitle(QStringLiteral("重命名"));
        QObject::connect(dialog, &YDKRenameDlg::closeWidget, &frame, &QWidget::close);
    }
    frame.show();
    return app.exec();
}
