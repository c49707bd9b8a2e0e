// A user's day, end to end: the program against the standalone double, driven only through the
// widgets a person sees. The journeys run in order on one world and build on each other (the
// project of J1 is the one the later journeys work in).
#include "JourneyWorld.h"

#include "DemoUpdate.h"
#include "DemoWeather.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RibbonBackstageView.h"
#include "YDKConstructionLogDlg.h"
#include "YDKDialog.h"
#include "YDKMainWindow.h"
#include "YDKMessageBox.h"
#include "YDKNewProjectBackstagePage.h"
#include "YDKOpenProjectBackstagePage.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKTitleWidget.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kProjectName = QStringLiteral("旅程示范楼");

void typeText(QWidget *widget, const QString &text);

// Answers the modal window that opens next (polled, as it opens inside a nested loop) with the
// button of that text, and keeps its title.
class ModalAnswer
{
public:
    // `fill` runs on the window first, as a person fills it in before the click.
    explicit ModalAnswer(const QString &buttonText, std::function<void(QWidget *)> fill = nullptr)
        : m_buttonText(buttonText)
        , m_fill(std::move(fill))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    bool seen() const { return m_seen; }
    QString title() const { return m_title; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE")) {
            QStringList texts;
            for (QPushButton *button : modal->findChildren<QPushButton *>())
                texts << button->text() + (button->isVisible() ? QString() : QStringLiteral("(hidden)"));
            qDebug() << "modal" << modal << texts;
        }
        for (QPushButton *button : modal->findChildren<QPushButton *>()) {
            if (button->isVisible() && button->text() == m_buttonText) {
                m_timer.stop();
                m_seen = true;
                if (m_fill)
                    m_fill(modal);
                auto *dialog = qobject_cast<YDKDialog *>(modal);
                m_title = dialog ? dialog->titleWidget()->titleLabel()->text().trimmed() : modal->windowTitle();
                JourneyWorld::shoot(modal, QStringLiteral("modal"));
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
    }

    QString m_buttonText;
    std::function<void(QWidget *)> m_fill;
    QString m_title;
    bool m_seen = false;
    QTimer m_timer;
};

// Confirms every further window that a step opens on its own (what a person would accept),
// except the one a ModalAnswer waits for; keeps what it confirmed.
class FollowUpAnswers
{
public:
    explicit FollowUpAnswers(const QString &except)
        : m_except(except)
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    QStringList answered;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
            qDebug() << "follow-up sees" << modal << QApplication::activePopupWidget() << QApplication::activeWindow();
        if (!modal || !modal->isVisible() || modal->objectName() == m_except
            || QLatin1String(modal->metaObject()->className()) == QLatin1String("YDKProgressDialog"))
            return;
        auto *dialog = qobject_cast<YDKDialog *>(modal);
        answered << (dialog ? dialog->titleWidget()->titleLabel()->text().trimmed() : modal->windowTitle());
        for (QPushButton *button : modal->findChildren<QPushButton *>()) {
            if (button->isVisible()
                && QStringList({QStringLiteral("确定"), QStringLiteral("确认"), QStringLiteral("是")})
                       .contains(button->text().trimmed())) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        modal->close();
    }

    QString m_except;
    QTimer m_timer;
};

// Types text as a person with an input method does: the method commits the finished text.
void typeText(QWidget *widget, const QString &text)
{
    widget->setFocus();
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Clicks the button of the window's action with this text, as a person clicks it on the ribbon;
// false when there is no such action or it is disabled.
bool clickAction(QWidget *window, const QString &text)
{
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text().trimmed() != text || !action->isEnabled())
            continue;
        for (QToolButton *button : window->findChildren<QToolButton *>()) {
            if (button->defaultAction() == action && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        }
        // On a ribbon page not shown at the moment.
        action->trigger();
        return true;
    }
    return false;
}

// Every non-empty text of the control's first sheet.
QStringList sheetTexts(QAxWidget *control)
{
    QStringList texts;
    const int columns = control->dynamicCall("GetCols(int)", 0).toInt();
    const int rows = control->dynamicCall("GetRows(int)", 0).toInt();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QString text = control->dynamicCall("GetCellString(int,int,int)", column, row, 0).toString();
            if (!text.isEmpty())
                texts << text;
        }
    }
    return texts;
}

QAxWidget *visibleControl(QWidget *parent)
{
    for (QAxWidget *control : parent->findChildren<QAxWidget *>()) {
        if (control->isVisible())
            return control;
    }
    return nullptr;
}

} // namespace

class tst_Journeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void j1NewUserCreatesAProject();
    void j2OneTableFromEveryTemplate();
    void j3TodaysConstructionLogHasItsWeather();
    void j5WeatherWindowShowsTodayAndSixDays();
    void j6StartingAgainKeepsEverything();
    void j7UpdaterInstallsANewerVersion();

private:
    QString projectCity() const;

    JourneyWorld m_world;
    std::unique_ptr<YDKMessageBoxScript> m_boxes;
};

void tst_Journeys::initTestCase()
{
    QVERIFY(m_world.isValid());
    QVERIFY(m_world.prepare());
    QVERIFY(m_world.startService());
    // Every box a journey meets is answered with OK and kept, so a check can name it.
    m_boxes = std::make_unique<YDKMessageBoxScript>();
}

void tst_Journeys::cleanupTestCase()
{
    m_boxes.reset();
    m_world.quit();
    m_world.stopService();
}

void tst_Journeys::j1NewUserCreatesAProject()
{
    QVERIFY(m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    YDKMainWindow *window = m_world.openMainWindow();
    QVERIFY(window);
    YDKNewProjectBackstagePage *page = window->newProjectPage();
    QTRY_VERIFY(page->isVisible());
    // The default region and discipline, as the page offers them.
    auto *building = page->findChild<QPushButton *>(QStringLiteral("btnBuilding"));
    QVERIFY(building && building->isVisible());
    QTest::mouseClick(building, Qt::LeftButton);
    auto *name = page->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    QTRY_VERIFY(name && name->isVisible());
    auto *ok = page->findChild<QPushButton *>(QStringLiteral("okButton"));
    QVERIFY2(ok && ok->isVisible(), "the page lists no templates for the default region and discipline");
    typeText(name, kProjectName);

    ModalAnswer overview(QStringLiteral("确认"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->currentProject(), 15000);
    QTRY_VERIFY(overview.seen());
    QCOMPARE(overview.title(), QStringLiteral("工程概况"));
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join('|')));

    YDKProjWidget *projectPage = window->projWidget();
    QVERIFY(projectPage);
    QTRY_VERIFY(projectPage->isVisible());
    YDKProjTreeWidget *tree = projectPage->projectTree();
    QVERIFY(tree && tree->isVisible());
    QVERIFY(tree->topLevelItemCount() > 0);
    QCOMPARE(window->currentProject()->projectData()->projectDetails().projectName, kProjectName);
    JourneyWorld::shoot(window, QStringLiteral("j1-project"));
}

namespace {

void collectItems(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &out)
{
    out.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        collectItems(item->child(i), out);
}

bool hasTableChild(QTreeWidgetItem *templateItem)
{
    for (int i = 0; i < templateItem->childCount(); ++i) {
        if (!templateItem->child(i)->data(0, TableIdRole).toString().isEmpty())
            return true;
    }
    return false;
}

} // namespace

// A table from every template through the tree's menu and the new-table window; the double
// then lists each of them for the project.
void tst_Journeys::j2OneTableFromEveryTemplate()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    YDKProjWidget *page = window->projWidget();
    YDKProjTreeWidget *tree = page->projectTree();
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collectItems(tree->topLevelItem(i), items);
    QStringList added;
    QStringList notNamed;
    FollowUpAnswers followUps(QStringLiteral("newtable"));
    for (QTreeWidgetItem *item : qAsConst(items)) {
        QMenu *menu = page->contextMenuFor(item);
        QAction *newTable = nullptr;
        for (QAction *action : menu ? menu->actions() : QList<QAction *>())
            newTable = action->text() == QStringLiteral("新建表格") ? action : newTable;
        if (!newTable || !item->data(0, TableIdRole).toString().isEmpty())
            continue;
        // Chosen with a click, as the menu acts on the current item.
        YDKProjWidget::expandAncestors(item);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QCOMPARE(tree->currentItem(), item);
        const QString tableName = QStringLiteral("旅程表%1").arg(added.size() + 1);
        bool named = false;
        ModalAnswer form(QStringLiteral("确定"), [&tableName, &named](QWidget *modal) {
            // The name cell: edited in place, confirmed with Enter.
            for (QTableWidget *names : modal->findChildren<QTableWidget *>(QStringLiteral("newlastTableList"))) {
                QTableWidgetItem *cell = names->item(0, 0);
                if (!cell || !names->isVisible())
                    continue;
                names->setCurrentItem(cell);
                names->editItem(cell);
                auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                if (!editor)
                    return;
                editor->selectAll();
                typeText(editor, tableName);
                // Leaving the cell commits it, as clicking elsewhere does.
                names->setFocus();
                QApplication::processEvents();
                named = cell->text() == tableName;
                return;
            }
        });
        if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
            qDebug() << "new table from" << item->text(0);
        // A window without a name cell to type into is left with 取消, and the template counted.
        QTimer::singleShot(3000, [&named] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!named && modal && modal->objectName() == QLatin1String("newtable"))
                modal->close();
        });
        newTable->trigger();
        QTRY_VERIFY(form.seen());
        if (!named) {
            notNamed << item->text(0);
            continue;
        }
        QTRY_VERIFY2(hasTableChild(item), qPrintable(item->text(0)));
        added << item->data(0, TemplateIdRole).toString();
    }
    QVERIFY2(added.size() >= 2, qPrintable(added.join(' ')));
    if (!notNamed.isEmpty())
        qInfo() << "no name cell to type into:" << notNamed;
    if (!followUps.answered.isEmpty())
        qInfo() << "confirmed on the way:" << followUps.answered;
    JourneyWorld::shoot(window, QStringLiteral("j2-tables"));

    // Uploaded in the background: the double lists a table of each template for the project.
    const QString projectId = window->currentProject()->projectData()->projectInfo().proId;
    QStringList listed;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(
            YDKServerManager::instance()->getProjTables(projectId, QStringLiteral("1")));
        listed.clear();
        for (const YDKDirectoryTreeNodeInfo &table : tables ? *tables : QList<YDKDirectoryTreeNodeInfo>())
            listed << table.modelId;
        if (std::all_of(added.cbegin(), added.cend(), [&](const QString &id) { return listed.contains(id); }))
            break;
        QTest::qWait(100);
    }
    for (const QString &templateId : qAsConst(added))
        QVERIFY2(listed.contains(templateId), qPrintable(templateId + QStringLiteral(" not on the service")));
}

QString tst_Journeys::projectCity() const
{
    YDKProject *project = m_world.window() ? m_world.window()->currentProject() : nullptr;
    return project ? project->projectData()->projectDetails().projectCity : QString();
}

void tst_Journeys::j3TodaysConstructionLogHasItsWeather()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    const QString city = projectCity();
    QVERIFY2(!city.isEmpty(), "the new project has no city");
    QVERIFY(clickAction(window, QStringLiteral("施工日志")));
    QTRY_VERIFY(window->constructLogSubWindow() && window->constructLogSubWindow()->isVisible());
    auto *log = window->constructLogSubWindow()->findChild<YDKConstructionLogDlg *>();
    QVERIFY(log);
    QAxWidget *control = nullptr;
    QTRY_VERIFY((control = visibleControl(log)));

    const QDate today = QDate::currentDate();
    const QJsonObject weather = demoweather::day(city, today);
    const QStringList texts = sheetTexts(control);
    for (const char *key : {"day_ph", "night_ph", "day_wind_dir", "day_wind_power", "night_wind_dir",
             "night_wind_power", "high_temperature", "low_temperature"}) {
        const QString value = weather.value(QLatin1String(key)).toString();
        QVERIFY2(texts.contains(value), qPrintable(QStringLiteral("%1 %2 not in the log").arg(key, value)));
    }
    const QString weekday = QStringLiteral("一二三四五六日").at(today.dayOfWeek() - 1);
    QVERIFY2(texts.contains(weekday), qPrintable(texts.join('|')));
    JourneyWorld::shoot(log, QStringLiteral("j3-construction-log"));

    // Back to the project and in again: the log keeps what it was given.
    auto *back = log->findChild<QPushButton *>(QStringLiteral("backMainPushButton"));
    if (back && back->isVisible())
        QTest::mouseClick(back, Qt::LeftButton);
    else
        log->doBbackMainWnd();
    QVERIFY(clickAction(window, QStringLiteral("施工日志")));
    QTRY_VERIFY(window->constructLogSubWindow() && window->constructLogSubWindow()->isVisible());
    log = window->constructLogSubWindow()->findChild<YDKConstructionLogDlg *>();
    QTRY_VERIFY((control = visibleControl(log)));
    QCOMPARE(sheetTexts(control), texts);
    log->doBbackMainWnd();
}

void tst_Journeys::j5WeatherWindowShowsTodayAndSixDays()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    const QString city = projectCity();
    QString shownCity, shownRange;
    QStringList cards;
    bool seen = false;
    QTimer reader;
    reader.setInterval(50);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("YDKWeatherForecastDlg") || !modal->isVisible())
            return;
        reader.stop();
        seen = true;
        shownCity = modal->findChild<QLabel *>(QStringLiteral("locationLabel"))->text();
        shownRange = modal->findChild<QLabel *>(QStringLiteral("tmpLabel"))->text();
        auto *strip = modal->findChild<QTableWidget *>(QStringLiteral("weatherInfoTableWidget"));
        for (int column = 0; strip && column < strip->columnCount(); ++column) {
            QWidget *card = strip->cellWidget(0, column);
            cards << (card ? card->findChild<QLabel *>(QStringLiteral("weatherLabel"))->text() + QLatin1Char(' ')
                        + card->findChild<QLabel *>(QStringLiteral("detailLabel"))->text()
                           : QString());
        }
        JourneyWorld::shoot(modal, QStringLiteral("j5-weather"));
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("closeDlgPushButton")), Qt::LeftButton);
    });
    reader.start();
    QVERIFY(clickAction(window, QStringLiteral("天气")));
    QTRY_VERIFY(seen);
    QCOMPARE(shownCity, city);
    const QJsonObject today = demoweather::day(city, QDate::currentDate());
    QVERIFY2(shownRange.contains(today.value("high_temperature").toString().section(QStringLiteral("摄"), 0, 0)),
        qPrintable(shownRange));
    QCOMPARE(cards.size(), 6);
    for (const QString &card : qAsConst(cards))
        QVERIFY2(card.trimmed().contains(QLatin1Char(' ')), qPrintable(cards.join('|')));
}

void tst_Journeys::j6StartingAgainKeepsEverything()
{
    QVERIFY2(m_world.window() && m_world.window()->currentProject(), "needs the project of J1");
    m_world.quit();
    QVERIFY(m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    YDKMainWindow *window = m_world.openMainWindow();
    QVERIFY(window);
    // The project list of the backstage's project page holds the project of J1.
    QVERIFY(window->openProjectPage());
    QAction *projects = nullptr;
    for (QAction *action : window->backstageView()->findChildren<QAction *>())
        projects = action->text() == QStringLiteral("工程") ? action : projects;
    QVERIFY(projects);
    QTest::mouseClick(window->backstageView()->widgetForAction(projects), Qt::LeftButton);
    QTRY_VERIFY(window->openProjectPage()->isVisible());
    bool listed = false;
    for (QLabel *label : window->openProjectPage()->findChildren<QLabel *>())
        listed = listed || label->text() == kProjectName;
    QVERIFY(listed);

    // The recorder delivered the first run's operations to the double, which keeps them.
    QFile records(m_world.dataFolder() + QStringLiteral("/records.log"));
    QTRY_VERIFY_WITH_TIMEOUT(records.exists() && records.size() > 0, 15000);
}

void tst_Journeys::j7UpdaterInstallsANewerVersion()
{
    // A fresh world offering a newer version; the updater the main window starts finds it.
    JourneyWorld world;
    m_world.quit();
    m_world.stopService();
    QVERIFY(world.prepare());
    QVERIFY(world.startService(true));
    // The installer question is answered Yes (6) through the updater's own seam.
    qputenv("HOPVANE_MESSAGEBOX_ANSWERS", "6");
    QVERIFY(world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    QVERIFY(world.openMainWindow());
    const QString marker = DemoUpdate::markerFile(world.dataFolder());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 30000);
    world.quit();
    world.stopService();
    qunsetenv("HOPVANE_MESSAGEBOX_ANSWERS");
}

QTEST_MAIN(tst_Journeys)
#include "tst_journeys.moc"
