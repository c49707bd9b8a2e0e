// The translators the program installs at start, through the program's own start-up step (the
// toolkit's, compiled in, and the program's own beside it), give the prompt box, which shows
// what an escaping exception says, the program's own caption and button text.
#include "RVNApplication.h"
#include "RVNBaseUtils.h"
#include "YDKStartup.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class tst_PromptTitle : public QObject
{
    Q_OBJECT
private slots:
    void promptBoxReadsChinese();
};

void tst_PromptTitle::promptBoxReadsChinese()
{
    auto startup = std::make_unique<YDKStartup>();
    startup->installTranslators();
    QCOMPARE(trRVN("Prompt"), QStringLiteral("提示"));

    QString title, text;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        box->accept();
    });
    showPromptMessage(QStringLiteral("文件下载失败"));
    QCOMPARE(title, QStringLiteral("提示"));
    QCOMPARE(text, QStringLiteral("文件下载失败"));
    QCOMPARE(buttons, QStringList {QStringLiteral("确定")});

    // Gone with the start-up object: the box reads as the toolkit writes it.
    startup.reset();
    QCOMPARE(trRVN("Prompt"), QStringLiteral("Prompt"));
}

QTEST_MAIN(tst_PromptTitle)
#include "tst_prompttitle.moc"
