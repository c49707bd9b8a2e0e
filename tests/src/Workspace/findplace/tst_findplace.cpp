// The page's find dialog "查找和替换" under a real window manager: it opens over the page each
// time it is shown, wherever the page went in between, and its window is made where it shows.
// The places are read from the X server, the page's once the window manager has put it where it
// was told.
#include "ProgramFolder.h"
#include "ScratchProject.h"
#include "WindowManagerPlace.h"
#include "YDKDialog.h"
#include "YDKMessageBox.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Where a dialog of the program stood when its window system window was made: the place the
// window manager is first told of.
class MadeAt : public QObject
{
public:
    QRect at;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<YDKDialog *>(watched);
        if (event->type() == QEvent::WinIdChange && dialog && dialog->internalWinId() && at.isNull())
            at = dialog->geometry();
        return false;
    }
};

QString described(const QRect &r)
{
    return QStringLiteral("(%1,%2) %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class tst_FindPlace : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void overThePageEachTime_data();
    void overThePageEachTime();

private:
    // Where the X server shows the window once it is viewable.
    static QRect shown(const QWidget *window);
    // Puts the page at a place and waits until the X server shows it there: the window manager
    // has framed and placed it.
    static bool putAt(QWidget *page, const QRect &place);

    WindowManager m_windowManager;
    QTemporaryDir m_folder;
    std::unique_ptr<YDKProject> m_project;
};

void tst_FindPlace::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_project = scratchProject(m_folder);
    YDKMessageBox::setScriptHandler([](YDKMessageBox &) { return 1024; });
    QVERIFY2(m_windowManager.start(), "openbox (scripts/install-deps) did not start");
    QTRY_VERIFY_WITH_TIMEOUT(WindowManager::running(), 10000);
}

void tst_FindPlace::cleanupTestCase()
{
    YDKMessageBox::setScriptHandler({});
    platform::setProgramFolderOverride(QString());
}

QRect tst_FindPlace::shown(const QWidget *window)
{
    QRect at;
    QTest::qWaitFor([&] { return !(at = shownGeometry(window)).isEmpty(); }, 10000);
    return at;
}

bool tst_FindPlace::putAt(QWidget *page, const QRect &place)
{
    // Given as its inside's place, which openbox keeps; a move() names the frame's place, which
    // puts the inside wherever the frame turns out to be.
    page->setGeometry(place);
    page->show();
    return QTest::qWaitFor([&] { return shownGeometry(page) == place; }, 10000);
}

void tst_FindPlace::overThePageEachTime_data()
{
    // Where the page lies when the dialog is first shown, and where it is moved before the
    // dialog shows again.
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("then");
    QTest::newRow("from near the corner to the middle") << QPoint(40, 60) << QPoint(420, 260);
    QTest::newRow("from the middle to near the corner") << QPoint(420, 260) << QPoint(40, 60);
}

void tst_FindPlace::overThePageEachTime()
{
    QFETCH(QPoint, first);
    QFETCH(QPoint, then);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    YDKProjWidget page(m_project.get());
    // A size the page's layout keeps: given less, it grows to its layout's minimum as it is shown.
    const QSize size = QSize(900, 600).expandedTo(page.minimumSizeHint());
    QVERIFY2(putAt(&page, QRect(screen.topLeft() + first, size)),
        qPrintable(QStringLiteral("page shown at %1").arg(described(shownGeometry(&page)))));
    QRect pageFrame = shown(&page);

    MadeAt made;
    qApp->installEventFilter(&made);
    page.findAndReplace();
    QPointer<YDKDialog> dialog = page.findDialog();
    QVERIFY(dialog);
    QRect dialogFrame = shown(dialog);
    qApp->removeEventFilter(&made);
    QVERIFY(!dialogFrame.isEmpty());
    // Over the page: the frameless dialog has no title bar of the window manager's to leave room
    // for.
    QVERIFY2((dialogFrame.center() - pageFrame.center()).manhattanLength() <= 2,
        qPrintable(QStringLiteral("first shown at %1, page at %2").arg(described(dialogFrame), described(pageFrame))));
    // Placed before its window was made: a window made at the screen's corner and moved after
    // races the window manager, which may keep the first place.
    QVERIFY2((made.at.center() - pageFrame.center()).manhattanLength() <= 2,
        qPrintable(QStringLiteral("made at %1, page at %2").arg(described(made.at), described(pageFrame))));

    dialog->hide();
    QTRY_VERIFY_WITH_TIMEOUT(shownAt(dialog) == QPoint(-1, -1), 10000);
    QVERIFY2(putAt(&page, QRect(screen.topLeft() + then, size)),
        qPrintable(QStringLiteral("page shown at %1").arg(described(shownGeometry(&page)))));
    pageFrame = shown(&page);

    // Shown again, as the ribbon's 查找替换 does: the same dialog, over the page where it is now.
    page.findAndReplace();
    QCOMPARE(page.findDialog(), dialog.data());
    dialogFrame = shown(dialog);
    QVERIFY(!dialogFrame.isEmpty());
    QVERIFY2((dialogFrame.center() - pageFrame.center()).manhattanLength() <= 2,
        qPrintable(QStringLiteral("shown again at %1, page at %2").arg(described(dialogFrame), described(pageFrame))));
    dialog->close();
}

QTEST_MAIN(tst_FindPlace)
#include "tst_findplace.moc"
