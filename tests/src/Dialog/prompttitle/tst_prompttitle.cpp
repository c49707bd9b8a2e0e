// The translators the program installs at start (the toolkit's, compiled in, and the program's
// own beside it) give the prompt box, which shows what an escaping exception says, the program's
// own caption and button text.
#include "RVNApplication.h"
#include "RVNBaseUtils.h"
#include "YDKResources.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

class tst_PromptTitle : public QObject
{
    Q_OBJECT
private slots:
    void promptBoxReadsChinese();
};

void tst_PromptTitle::promptBoxReadsChinese()
{
    ensureYDKResources();
    QTranslator toolkit;
    QVERIFY(toolkit.load(QStringLiteral(":/res/qt_zh_CN.qm")));
    QVERIFY(QCoreApplication::installTranslator(&toolkit));
    QTranslator program;
    QVERIFY(program.load(QCoreApplication::applicationDirPath() + QStringLiteral("/translations/ydk_zh_CN.qm")));
    QVERIFY(QCoreApplication::installTranslator(&program));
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
    QCoreApplication::removeTranslator(&program);
    QCoreApplication::removeTranslator(&toolkit);
}

QTEST_MAIN(tst_PromptTitle)
#include "tst_prompttitle.moc"
