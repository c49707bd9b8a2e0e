/*
 * Drives the position chooser against a service double and a running window manager, and checks
 * its three lists, the text joined from them and where its windows land. Set-up starts both
 * helpers and puts the double's address in an environment variable before a chooser is made. A
 * test that needs lists installs a handler for the position request, which stays on the shared
 * double until another test replaces it. Where a window runs its own event loop the test call
 * blocks, so a timer started beforehand plays the user and stores what it sees in locals that are
 * checked after the window has closed.
 */
#include "DoubleCrypto.h"
#include "ServiceDouble.h"
#include "WindowManagerPlace.h"
#include "YDKConstants.h"
#include "YDKCustomComboBox.h"
#include "YDKDialog.h"
#include "YDKRenameDlg.h"
#include "YDKServerManager.h"
#include "YDKSiteChoseFrm.h"
#include "YDKSiteSettingForm.h"
#include "YDKSiteSettingFrm.h"
#include "YDKTitleWidget.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

const QString kPositionPath = QStringLiteral("/api/v2/interface/getPosition");

QStringList items(const YDKCustomComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

class tst_SiteChose : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsFilledPerKind();
    void sameOrderAsTheSettings();
    void joinsTheThreeTexts_data();
    void joinsTheThreeTexts();
    void captionOpensTheChooser();
    void overTheRenameWindow_data();
    void overTheRenameWindow();

private:
    ServiceDouble m_double;
    // A real window manager, which takes new windows into frames of its own and places them.
    WindowManager m_windowManager;
};

void tst_SiteChose::initTestCase()
{
    QVERIFY(m_double.start());
    QVERIFY2(m_windowManager.start(), "openbox (scripts/install-deps) did not start");
    QTRY_VERIFY_WITH_TIMEOUT(WindowManager::running(), 10000);
    // serviceUrlVariable() names the variable for the document service. The double is started
    // above, before its address is read here, and choosers built later are answered by it.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
}

void tst_SiteChose::cleanupTestCase()
{
    YDKServerManager::releaseInstance();
}

void tst_SiteChose::listsFilledPerKind()
{
    // The service answers each kind; a pipeline request fails. Entries of another kind in a
    // reply are not listed.
    m_double.document().setHandler(kPositionPath, [](const DocumentCall &call) {
        const QString kind = call.request.queryValue(QStringLiteral("cj"));
        // The pipeline request gets status 500 and a body that is not a position reply. That has
        // to leave its list empty without stopping the element request after it.
        if (kind == QLatin1String("pipeline"))
            return DoubleHttpResponse::withBody("busy", 500);
        QJsonArray data;
        if (kind == QLatin1String("floor")) {
            data.append(QJsonObject {{"floor", "floor"}, {"name", "1层"}});
            // Comes back in the floor reply but carries the kind element in its "floor" field, so
            // chooser(0) must list 1层 alone.
            data.append(QJsonObject {{"floor", "element"}, {"name", "不属于楼层"}});
        } else {
            data.append(QJsonObject {{"floor", "element"}, {"name", "柱"}});
        }
        const QJsonObject reply {{"state", "200"}, {"data", data}};
        return DoubleHttpResponse::withBody(DoubleCrypto::documentReply(QJsonDocument(reply).toJson()));
    });
    m_double.document().clearCalls();
    YDKSiteChoseFrm chooser(QStringLiteral("proj-1"));
    QCOMPARE(chooser.size(), QSize(600, 200));
    QVERIFY(m_double.document().calls().isEmpty()); // nothing before initCombBoxByProjID
    // A leftover entry in the pipeline list. Since that request fails, the empty list expected
    // below shows that old entries are cleared even without a usable reply.
    chooser.chooser(1)->addItem(QStringLiteral("旧的"));
    chooser.initCombBoxByProjID();

    QCOMPARE(items(chooser.chooser(0)), QStringList({"1层"}));
    QCOMPARE(items(chooser.chooser(1)), QStringList());
    QCOMPARE(items(chooser.chooser(2)), QStringList({"柱"}));
    const auto &calls = m_double.document().calls();
    QCOMPARE(calls.size(), 3);
    QStringList kinds;
    for (const DocumentCall &call : calls) {
        QCOMPARE(call.request.queryValue(QStringLiteral("proid")), QStringLiteral("proj-1"));
        kinds << call.request.queryValue(QStringLiteral("cj"));
    }
    QCOMPARE(kinds, QStringList({"floor", "pipeline", "element"}));
}

void tst_SiteChose::sameOrderAsTheSettings()
{
    // The names are in neither ascending nor descending order, so sorting in the chooser or in the
    // settings would change them and be noticed.
    const QStringList floors {"3层", "1层", "2层", "地下1层"};
    m_double.document().setHandler(kPositionPath, [floors](const DocumentCall &call) {
        QJsonArray data;
        if (call.request.queryValue(QStringLiteral("cj")) == QLatin1String("floor")) {
            for (const QString &name : floors)
                data.append(QJsonObject {{"floor", "floor"}, {"name", name}});
        }
        const QJsonObject reply {{"state", "200"}, {"data", data}};
        return DoubleHttpResponse::withBody(DoubleCrypto::documentReply(QJsonDocument(reply).toJson()));
    });
    YDKSiteChoseFrm chooser(QStringLiteral("proj-1"));
    chooser.initCombBoxByProjID();
    // The settings dialog loads from the same handler. Its table is compared with the reply first
    // and the chooser after it, so a failure tells which of the two reordered the names.
    YDKSiteSettingFrm settings;
    settings.setProjectId(QStringLiteral("proj-1"));
    settings.loadPositions();
    QStringList listed;
    for (int r = 0; r < settings.form().floorTable->rowCount(); ++r)
        listed << settings.form().floorTable->item(r, 0)->text();
    QCOMPARE(listed, floors);
    QCOMPARE(items(chooser.chooser(0)), floors);
}

void tst_SiteChose::joinsTheThreeTexts_data()
{
    QTest::addColumn<QString>("floor");
    QTest::addColumn<QString>("pipeline");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("joined");
    QTest::newRow("all three") << "3层"
                               << "A段"
                               << "梁"
                               << "3层A段梁";
    QTest::newRow("pipeline empty") << "3层"
                                    << ""
                                    << "梁"
                                    << "3层梁";
    QTest::newRow("all empty") << ""
                               << ""
                               << ""
                               << "";
}

void tst_SiteChose::joinsTheThreeTexts()
{
    QFETCH(QString, floor);
    QFETCH(QString, pipeline);
    QFETCH(QString, element);
    QFETCH(QString, joined);
    YDKSiteChoseFrm chooser(QStringLiteral("proj-1"));
    const QString texts[] = {floor, pipeline, element};
    for (int kind = 0; kind < 3; ++kind) {
        // An empty text adds no entry, so the row "pipeline empty" runs with a list of no entries:
        // 3层, nothing and 梁 give 3层梁.
        if (!texts[kind].isEmpty())
            chooser.chooser(kind)->addItem(texts[kind]);
    }
    // Shown first, since the final check that it is not visible would also hold for a window that
    // was never shown.
    chooser.show();
    QSignalSpy composed(&chooser, &YDKSiteChoseFrm::combinateText);
    QSignalSpy closed(&chooser, &YDKSiteChoseFrm::closeWidget);
    chooser.generateButton()->click();
    QCOMPARE(composed.count(), 1);
    QCOMPARE(composed.first().at(0).toString(), joined);
    QCOMPARE(chooser.composedText(), joined);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!chooser.isVisible());
}

// The "代表部位:" caption of a name field opens the chooser, its lists filled, as a modal window
// titled "部位选择"; "生成" hands the joined position to the opener and closes it.
void tst_SiteChose::captionOpensTheChooser()
{
    m_double.document().setHandler(kPositionPath, [](const DocumentCall &call) {
        const QString kind = call.request.queryValue(QStringLiteral("cj"));
        QJsonArray data;
        if (kind != QLatin1String("pipeline"))
            data.append(QJsonObject {{"floor", kind}, {"name", kind == QLatin1String("floor") ? "2层" : "梁"}});
        const QJsonObject reply {{"state", "200"}, {"data", data}};
        return DoubleHttpResponse::withBody(DoubleCrypto::documentReply(QJsonDocument(reply).toJson()));
    });
    QWidget opener;
    QString taken;
    // positionLink() makes the caption with the action to run on a click. Here the action opens
    // the chooser, whose callback stores the text in `taken`. The locals captured by reference are
    // still alive then, as the click returns after the chooser has closed.
    QLabel *caption = YDKSiteChoseFrm::positionLink(&opener, [&] {
        YDKSiteChoseFrm::choosePosition(
            &opener, QStringLiteral("proj-1"), [&taken](const QString &position) { taken = position; });
    });
    QCOMPARE(caption->text(), QStringLiteral("代表部位:"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed as asked, the opener has its middle about 400 px right of and 300 px below the corner
    // of the available area, so a chooser left in that corner is not centred on it.
    opener.setGeometry(QRect(screen.topLeft() + QPoint(50, 100), QSize(700, 400)));
    opener.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opener, 10000));
    QString title;
    QPoint frameCenter;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *frame = qobject_cast<YDKDialog *>(QApplication::activeModalWidget());
        auto *chooser = frame ? frame->findChild<YDKSiteChoseFrm *>() : nullptr;
        if (!chooser || !chooser->isVisible())
            return;
        // Stopped before the click, so no further turn meets a closing window. Title and place are
        // read before the click too, because it closes the frame.
        answer.stop();
        title = frame->titleWidget()->titleLabel()->text().trimmed();
        frameCenter = frame->frameGeometry().center();
        chooser->generateButton()->click();
    });
    // Must run before the click: mouseClick() does not return until the chooser is closed, and the
    // timer is what presses its button.
    answer.start();
    QTest::mouseClick(caption, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("部位选择"));
    // Over its opener, not in the screen's corner.
    const QPoint off = frameCenter - opener.frameGeometry().center();
    // manhattanLength() adds the horizontal and vertical distance: 2 and 2 px pass, 3 and 2 px do
    // not.
    QVERIFY2(off.manhattanLength() <= 4,
        qPrintable(QStringLiteral("chooser centred %1 px away").arg(off.manhattanLength())));
    QCOMPARE(taken, QStringLiteral("2层梁"));
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_SiteChose::overTheRenameWindow_data()
{
    // Where the project window lies; the rename window opens over it, as the tree's 重命名 runs it.
    QTest::addColumn<QPoint>("main");
    QTest::newRow("near the screen's corner") << QPoint(40, 60);
    QTest::newRow("towards the middle") << QPoint(420, 260);
}

// The rename window of a table opens as the project tree runs it: a tool window over the project
// window, modal. A click on its "代表部位:" caption opens the chooser over the rename window, and
// the floor list of the chooser opens under its box, wherever the window manager put them: the
// places are read from the X server.
void tst_SiteChose::overTheRenameWindow()
{
    QFETCH(QPoint, main);
    m_double.document().setHandler(kPositionPath, [](const DocumentCall &) {
        const QJsonArray data {QJsonObject {{"floor", "floor"}, {"name", "1层"}}};
        const QJsonObject reply {{"state", "200"}, {"data", data}};
        return DoubleHttpResponse::withBody(DoubleCrypto::documentReply(QJsonDocument(reply).toJson()));
    });
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget projectWindow;
    projectWindow.setGeometry(QRect(screen.topLeft() + main, QSize(900, 600)));
    projectWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&projectWindow, 10000));
    QPoint projectAt;
    // shownAt() gives (-1, -1) while it has no place to report. The assignment inside the
    // condition keeps the last answer for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT((projectAt = shownAt(&projectWindow)) != QPoint(-1, -1), 10000);

    // These rectangles are also the record of progress: an empty renameFrame or chooserFrame means
    // that step is still to do. The steps are: rename window measured and caption clicked, chooser
    // measured and box clicked, list measured and position generated, rename window closed.
    QRect renameFrame, chooserFrame, floorBox, floorList;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        // The active modal widget changes with the steps: the rename frame first, the chooser's
        // frame while that is open, then the rename frame again.
        auto *frame = qobject_cast<YDKDialog *>(QApplication::activeModalWidget());
        if (!frame || !frame->isVisible())
            return;
        if (auto *chooser = frame->findChild<YDKSiteChoseFrm *>()) {
            if (!chooser->isVisible())
                return;
            YDKCustomComboBox *box = chooser->chooser(0);
            QWidget *list = box->view()->window();
            if (chooserFrame.isEmpty()) {
                const QPoint at = shownAt(frame);
                if (at == QPoint(-1, -1))
                    return; // not shown yet: looked at again on the next turn
                chooserFrame = QRect(at, frame->size());
                // The box's place inside the frame is added to the frame's place from the X
                // server: a frame at (200, 150) with the box at (30, 40) in it gives (230, 190).
                floorBox = QRect(at + box->mapTo(frame, QPoint(0, 0)), box->size());
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
                return;
            }
            const QPoint at = list->isVisible() ? shownAt(list) : QPoint(-1, -1);
            if (at == QPoint(-1, -1))
                return;
            floorList = QRect(at, list->size());
            // The list is closed before the button closes the chooser under it. Later turns then
            // find the rename frame with renameFrame already filled, and go on to close it.
            QTest::keyClick(box->view(), Qt::Key_Escape);
            chooser->generateButton()->click();
            return;
        }
        auto *rename = frame->findChild<YDKRenameDlg *>();
        if (!rename)
            return;
        if (renameFrame.isEmpty()) {
            const QPoint at = shownAt(frame);
            if (at == QPoint(-1, -1))
                return;
            renameFrame = QRect(at, frame->size());
            QLabel *caption = nullptr;
            for (QLabel *label : rename->findChildren<QLabel *>()) {
                if (label->text() == QStringLiteral("代表部位:"))
                    caption = label;
            }
            QVERIFY(caption);
            // Clicked after this turn: the chooser's own loop then runs this timer again.
            QTimer::singleShot(0, caption, [caption] { QTest::mouseClick(caption, Qt::LeftButton); });
            return;
        }
        user.stop();
        frame->close();
    });
    user.start();
    OpenWindowsCeiling ceiling;
    {
        YDKDialog dialog(true);
        // setParent() with a flags argument replaces the window flags, so the present ones are
        // passed along. Qt::Tool keeps the dialog a window of its own instead of a child drawn
        // inside the project window.
        dialog.setParent(&projectWindow, dialog.windowFlags() | Qt::Tool);
        dialog.setContentWidget(new YDKRenameDlg(QStringLiteral("1号楼"), QStringLiteral("proj-1"), true));
        dialog.setTitle(QStringLiteral("重命名"));
        dialog.exec();
    }
    // A step that was not reached leaves its rectangle empty, so these checks come before the
    // comparisons of places.
    QVERIFY(!renameFrame.isEmpty());
    QVERIFY(!chooserFrame.isEmpty());
    QVERIFY(!floorList.isEmpty());
    const auto describe = [](const QRect &r) {
        return QStringLiteral("(%1,%2) %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // The rename window over the project window, as its own size puts it.
    const QPoint renameOff = renameFrame.center() - QRect(projectAt, projectWindow.size()).center();
    QVERIFY2(renameOff.manhattanLength() <= 32,
        qPrintable(QStringLiteral("rename window at %1, project window at %2")
                       .arg(describe(renameFrame), describe(QRect(projectAt, projectWindow.size())))));
    const QPoint off = chooserFrame.center() - renameFrame.center();
    QVERIFY2(off.manhattanLength() <= 4,
        qPrintable(
            QStringLiteral("chooser at %1, rename window at %2").arg(describe(chooserFrame), describe(renameFrame))));
    // The list's own frame stands a few pixels out; a list placed from a wrong idea of the window
    // is off by the window's whole place on the screen.
    QVERIFY2((floorList.topLeft() - floorBox.bottomLeft()).manhattanLength() <= 16,
        qPrintable(QStringLiteral("floor list at %1, its box at %2").arg(describe(floorList), describe(floorBox))));
}

QTEST_MAIN(tst_SiteChose)
#include "tst_sitechose.moc"
