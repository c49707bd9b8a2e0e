// Shows one library widget in a state worth looking at, for screenshots under Xvfb:
//   libwidgets_showcase calendar            a date-time field with its calendar pop-up open
//   libwidgets_showcase splitter-unfolded   a collapsible splitter, both panes open
//   libwidgets_showcase splitter-folded     the same with the left pane folded by its button
#include "RVNDateTimeEditEx.h"
#include "RVNNetScapeSplitterButton.h"
#include "RVNNetScapeSplitterEx.h"
#include "RVNNetScapeSplitterHandle.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

QWidget *calendarWindow()
{
    auto *window = new QWidget;
    window->setWindowTitle(QStringLiteral("Date-time field"));
    auto *form = new QFormLayout(window);
    // December: the widest month text in the pop-up's month box.
    auto *edit = new RVNDateTimeEditEx(QDateTime(QDate(2024, 12, 14), QTime(9, 30)), window);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setFixedSize(180, 27);
    edit->setHasPopup(true);
    form->addRow(QStringLiteral("检查日期"), edit);
    form->addRow(QStringLiteral("备注"), new QPlainTextEdit(window));
    window->resize(420, 360);
    window->move(60, 60);
    // Open the pop-up as a click on the calendar button would.
    QTimer::singleShot(500, edit, [edit] {
        const QPoint pos(edit->width() - 12, edit->height() / 2);
        QMouseEvent press(
            QEvent::MouseButtonPress, pos, edit->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
    });
    return window;
}

QWidget *splitterWindow(bool folded)
{
    auto *splitter = new RVNNetScapeSplitterEx;
    splitter->setWindowTitle(QStringLiteral("Collapsible splitter"));
    auto *tree = new QListWidget;
    tree->addItems({QStringLiteral("工程概况"), QStringLiteral("检验批质量验收记录"), QStringLiteral("施工日志"),
        QStringLiteral("隐蔽工程验收记录"), QStringLiteral("技术交底")});
    auto *page = new QPlainTextEdit(QStringLiteral("表格内容"));
    splitter->addWidget(tree);
    splitter->addWidget(page);
    splitter->resize(806, 400);
    splitter->move(60, 60);
    QTimer::singleShot(300, splitter, [splitter, folded] {
        splitter->setSizes({300, 500});
        if (folded) {
            auto *handle = qobject_cast<RVNNetScapeSplitterHandle *>(splitter->handle(1));
            handle->button()->click();
        }
    });
    return splitter;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("calendar");
    QWidget *window = nullptr;
    if (what == QLatin1String("calendar"))
        window = calendarWindow();
    else if (what == QLatin1String("splitter-folded"))
        window = splitterWindow(true);
    else if (what == QLatin1String("splitter-unfolded"))
        window = splitterWindow(false);
    if (!window) {
        qWarning("unknown showcase %s", qPrintable(what));
        return 2;
    }
    window->show();
    const int rc = app.exec();
    delete window;
    return rc;
}
