/*
 * Drives one modal dialog from a timer and compares window positions. A project window is put at
 * each place of the data table, its contacts button is clicked, and timer turns then work the
 * contacts editor while that click is still being handled. Each turn takes at most one step and
 * leaves its result in captured variables: the dialog's frame, the box's rectangle, the list's
 * rectangle. The checks after the click compare these with the project window. Positions come from
 * shownAt, with (-1,-1) taken as not shown yet.
 */
#include "ProgramFolder.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "WindowManagerPlace.h"
#include "WorkspaceRibbon.h"
#include "YDKContactsDlg.h"
#include "YDKCustomComboBox.h"
#include "YDKDialog.h"
#include "YDKProjWidgetInfo.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKWindowMakers.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// The contacts editor of a project, opened from the project window's "通讯录" under a real window
// manager: the role list of a row opens under its box, where the X server shows them.
class tst_ContactsPlace : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void roleListUnderItsBox_data();
    void roleListUnderItsBox();

private:
    // A real window manager, which takes new windows into frames of its own and places them.
    WindowManager m_windowManager;
    QTemporaryDir m_folder;
};

void tst_ContactsPlace::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Set before any project is created; the folder lives as long as the test object, and
    // cleanupTestCase drops the override before it goes.
    platform::setProgramFolderOverride(m_folder.path());
    registerWindowMakers();
    QVERIFY2(m_windowManager.start(), "openbox (scripts/install-deps) did not start");
    // A successful start is not enough to go on: running() is polled for up to 10 s before any
    // window is shown.
    QTRY_VERIFY_WITH_TIMEOUT(WindowManager::running(), 10000);
}

void tst_ContactsPlace::cleanupTestCase()
{
    platform::setProgramFolderOverride(QString());
}

void tst_ContactsPlace::roleListUnderItsBox_data()
{
    // Where the project window lies; the contacts editor opens over it.
    QTest::addColumn<QPoint>("main");
    // Offsets from the corner of the available screen area. With the 1000 x 700 window, the offset
    // (560, 40) reaches 1560 to the right and 740 down.
    QTest::newRow("top left") << QPoint(40, 60);
    QTest::newRow("top right") << QPoint(560, 40);
    QTest::newRow("bottom left") << QPoint(60, 280);
    QTest::newRow("towards the middle") << QPoint(300, 150);
}

void tst_ContactsPlace::roleListUnderItsBox()
{
    QFETCH(QPoint, main);
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    YDKProject project(info);
    YDKContactListPtr contacts(new YDKContactList);
    // This one contact gives the table its row 0, which the timer clicks.
    auto *contact = new YDKContactInfo;
    contact->cantactId = QStringLiteral("c1");
    contact->comType = QStringLiteral("施工单位");
    contact->company = QStringLiteral("甲公司");
    contact->contactName = QStringLiteral("张三");
    contact->position = QStringLiteral("项目经理");
    contacts->append(contact);
    project.projectData()->setContacts(contacts);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget projectWindow;
    auto *column = new QVBoxLayout(&projectWindow);
    // The layout makes the bar a child of projectWindow while the unique_ptr still owns it.
    // Declared after the window, the bar is destroyed first and leaves its parent, so it is not
    // deleted twice.
    std::unique_ptr<ribbon::RibbonBar> ribbonBar = makeWorkspaceRibbon();
    column->addWidget(ribbonBar.get());
    column->addStretch();
    YDKProjWidgetInfo projectInfo(&project, nullptr, ribbonBar.get(), true, &projectWindow);
    projectWindow.setGeometry(QRect(screen.topLeft() + main, QSize(1000, 700)));
    projectWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&projectWindow, 10000));
    QPoint projectAt;
    QTRY_VERIFY_WITH_TIMEOUT((projectAt = shownAt(&projectWindow)) != QPoint(-1, -1), 10000);
    QToolButton *contactsButton = nullptr;
    // The first group of the start page. The button is reached through its action's text, so a
    // changed caption leaves contactsButton null.
    ribbon::RibbonGroup *group = ribbonBar->page(0)->group(0);
    for (QObject *child : group->children()) {
        auto *action = qobject_cast<QAction *>(child);
        if (action && action->text() == QStringLiteral("通讯录"))
            contactsButton = qobject_cast<QToolButton *>(group->widgetForAction(action));
    }
    QVERIFY(contactsButton);
    QTRY_VERIFY_WITH_TIMEOUT(contactsButton->isVisible(), 10000);

    // Empty rectangles also mark the steps not yet done.
    QRect contactsFrame, roleBox, roleList;
    bool asked = false;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *frame = qobject_cast<YDKDialog *>(QApplication::activeModalWidget());
        auto *editor = frame ? frame->findChild<YDKContactsDlg *>() : nullptr;
        if (!editor || !editor->isVisible())
            return;
        QTableView *table = editor->tableView();
        if (contactsFrame.isEmpty()) {
            const QPoint at = shownAt(frame);
            if (at == QPoint(-1, -1))
                return; // not shown yet: looked at again on the next turn
            contactsFrame = QRect(at, frame->size());
            // Row 0, column 4: the double click opens the cell's editor, which a later turn looks
            // for among the viewport's children.
            const QRect cell = table->visualRect(editor->contactsModel()->index(0, 4));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            return;
        }
        auto *box = table->viewport()->findChild<YDKCustomComboBox *>();
        if (!box || !box->isVisible())
            return;
        QWidget *list = box->view()->window();
        // Only one click goes to the box; later turns just wait for the list to appear.
        if (!asked) {
            asked = true;
            // The box's offset inside the dialog is added to the dialog's shown place, so the
            // result does not rest on the widget's own global position.
            roleBox = QRect(contactsFrame.topLeft() + box->mapTo(frame, QPoint(0, 0)), box->size());
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
            return;
        }
        const QPoint at = list->isVisible() ? shownAt(list) : QPoint(-1, -1);
        if (at == QPoint(-1, -1))
            return;
        roleList = QRect(at, list->size());
        // Stopped first, so no further turn runs while the list and the dialog close.
        user.stop();
        QTest::keyClick(box->view(), Qt::Key_Escape);
        frame->close();
    });
    // Must run before the click, which the checks below expect to return only after the dialog has
    // closed.
    user.start();
    OpenWindowsCeiling ceiling;
    QTest::mouseClick(contactsButton, Qt::LeftButton);
    // An empty contactsFrame means the dialog was never seen; an empty roleList alone means a
    // later step was not reached.
    QVERIFY(!contactsFrame.isEmpty());
    QVERIFY(!roleList.isEmpty());
    const auto describe = [](const QRect &r) {
        return QStringLiteral("(%1,%2) %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // Over the project window.
    const QRect projectFrame(projectAt, projectWindow.size());
    // The distance is |dx| + |dy| between the centres: 20 and 12 pass, 20 and 13 do not.
    QVERIFY2((contactsFrame.center() - projectFrame.center()).manhattanLength() <= 32,
        qPrintable(QStringLiteral("contacts at %1, project window at %2")
                       .arg(describe(contactsFrame), describe(projectFrame))));
    // The list's own frame stands a few pixels out; a list placed from a wrong idea of the window
    // is off by the window's whole place on the screen.
    QVERIFY2((roleList.topLeft() - roleBox.bottomLeft()).manhattanLength() <= 16,
        qPrintable(QStringLiteral("role list at %1, its box at %2").arg(describe(roleList), describe(roleBox))));
}

QTEST_MAIN(tst_ContactsPlace)
#include "tst_contactsplace.moc"
