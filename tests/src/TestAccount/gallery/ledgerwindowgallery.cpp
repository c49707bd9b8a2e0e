// Shows the test-ledger window inside the main window for screenshots under a real X server:
// ledgerwindowgallery concrete | curing | finished | search | filter | empty | reminder | summary |
// assessment. The concrete ledger holds eleven entries in every state, the mortar ledger none;
// the two previews show the three qualified finished entries.
#include "FontSubstitutions.h"
#include "NHLFTestAccount.h"
#include "ProgramFolder.h"
#include "RibbonStyle.h"
#include "YDKMainWindow.h"
#include "YDKProject.h"
#include "YDKSearchEdit.h"
#include "YDKSytConfig.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountModelMgr.h"
#include "YDKTestAccountTabWidget.h"
#include "YDKTestAccountView.h"
#include "YDKUserSession.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDate>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// One demo entry as fill() writes it into the model. Dates are kept as days before today, so ages
// and warnings look the same whatever day the screenshot is taken. The texts are UTF-8 and go
// through QString::fromUtf8 where they may hold Chinese.
struct Entry
{
    const char *part;
    const char *curing;
    const char *strength;
    int madeDaysAgo;
    // Day temperatures separated by commas, passed on under the TemperatureList role; empty when
    // the entry has none.
    const char *temperatures;
    int sentDaysAgo; // -1: not sent
    int reportDaysAgo; // -1: no report
    bool qualified;
    const char *reportNo;
    const char *actual;
};

// The order matters to main(), which picks finished entries by counting back from the last row.
// The first four are not sent, the next three are sent without a report, and the last four have a
// report, with 楼梯 the one that failed.
const Entry kEntries[] = {
    {"一层柱", "标准养护", "C30", 40, "18,19.5,21,20", -1, -1, false, "", ""},
    {"一层梁板", "同条件养护", "C30", 58, "22,23,21.5,24", -1, -1, false, "", ""},
    {"二层柱", "标准养护", "C35", 20, "17,18", -1, -1, false, "", ""},
    {"二层梁板", "同条件养护", "C30", 12, "", -1, -1, false, "", ""},
    {"基础筏板", "标准养护", "C40", 33, "", 5, -1, false, "", ""},
    {"地下室外墙", "同条件养护", "P6 C35", 29, "", 2, -1, false, "", ""},
    {"三层柱", "标准养护", "C35", 30, "", 1, -1, false, "", ""},
    {"承台", "同条件养护", "C30", 70, "", 45, 40, true, "HNT-2024-031", "36.2"},
    {"地梁", "同条件养护", "C30", 65, "", 40, 36, true, "HNT-2024-032", "33.8"},
    {"楼梯", "标准养护", "C25", 62, "", 33, 30, false, "HNT-2024-035", "22.1"},
    {"屋面板", "同条件养护", "C30", 61, "", 30, 28, true, "HNT-2024-036", "31.5"},
};

QString dateDaysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1String(" 00:00:00");
}

// Appends the entries after the rows the model already has. With just the title row present, the
// first entry lands in row 1 and gets the record id "demo-1".
void fill(YDKTestAccountModel *model)
{
    int serial = 0;
    for (const Entry &entry : kEntries) {
        const int row = model->rowCount();
        model->insertRow(row);
        auto put = [&](int column, const QVariant &value, int role = Qt::EditRole) {
            model->setData(model->index(row, column), value, role);
        };
        put(Check, QStringLiteral("demo-%1").arg(row), RecordId);
        // serial is raised here, before the lines below use it: the first entry gets quantity 90,
        // specimen number SJ-001 and 1 + 1 % 3 = 2 groups.
        put(Serial, QString::number(++serial));
        put(Part, QString::fromUtf8(entry.part));
        put(Quantity, 80 + 10 * serial);
        put(Category, QStringLiteral("混凝土"));
        put(Curing, QString::fromUtf8(entry.curing));
        put(SpecimenNo, QStringLiteral("SJ-%1").arg(serial, 3, 10, QLatin1Char('0')));
        put(Size, QStringLiteral("150*150*150"));
        put(DesignStrength, QString::fromUtf8(entry.strength));
        put(Groups, 1 + serial % 3);
        put(MakeDate, dateDaysAgo(entry.madeDaysAgo), RawEdit);
        put(AccTemperature, QString::fromUtf8(entry.temperatures), TemperatureList);
        // The sign has to be tested first: dateDaysAgo(-1) would not be empty but tomorrow's date.
        // A value of 0 counts as sent today.
        put(CheckDate, entry.sentDaysAgo < 0 ? QString() : dateDaysAgo(entry.sentDaysAgo), RawEdit);
        put(CheckStatus, entry.sentDaysAgo >= 0);
        put(ReportDate, entry.reportDaysAgo < 0 ? QString() : dateDaysAgo(entry.reportDaysAgo), RawEdit);
        put(StrengthValue, entry.reportDaysAgo < 0 ? QString() : QStringLiteral("%1").arg(entry.actual));
        put(Conclusion, entry.qualified);
        put(ReportNo, QString::fromUtf8(entry.reportNo));
        put(ActualStrength, QString::fromUtf8(entry.actual));
        put(AddToSummary, false, Selected);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    QApplication::setStyle(new ribbon::RibbonStyle);
    // The test-mode paths and the scratch program folder are set before the manager is
    // initialised, so that the demo does not start from the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    platform::setProgramFolderOverride(dir.path());
    YDKUserSession *session = YDKUserSession::current();
    session->setUserName(QStringLiteral("zhangsan"));
    session->setUserId(QStringLiteral("u-1"));
    session->markLoggedIn();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("concrete");

    YDKProjectInfo info;
    info.userId = QStringLiteral("u-1");
    info.proId = QStringLiteral("demo");
    info.proName = QStringLiteral("示范工程");
    // Declared before the window, which is given its address: locals are destroyed in reverse
    // order, so the project outlives the window.
    YDKProject project(info);
    YDKTestAccountModelMgr *manager = YDKTestAccountModelMgr::instance();
    // The settings and the models used below exist only once init() has run.
    manager->init(info.proId);
    // Three days ahead of the 60-day limit means a warning from day 57, so 一层梁板, made 58 days ago
    // and without a report, is past it.
    manager->sytConfig()->setArrSpaceTime(3);
    manager->sytConfig()->setTempSpaceTime(50);
    fill(manager->modelOf(QStringLiteral("混凝土")));
    // The rows were written straight into the model and not loaded, so the warnings have to be
    // worked out here, after both the settings and the entries are in place.
    manager->reevaluateAll();

    YDKTestAccountTabWidget::registerWithMainWindow();
    YDKMainWindow window;
    // Xvfb has no window manager to maximise the window.
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.setOpenProject(&project);
    window.show();
    // The next line reads the sub window at once, so the ledger must have been created by the time
    // this emit returns.
    emit window.showTestAccountWnd();
    auto *ledger = qobject_cast<YDKTestAccountTabWidget *>(window.testAccountSubWindow()->widget());
    NHLFTestAccount *page = ledger->concretePage();
    YDKTestAccountView *view = page->view();
    if (mode != QLatin1String("empty"))
        ledger->tabWidget()->setCurrentIndex(1);
    const bool preview = mode == QLatin1String("summary") || mode == QLatin1String("assessment");
    if (preview) {
        page->buttonGroup()->button(3)->click();
        const YDKTestAccountModel *model = view->model();
        // Starts below the title row and clicks the rows with a positive conclusion: 承台, 地梁 and
        // 屋面板. 楼梯 is passed over.
        for (int row = 1; row < model->rowCount(); ++row) {
            if (model->data(model->index(row, Conclusion), Qt::EditRole).toBool())
                view->onClickItem(model->index(row, Check));
        }
        const QString button
            = mode == QLatin1String("summary") ? QStringLiteral("countTest") : QStringLiteral("assessTest");
        // The click fires from the event loop, once the window is up. The button name is captured
        // by value because the local is gone by then.
        QTimer::singleShot(300, [view, button] { view->button(button)->click(); });
    } else if (mode == QLatin1String("finished") || mode == QLatin1String("filter")) {
        page->buttonGroup()->button(3)->click();
        const YDKTestAccountModel *model = view->model();
        // Counted from the end, these are 屋面板 and 地梁; the row between them, 楼梯, stays unselected.
        view->onClickItem(model->index(model->rowCount() - 1, Check));
        view->onClickItem(model->index(model->rowCount() - 3, Check));
    } else {
        // Modes without a branch of their own end here, so an unknown word shows the same list as
        // "concrete".
        page->buttonGroup()->button(mode == QLatin1String("curing") ? 1 : 0)->click();
    }
    if (mode == QLatin1String("filter"))
        view->findStandart();
    if (mode == QLatin1String("search")) {
        // The text occurs in three of the part names: 一层柱, 二层柱 and 三层柱.
        view->searchEdit()->setText(QStringLiteral("柱"));
        view->button(QStringLiteral("searchButton"))->click();
    }
    if (mode == QLatin1String("reminder"))
        QTimer::singleShot(300, [view] { view->button(QStringLiteral("setTest"))->click(); });
    const int result = app.exec();
    manager->release();
    return result;
}
