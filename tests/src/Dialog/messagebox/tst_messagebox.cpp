/*
 * Tests the message box in three ways: run live and answered by a click or a key, answered by a
 * YDKMessageBoxScript in place of a user, and shown without a run so that its layout can be
 * measured. A live run blocks its caller, so the WhenShown watch has to exist before the box is
 * opened, and its callback works from inside the box's own event loop. A script has to be alive
 * while the box runs; it hands out its answers in order and records what was shown for the checks
 * afterwards. The box deletes itself on closing, so tests follow it with a QPointer.
 */
#include "WhenShown.h"
#include "YDKMessageBox.h"
#include "YDKTitleWidget.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {

using StaticFunction = int (*)(const QString &, QWidget *);

// Gives null when no modal widget is active or when the active one is of another class, so the
// caller has to check before using it.
YDKMessageBox *activeBox()
{
    return qobject_cast<YDKMessageBox *>(QApplication::activeModalWidget());
}

// Finds a button by its exact caption, among children at any depth, and returns null when none
// matches. The callers click the result directly, so a changed caption has to be changed in the
// tests as well.
QPushButton *buttonNamed(YDKMessageBox *box, const QString &text)
{
    for (QPushButton *button : box->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// Lets a function pointer be a column of the test table, so that one test body can run all the
// static functions.
Q_DECLARE_METATYPE(StaticFunction)

class tst_MessageBox : public QObject
{
    Q_OBJECT
private slots:
    void resultCodes_data();
    void resultCodes();
    void staticFunctions_data();
    void staticFunctions();
    void directBox();
    void growsWithText_data();
    void growsWithText();
    void scriptRecordsAndAnswers();
    void replacedScriptStaysInstalled();
};

void tst_MessageBox::resultCodes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("确定") << "ok" << 1024;
    QTest::newRow("取消") << "cancel" << 4194304;
    // Closing and Escape both give 0, which is also QDialog::Rejected, so a caller can tell them
    // from 取消 by the value.
    QTest::newRow("close button") << "close" << 0;
    QTest::newRow("Escape") << "escape" << 0;
    // 确定 is the default button and has the focus.
    QTest::newRow("Return presses 确定") << "return" << 1024;
    QTest::newRow("keypad Enter presses 确定") << "enter" << 1024;
    QTest::newRow("Space presses 确定") << "space" << 1024;
}

void tst_MessageBox::resultCodes()
{
    QFETCH(QString, action);
    QFETCH(int, result);
    QWidget parent;
    parent.show();
    QPointer<YDKMessageBox> seen;
    // A key that did nothing leaves the box open: the watch closes it at its ceiling, and the
    // result is not the one expected.
    WhenShown shown(WhenShown::modalWith<YDKMessageBox>(), [&](QWidget *) {
        // The box is created inside showQuestion(), so the test has no pointer to it and must pick
        // it up as the active modal widget.
        YDKMessageBox *box = activeBox();
        QVERIFY(box);
        // A QPointer turns null when its object is destroyed, so it can be asked about the box
        // after the run, when a plain pointer would dangle.
        seen = box;
        QCOMPARE(box->size(), QSize(350, 190));
        QCOMPARE(box->parentWidget(), &parent);
        QVERIFY(box->windowFlags().testFlag(Qt::Tool));
        QCOMPARE(box->titleWidget()->titleLabel()->text(), QStringLiteral("  提示"));
        if (action == QLatin1String("ok"))
            buttonNamed(box, QStringLiteral("确定"))->click();
        else if (action == QLatin1String("cancel"))
            buttonNamed(box, QStringLiteral("取消"))->click();
        else if (action == QLatin1String("close"))
            box->titleWidget()->button(2)->click();
        else if (action == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else {
            // Keys go to the widget with the focus, as from a real keyboard, so that the rows
            // prove the default button has it. The box itself takes the key if nothing has the
            // focus.
            QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
            if (action == QLatin1String("return"))
                QTest::keyClick(focus, Qt::Key_Return);
            else if (action == QLatin1String("enter"))
                QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
            else
                QTest::keyClick(focus, Qt::Key_Space);
        }
    });
    // The call blocks here; the callback above runs during it, and the value comes back once the
    // box has closed.
    QCOMPARE(YDKMessageBox::showQuestion(QStringLiteral("确定删除吗？"), &parent), result);
    // A deferred delete waits for the event loop, which the test does not return to before the
    // next check, so it is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(seen.isNull()); // the box deletes itself after its run
}

void tst_MessageBox::staticFunctions_data()
{
    QTest::addColumn<StaticFunction>("function");
    QTest::addColumn<bool>("cancelVisible");
    QTest::addColumn<int>("pixelSize");
    // The conversion gives the value the exact type of the column; addColumn and the row data must
    // agree on it.
    QTest::newRow("showInfo") << StaticFunction(&YDKMessageBox::showInfo) << false << 20;
    QTest::newRow("showTip") << StaticFunction(&YDKMessageBox::showTip) << false << 20;
    QTest::newRow("showSmallInfo") << StaticFunction(&YDKMessageBox::showSmallInfo) << false << 16;
    // The question is the one function of the four that offers 取消; showSmallInfo differs from the
    // others in its text size.
    QTest::newRow("showQuestion") << StaticFunction(&YDKMessageBox::showQuestion) << true << 20;
}

void tst_MessageBox::staticFunctions()
{
    QFETCH(StaticFunction, function);
    QFETCH(bool, cancelVisible);
    QFETCH(int, pixelSize);
    QWidget parent;
    // With a script in place the functions return without a user, and 1024 is the answer it gives
    // to the single box expected here.
    YDKMessageBoxScript script({1024});
    QCOMPARE(function(QStringLiteral("文件打开失败"), &parent), 1024);
    QCOMPARE(script.shown().size(), 1);
    // A reference into the script's own record, so the script has to outlive it.
    const YDKMessageBoxScript::Shown &shown = script.shown().first();
    QCOMPARE(shown.text, QStringLiteral("文件打开失败"));
    QCOMPARE(shown.cancelVisible, cancelVisible);
    QCOMPARE(shown.pixelSize, pixelSize);
    QCOMPARE(shown.parent, &parent);
}

void tst_MessageBox::directBox()
{
    // Made with new because the box deletes itself on closing; on the stack it would be destroyed
    // twice.
    auto *box = new YDKMessageBox(nullptr);
    box->setText(QStringLiteral("很长的提示文字会在固定大小的框内换行显示，而不会把框撑大或者被截断。"));
    QVERIFY(box->isCancelVisible());
    // Mode 2 hides the cancel button and mode 1 shows it, while mode 6 leaves it as it was. That
    // is why 6 is tried twice: visible stays visible, and after mode 2 hidden stays hidden.
    box->setButtonMode(6);
    QVERIFY(box->isCancelVisible());
    box->setButtonMode(2);
    QVERIFY(!box->isCancelVisible());
    box->setButtonMode(6);
    QVERIFY(!box->isCancelVisible());
    box->setButtonMode(1);
    QVERIFY(box->isCancelVisible());
    QLabel *label = nullptr;
    for (QLabel *candidate : box->findChildren<QLabel *>()) {
        if (candidate->text() == box->text())
            label = candidate;
    }
    QVERIFY(label && label->wordWrap());
    // Taller at a width of 300 than one line of its font means that the text takes at least two
    // lines.
    QVERIFY(label->heightForWidth(300) > QFontMetrics(label->font()).height()); // wraps
    QCOMPARE(label->font().family(), QStringLiteral("微软雅黑"));
    QCOMPARE(label->styleSheet(), QStringLiteral("color: #707070;"));
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));

    YDKMessageBoxScript script({4194304});
    QPointer<YDKMessageBox> guard(box);
    // The box is gone when exec() returns, so nothing after this line may use the plain pointer.
    QCOMPARE(box->exec(), 4194304);
    QVERIFY(guard.isNull());
}

void tst_MessageBox::scriptRecordsAndAnswers()
{
    YDKMessageBoxScript script({4194304, 1024});
    QCOMPARE(YDKMessageBox::showQuestion(QStringLiteral("一"), nullptr), 4194304);
    QCOMPARE(YDKMessageBox::showQuestion(QStringLiteral("二"), nullptr), 1024);
    // Two answers were given, so the third box gets 0, the same value as a closed box, and is
    // still recorded.
    QCOMPARE(YDKMessageBox::showInfo(QStringLiteral("三"), nullptr), 0); // answers used up
    QCOMPARE(script.texts(), QStringList({"一", "二", "三"}));
    QCOMPARE(script.shown().at(2).parent, nullptr);
}

void tst_MessageBox::replacedScriptStaysInstalled()
{
    // A fixture resetting its script builds the new one before the old one goes.
    std::unique_ptr<YDKMessageBoxScript> script(new YDKMessageBoxScript({1024}));
    // reset() destroys the old script after the new one is built. If the old one's destructor
    // removed whichever script is installed, the new one would be lost and the box below would
    // wait for a user.
    script.reset(new YDKMessageBoxScript({4194304}));
    QCOMPARE(YDKMessageBox::showQuestion(QStringLiteral("仍然脚本"), nullptr), 4194304);
    QCOMPARE(script->texts(), QStringList {QStringLiteral("仍然脚本")});
}

void tst_MessageBox::growsWithText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("grows");
    QTest::addColumn<bool>("scrolls");

    const QString path = QStringLiteral("/home/user/Documents/YDK/print-0001-sheet-1-with-a-long-name-of-its-own.pdf");
    QStringList lines;
    for (int k = 1; k <= 5; ++k)
        lines << QStringLiteral("第%1行：钢筋安装检验批质量验收记录").arg(k);
    QStringList many;
    // 200 lines of text 20 pixels in size need some 4000 pixels, more than usual screens have in
    // height.
    for (int k = 1; k <= 200; ++k)
        many << QStringLiteral("第%1处截断的单元格").arg(k);

    QTest::newRow("short text: the least size") << QStringLiteral("确定删除吗？") << false << false;
    // The path has no blanks to break at, so the box has to become wider than its least size to
    // keep it whole.
    QTest::newRow("message and path") << QStringLiteral("未连接打印机，已打印为PDF文件：\n") + path << true << false;
    QTest::newRow("five lines") << lines.join(QLatin1Char('\n')) << true << false;
    QTest::newRow("question after a long text") << QStringLiteral(
        "将把所有表格中的“钢筋”替换为“钢筋（HRB400）”，共涉及十二张表格、八十六处内容。\n确定替换全部？")
                                                << true << false;
    QTest::newRow("two lines, the second wrapping") << QStringLiteral(
        "表格“原始记录表”的本地文件已损坏，无法打开。\n是否取回服务器上最后保存的副本？损坏的文件会另存保留。")
                                                    << true << false;
    QTest::newRow("taller than the screen") << many.join(QLatin1Char('\n')) << true << true;
}

// A box that hid its question or the path it names would mislead: the text is shown whole, the
// box grows with it up to the screen, and only then does the text scroll.
void tst_MessageBox::growsWithText()
{
    QFETCH(QString, text);
    QFETCH(bool, grows);
    QFETCH(bool, scrolls);
    // Built as the program's boxes are: the text, then the buttons and the text size again, in a
    // window of the program's.
    QWidget window;
    window.show();
    auto *box = new YDKMessageBox(nullptr);
    box->setParent(&window);
    box->setWindowFlags(box->windowFlags() | Qt::Tool);
    box->setText(text);
    box->setButtonMode(1);
    // The font is set after the text, so the box has to be fitted to the size in force when it
    // shows, not to the one at setText().
    box->setTextFont(20);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box, 10000));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(box->width() >= 350 && box->height() >= 190);
    QCOMPARE(box->size() != QSize(350, 190), grows);
    QVERIFY(box->width() <= screen.width() && box->height() <= screen.height());

    auto *area = box->findChild<QScrollArea *>(QStringLiteral("messageText"));
    QVERIFY(area);
    QLabel *label = qobject_cast<QLabel *>(area->widget());
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    const QScrollBar *bar = area->verticalScrollBar();
    // A scroll bar's maximum is above 0 exactly when the content is taller than the area showing
    // it.
    QCOMPARE(bar->maximum() > 0, scrolls);
    // A bar shown beside a text that needs none would narrow it and wrap its path.
    QCOMPARE(bar->isVisible(), scrolls);
    if (!scrolls) {
        // The whole text, wrapped at the label's width, lies inside the area that shows it.
        QVERIFY(label->heightForWidth(label->width()) <= area->viewport()->height() + 1);
    }
    // The buttons stay inside the box.
    for (QPushButton *button : box->findChildren<QPushButton *>()) {
        // Hidden buttons are skipped, since a layout gives them no place and their old position
        // says nothing.
        if (button->isVisible())
            QVERIFY(box->rect().contains(QRect(button->mapTo(box, QPoint()), button->size())));
    }
    // Closing also deletes the box. If a check fails before this line, the window it was given as
    // parent destroys it instead.
    box->close();
}

QTEST_MAIN(tst_MessageBox)
#include "tst_messagebox.moc"
