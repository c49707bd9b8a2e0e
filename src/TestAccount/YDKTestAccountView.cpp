/*
 * Shows one material's ledger model in a table, with a toolbar whose commands go to the
 * YDKTestAccountCtrl object or are handled here. Columns and buttons follow the page mode set by
 * setPage, while rows are hidden and shown separately by the filters, the search and the
 * conclusion buttons, so changing the mode does not reset the rows. Row 0 of the model is the
 * title row, and the filters start at row 1. The model belongs to the manager and can vanish,
 * which is why the methods that walk its rows check m_model first.
 */
#include "YDKTestAccountView.h"

#include "RVNScrollStyle.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKResources.h"
#include "YDKSearchEdit.h"
#include "YDKSetWidget.h"
#include "YDKSharedConstants.h"
#include "YDKTestAccountCtrl.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountModelMgr.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The object name of a button, by which button() and the page modes find it, and the base names of
// its two images.
struct ToolButton
{
    const char *name;
    const char *normal;
    const char *hover;
};

// In toolbar order, left to right.
const ToolButton kToolButtons[] = {
    {"addNewTest", "defaultnewtest", "newtestover"},
    {"countTest", "defaulthz", "hzover"},
    {"assessTest", "pddefault", "pd_over"},
    {"exportTest", "defaultoutput", "outputOver"},
    {"setTest", "defaultsetup", "setupover"},
    {"standartBut", "defaultstandard", "standardover"},
    {"disStandartBut", "defaultdisstandard", "disstandardover"},
};

// What a mode shows; columns and tool buttons missing from the sets are hidden. Buttons are
// matched by object name, so the names must equal those in kToolButtons.
struct PageMode
{
    QSet<int> columns;
    QSet<QString> buttons;
};

// Requires a mode from 0 to 3, since the array is indexed unchecked; setPage tests the range
// first.
const PageMode &pageModeOf(int mode)
{
    static const PageMode modes[] = {
        {{Serial, Part, Quantity, Category, Curing, MakeDate, CheckStatus}, {"addNewTest", "setTest"}},
        {{Serial, Part, MakeDate, Age, AccTemperature}, {}},
        {{Serial, Part, CheckDate, CheckStatus}, {}},
        {{Check, Serial, Part, Curing, SpecimenNo, DesignStrength, ReportDate, StrengthValue, ReportNo, ActualStrength},
            {"countTest", "assessTest", "standartBut", "disStandartBut"}},
    };
    return modes[mode];
}

// Must equal the number of entries in modes above, as it is the bound setPage checks.
constexpr int kPageModeCount = 4;
constexpr int kLedgerColumnWidths[YDKTestAccountColumnCount]
    = {44, 60, 190, 200, 200, 200, 100, 110, 100, 100, 200, 150, 150, 200, 100, 200, 100, 100, 200, 100, 100};

} // namespace

// Takes the shared model from the manager. The project is only stored here; setProject is what
// fills projectId() and hands the project to the commands object.
YDKTestAccountView::YDKTestAccountView(YDKProject *project, const QString &material, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_material(material)
    , m_model(YDKTestAccountModelMgr::instance()->modelOf(material))
{
    ensureYDKResources();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(0, 0, 0, 0);
    // Toolbar and table have to exist before the connections below, which look the buttons up by
    // name; a misspelt name would yield null and leave its button dead.
    buildToolbar(toolbar);
    layout->addLayout(toolbar);
    layout->addSpacing(5);
    buildTable();
    layout->addWidget(m_table);

    m_ctrl = new YDKTestAccountCtrl(this, m_model, this);
    m_ctrl->setMaterial(material);
    connect(m_table, &QTableView::doubleClicked, m_ctrl, &YDKTestAccountCtrl::rowDoubleClicked);
    connect(m_searchButton, &QPushButton::clicked, this, &YDKTestAccountView::doSerchData);
    connect(button(QStringLiteral("standartBut")), &QPushButton::clicked, this, &YDKTestAccountView::findStandart);
    connect(
        button(QStringLiteral("disStandartBut")), &QPushButton::clicked, this, &YDKTestAccountView::findDisStandard);
    connect(m_table, &QTableView::clicked, this, &YDKTestAccountView::onClickItem);
    connect(button(QStringLiteral("addNewTest")), &QPushButton::clicked, m_ctrl,
        QOverload<>::of(&YDKTestAccountCtrl::onAdd));
    connect(button(QStringLiteral("countTest")), &QPushButton::clicked, m_ctrl, &YDKTestAccountCtrl::onCount);
    connect(button(QStringLiteral("assessTest")), &QPushButton::clicked, m_ctrl, &YDKTestAccountCtrl::onAssess);
    connect(button(QStringLiteral("exportTest")), &QPushButton::clicked, m_ctrl, &YDKTestAccountCtrl::onExport);
    connect(button(QStringLiteral("setTest")), &QPushButton::clicked, this, &YDKTestAccountView::onSetting);

    setPage(0);
    YDKTestAccountModelMgr::instance()->refreshIfEmpty();
}

YDKTestAccountView::~YDKTestAccountView() = default;

void YDKTestAccountView::buildToolbar(QHBoxLayout *row)
{
    for (const ToolButton &tool : kToolButtons) {
        auto *button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(tool.name));
        button->setStyleSheet(QStringLiteral("QPushButton{width: 95px; height: 33px; border-image: "
                                             "url(://res/Images/testAccount/%1.png)} QPushButton:hover{border-image: "
                                             "url(://res/Images/testAccount/%2.png)}")
                                  .arg(QString::fromLatin1(tool.normal), QString::fromLatin1(tool.hover)));
        m_toolButtons.append(button);
        row->addWidget(button);
    }
    // The search button stays out of m_toolButtons, so no page mode hides it.
    m_searchEdit = new YDKSearchEdit(this);
    m_searchEdit->setFixedSize(200, 27);
    m_searchButton = new QPushButton(QStringLiteral("搜"), this);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setFixedSize(29, 29);
    auto *search = new QHBoxLayout;
    search->setSpacing(0);
    search->addWidget(m_searchEdit);
    search->addWidget(m_searchButton);
    row->addLayout(search);
    row->addStretch();
}

void YDKTestAccountView::buildTable()
{
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("testCountTableView"));
    m_table->setStyleSheet(kStyleTableView);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont font = m_table->font();
    font.setFamily(QStringLiteral("EUDC"));
    m_table->setFont(font);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->verticalScrollBar()->setStyle(new RVNScrollStyle(m_table->verticalScrollBar()));
    // Without a model the headers have no sections, so there are no heights or widths to set.
    if (!m_model)
        return;
    m_table->setModel(m_model);
    // setModel installs a selection model of its own, so the replacement comes after it. Qt
    // accepts one only if it works on the table's current model.
    m_selection = new QItemSelectionModel(m_model, this);
    m_table->setSelectionModel(m_selection);
    m_table->setRowHeight(0, 44);
    for (int column = 0; column < YDKTestAccountColumnCount; ++column)
        m_table->setColumnWidth(column, kLedgerColumnWidths[column]);
    m_table->setColumnHidden(AddToSummary, true);
}

YDKTestAccountModel *YDKTestAccountView::model() const
{
    return m_model;
}

QPushButton *YDKTestAccountView::button(const QString &objectName) const
{
    if (m_searchButton && objectName == m_searchButton->objectName())
        return m_searchButton;
    for (QPushButton *button : m_toolButtons) {
        if (button->objectName() == objectName)
            return button;
    }
    return nullptr;
}

void YDKTestAccountView::setProject(YDKProject *project)
{
    m_project = project;
    m_ctrl->setProject(project);
    // A null project or one without data clears the id, so none is left over from an earlier
    // project.
    m_projectId = project && project->projectData() ? project->projectData()->projectInfo().proId : QString();
}

void YDKTestAccountView::setPage(int mode)
{
    m_pageMode = mode;
    if (!m_model)
        return;
    // For a mode out of range this loop leaves the columns shown apart from AddToSummary, and the
    // buttons keep their previous visibility. For a valid mode the loop further down sets each
    // column again.
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_table->setColumnHidden(column, false);
    if (mode < 0 || mode >= kPageModeCount) {
        m_table->setColumnHidden(AddToSummary, true);
        return;
    }
    const PageMode &page = pageModeOf(mode);
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_table->setColumnHidden(column, !page.columns.contains(column));
    for (QPushButton *button : qAsConst(m_toolButtons))
        button->setVisible(page.buttons.contains(button->objectName()));
}

void YDKTestAccountView::showAllRows()
{
    if (!m_model)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_table->setRowHidden(row, false);
}

// Sets the state of each data row both ways, so it replaces an earlier filter or search instead of
// narrowing it. Its null check also covers isSent and hasReport, which the predicates call without
// one.
template<typename Predicate> void YDKTestAccountView::keepRows(Predicate shown)
{
    if (!m_model)
        return;
    for (int row = 1; row < m_model->rowCount(); ++row)
        m_table->setRowHidden(row, !shown(row));
}

bool YDKTestAccountView::isSent(int row) const
{
    return m_model->data(m_model->index(row, CheckStatus), Qt::EditRole).toBool();
}

bool YDKTestAccountView::hasReport(int row) const
{
    return !m_model->data(m_model->index(row, ReportDate)).toString().isEmpty();
}

// The three filters split the data rows without overlap: not sent, sent without a report date,
// sent with one. A row with a report date that is not marked as sent still counts as not sent.
void YDKTestAccountView::filterNotSent()
{
    keepRows([this](int row) { return !isSent(row); });
}

void YDKTestAccountView::filterInTesting()
{
    keepRows([this](int row) { return isSent(row) && !hasReport(row); });
}

void YDKTestAccountView::filterFinished()
{
    keepRows([this](int row) { return isSent(row) && hasReport(row); });
}

// Rows are hidden here but not brought back, so searches add up: after 12 and then 34, the rows
// left have matched both. showAllRows or a page filter brings rows back. An empty text is
// contained in any string and hides nothing.
void YDKTestAccountView::doSerchData()
{
    if (!m_model)
        return;
    m_table->setRowHidden(0, false);
    const QString text = m_searchEdit->text();
    for (int row = 1; row < m_model->rowCount(); ++row) {
        bool found = false;
        // Columns hidden by the page mode are searched as well. The loop stops at the first match.
        for (int column = Part; column <= ReportNo && !found; ++column)
            found = m_model->data(m_model->index(row, column)).toString().contains(text, Qt::CaseSensitive);
        if (!found)
            m_table->setRowHidden(row, true);
    }
}

void YDKTestAccountView::findStandart()
{
    showConclusion(true);
}

void YDKTestAccountView::findDisStandard()
{
    showConclusion(false);
}

void YDKTestAccountView::showConclusion(bool qualified)
{
    if (!m_model)
        return;
    m_table->setRowHidden(0, false);
    for (int row = 1; row < m_model->rowCount(); ++row) {
        // An entry in testing meets neither branch. For a finished one, a true conclusion with
        // qualified false gives true != false, so the row is hidden; with qualified true it is
        // shown again, which lets the two buttons be used in turn.
        if (!isSent(row))
            m_table->setRowHidden(row, true);
        else if (hasReport(row))
            m_table->setRowHidden(
                row, m_model->data(m_model->index(row, Conclusion), Qt::EditRole).toBool() != qualified);
    }
}

void YDKTestAccountView::onClickItem(const QModelIndex &index)
{
    if (!m_model || index.model() != m_model || index.row() < 1 || index.column() != Check)
        return;
    // The value is 1 whatever the current mark is, so the toggling is left to the model's setData.
    m_model->setData(index, 1, Qt::CheckStateRole);
}

void YDKTestAccountView::onSetting()
{
    QPushButton *settings = button(QStringLiteral("setTest"));
    auto *popup = new YDKSetWidget(this);
    popup->move(settings->mapToGlobal(QPoint(0, settings->height())));
    popup->show();
    popup->raise();
    // The pop-up closes itself while it is not the active window, so it must become active.
    popup->activateWindow();
    popup->setFocus();
}

QPoint YDKTestAccountView::popupPosition() const
{
    const QPushButton *count = button(QStringLiteral("countTest"));
    return count->mapToGlobal(QPoint(0, count->height()));
}
