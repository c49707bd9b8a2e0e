/*
 * Builds the two ledger tabs and decides for the current one whether its page or the empty-ledger
 * hint is shown and what the counts line says. tabWidgetCurrentChanged does that work from the
 * page's model; it runs once at construction, then on a tab change and, through
 * tabWidgetCurrentChangedEx, on the update topic. Index 0 stands for mortar and 1 for concrete, so
 * the order of the addTab calls must match these tests. New entries are made in a modal editor
 * that works on the current page's model.
 */
#include "YDKTestAccountTabWidget.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "NHLFTestAccount.h"
#include "YDKDialog.h"
#include "YDKMainWindow.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKResources.h"
#include "YDKSharedConstants.h"
#include "YDKTestAccountEdit.h"
#include "YDKTestAccountEmptyAttontionWidget.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountNames.h"
#include "YDKTestAccountView.h"
#include "YDKUserSession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace testaccount;

namespace {

} // namespace

YDKTestAccountTabWidget::YDKTestAccountTabWidget(YDKProject *project, QWidget *mainWindow)
{
    ensureYDKResources();
    if (project && project->projectData())
        m_projectId = project->projectData()->projectInfo().proId;
    // Attaching the parent here rather than through the QDialog constructor clears the dialog's
    // window type, so it is embedded in the main window instead of floating above it.
    setParent(mainWindow);

    m_tabWidget = new QTabWidget(this);
    m_mortarPage = new NHLFTestAccount(kMortar, project, this);
    m_concretePage = new NHLFTestAccount(kConcrete, project, this);

    // The header comes first because the counts label and back button it creates are used further
    // down.
    m_header = buildHeader();
    QFont font = m_tabWidget->font();
    font.setPixelSize(14);
    m_tabWidget->setFont(font);
    m_tabWidget->setStyleSheet(kStyleLineTabWidget);
    m_tabWidget->tabBar()->setFixedHeight(50);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(33, 0, 0, 10);
    tabRow->addWidget(m_tabWidget);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(13);
    layout->setContentsMargins(0, 0, 10, 10);
    layout->addWidget(m_header);
    layout->addLayout(tabRow);

    m_mortarHint = new YDKTestAccountEmptyAttontionWidget(this);
    m_concreteHint = new YDKTestAccountEmptyAttontionWidget(this);
    connect(m_mortarHint, &YDKTestAccountEmptyAttontionWidget::signalCreateTestAccount, this,
        &YDKTestAccountTabWidget::doCreatTestAccont);
    connect(m_concreteHint, &YDKTestAccountEmptyAttontionWidget::signalCreateTestAccount, this,
        &YDKTestAccountTabWidget::doCreatTestAccont);
    m_tabWidget->addTab(tabPage(m_mortarPage, m_mortarHint), QStringLiteral("砂浆试验台账"));
    m_tabWidget->addTab(tabPage(m_concretePage, m_concreteHint), QStringLiteral("混凝土试验台账"));

    // The first addTab made tab 0 current before currentChanged was connected, so its state is set
    // by hand. The concrete tab gets its own when it is first selected.
    tabWidgetCurrentChanged(0);
    connect(m_backButton, &QPushButton::clicked, this, &YDKTestAccountTabWidget::toMainWindow);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &YDKTestAccountTabWidget::tabWidgetCurrentChanged);
    subscribeTopic(LumoTopics::TestAccountUpdateData, this, SLOT(tabWidgetCurrentChangedEx(QVariantList)));
}

// The pages sit inside the tab widget, so they have to go first: a deleted child leaves its
// parent, whereas deleting the tab widget first would destroy them and leave both page pointers
// dangling.
YDKTestAccountTabWidget::~YDKTestAccountTabWidget()
{
    delete m_mortarPage;
    delete m_concretePage;
    delete m_tabWidget;
}

void YDKTestAccountTabWidget::registerWithMainWindow()
{
    YDKMainWindow::setTestAccountWindowMaker(
        [](YDKProject *project, QWidget *mainWindow) { return new YDKTestAccountTabWidget(project, mainWindow); });
}

QWidget *YDKTestAccountTabWidget::buildHeader()
{
    m_countsLabel = new QLabel(QStringLiteral("温度超期提醒"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    m_countsLabel->setFont(font);
    m_countsLabel->setStyleSheet(QStringLiteral("QLabel{color: #DCA076;border: 0px}"));

    m_backButton = new QPushButton(QIcon(QStringLiteral(":/res/Icons/goback.png")), QStringLiteral("返回"));
    m_backButton->setIconSize(QSize(24, 24));
    // Without a border of its own the button takes the header's bottom border and loses its face.
    m_backButton->setStyleSheet(
        QStringLiteral("QPushButton{width: 76px; height: 26px; background: transparent; border: none}"));

    auto *header = new QWidget(this);
    header->setStyleSheet(QStringLiteral("background: #F1F0E9;border-bottom: 1px solid #E7DBC0;border-left:none;"
                                         "border-right: none;"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(18, 2, 60, 2);
    row->addWidget(m_backButton);
    row->addStretch();
    row->addWidget(m_countsLabel);
    return header;
}

QWidget *YDKTestAccountTabWidget::tabPage(NHLFTestAccount *page, YDKTestAccountEmptyAttontionWidget *hint)
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    // addWidget makes the tab the parent of page and hint. Whichever is hidden takes no room, and
    // the stretch keeps the other at the top.
    column->addWidget(page);
    column->addWidget(hint);
    column->addStretch();
    return tab;
}

void YDKTestAccountTabWidget::toMainWindow()
{
    // The method is looked up by name at run time, so renaming showProjWnd in the main window
    // would break the button without a compile error.
    if (QObject *mainWindow = YDKUserSession::current()->getMainWindow())
        QMetaObject::invokeMethod(mainWindow, "showProjWnd");
}

void YDKTestAccountTabWidget::doCreatTestAccont()
{
    const int tab = m_tabWidget->currentIndex();
    if (tab != 0 && tab != 1)
        return;
    // Material, model and view come from this one page, so they agree with each other.
    NHLFTestAccount *page = tab == 0 ? m_mortarPage : m_concretePage;
    YDKTestAccountView *view = page->view();
    if (!view->model())
        return;
    YDKDialog dialog(false, m_tabWidget);
    dialog.setWindowFlags(dialog.windowFlags() | Qt::Tool);
    dialog.setFixedSize(1000, 654);
    dialog.setTitle(QStringLiteral("创建新台账"));
    auto *editor = new YDKTestAccountEdit(m_projectId, page->material(), nullptr, view->model(), view, this);
    dialog.setContentWidget(editor);
    connect(editor, &YDKTestAccountEdit::closeWidget, &dialog, &QDialog::close);
    dialog.exec();
}

void YDKTestAccountTabWidget::tabWidgetCurrentChanged(int index)
{
    if (index != 0 && index != 1)
        return;
    NHLFTestAccount *page = index == 0 ? m_mortarPage : m_concretePage;
    YDKTestAccountEmptyAttontionWidget *hint = index == 0 ? m_mortarHint : m_concreteHint;
    const YDKTestAccountModel *model = page->view()->model();
    if (!model)
        return;
    // Row 0 is the title row, so fewer than two rows means no entry.
    if (model->rowCount() < 2) {
        page->hide();
        hint->show();
        m_countsLabel->setText(QStringLiteral("您暂时没有记录哟！可以点击“新建台账”创建"));
        return;
    }
    int inTesting = 0;
    int finished = 0;
    for (int row = 1; row < model->rowCount(); ++row) {
        // An entry not yet sent is skipped here and falls into the remainder below.
        if (!model->data(model->index(row, CheckStatus), Qt::EditRole).toBool())
            continue;
        if (model->data(model->index(row, ReportDate)).toString().isEmpty())
            ++inTesting;
        else
            ++finished;
    }
    // With 6 rows, 2 sent without a report date and 1 with one, 6 - 1 - 2 - 1 leaves 2 curing.
    const int curing = model->rowCount() - 1 - inTesting - finished;
    page->show();
    hint->hide();
    // arg fills the lowest-numbered marker first, so %0 takes curing, %1 in testing and %2
    // finished.
    m_countsLabel->setText(QStringLiteral("您共有%0条养护信息，%1个送检中，%2个完成项目")
                               .arg(QString::number(curing), QString::number(inTesting), QString::number(finished)));
}

void YDKTestAccountTabWidget::tabWidgetCurrentChangedEx(const QVariantList &)
{
    tabWidgetCurrentChanged(m_tabWidget->currentIndex());
}
