/*
 * Keeps the project's works as heap records in m_works and shows them as table rows, or shows a
 * panel with a notice when there are none or the load failed. load() fetches the list, sorts it,
 * picks the state and fills the table; a search sets the records' visible flags and refills. Rows
 * hold plain pointers to the records, so after records are deleted the table must be emptied or
 * rebuilt. Results from the editor and the rows arrive in processEditSignal, which changes m_works
 * in memory without a new fetch, then refreshes table and count.
 */
#include "YDKProjWorkWidget.h"

#include "LumoObserver.h"
#include "RVNScrollStyle.h"
#include "YDKDialog.h"
#include "YDKProjWorkEdit.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectWorkItem.h"
#include "YDKServerManager.h"
#include "YDKUserSession.h"
#include "YDKWidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kNewWorkButtonStyle
    = QStringLiteral("QPushButton{border-image: url(:res/Images/createWork.png)} "
                     "QPushButton:hover{border-image: url(:res/Images/creatework_press.png)}");
// A row keeps its record under this role as a void pointer, which QVariant holds without a
// registered type. fillTable writes it and doEditWork casts it back, so both must agree on
// YDKProjWorkInfo.
const int kRecordRole = Qt::UserRole;

QLabel *noticeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel{color: #A6ADB2;background: transparent;}"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(16);
    label->setFont(font);
    return label;
}

QPushButton *newWorkButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFixedSize(95, 33);
    button->setStyleSheet(kNewWorkButtonStyle);
    return button;
}

// The slot is looked up by its name at run time: a rename in the main window still compiles, but
// the call then finds nothing. Without a main window nothing happens.
void showProjectWindow()
{
    if (QObject *mainWindow = YDKUserSession::current()->getMainWindow())
        QMetaObject::invokeMethod(mainWindow, "showProjWnd");
}

// The parts run from year to second with leading zeros, so comparing the texts compares the times:
// "2025-07-15 08:00:00" is greater than "2025-07-05 09:30:00". Milliseconds are dropped, and an
// invalid date gives an empty text.
QString sortKey(const YDKProjWorkInfo *work)
{
    return work->create_date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

YDKProjWorkWidget::YDKProjWorkWidget(YDKProject *project, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
{
    // The widgets must exist first, because load() writes to the table, the panel and the count
    // label at once.
    buildWidgets();
    // SLOT() turns the slot's name and parameter type into text, so a change to either in the
    // class has to be repeated here; the compiler does not notice a mismatch.
    subscribeTopic("adjustRowHight", this, SLOT(adjustRowHight(QVariantList)));
    load();
}

YDKProjWorkWidget::~YDKProjWorkWidget()
{
    // The records stand outside Qt's parent-child tree, so destroying the page's child widgets
    // would not free them.
    clearWorks();
}

// Index 1 and 2 are the notices of an empty list, 3 that of a failed load; another index gives the
// picture above them.
QLabel *YDKProjWorkWidget::noticeLabel(int index) const
{
    switch (index) {
    case 1: return m_notice1;
    case 2: return m_notice2;
    case 3: return m_notice3;
    default: return m_pictureLabel;
    }
}

// Creates the list and the panel together, once; showState later switches between them by
// visibility, and load() must not run before this.
void YDKProjWorkWidget::buildWidgets()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 63);
    m_layout->setSpacing(0);
    m_topRow = new QHBoxLayout;
    m_topRow->setContentsMargins(0, 0, 0, 0);
    m_searchRow = new QHBoxLayout;
    m_searchRow->setContentsMargins(60, 18, 60, 9);
    m_panelRow = new QHBoxLayout;
    m_tableRow = new QHBoxLayout;
    m_tableRow->setContentsMargins(60, 0, 60, 0);

    m_topBar = new QWidget(this);
    m_topBar->setStyleSheet(QStringLiteral("background: #F1F0E9; border-bottom: 1px solid #E7DBC0;"));
    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(48, 10, 60, 10);
    m_backButton = new QPushButton(QIcon(QStringLiteral(":/res/Icons/goback.png")), QStringLiteral("返回"), m_topBar);
    m_backButton->setIconSize(QSize(24, 24));
    m_backButton->setFixedSize(76, 26);
    m_backButton->setStyleSheet(QStringLiteral("QPushButton{background: transparent; border: none}"));
    connect(m_backButton, &QPushButton::clicked, this, [] { showProjectWindow(); });
    m_countLabel = new QLabel(m_topBar);
    m_countLabel->setStyleSheet(QStringLiteral("QLabel{color: #DDA073;border: 0px}"));
    QFont countFont(QStringLiteral("宋体"));
    countFont.setPixelSize(12);
    m_countLabel->setFont(countFont);
    bar->addWidget(m_backButton);
    bar->addStretch();
    bar->addWidget(m_countLabel);
    m_topRow->addWidget(m_topBar);

    m_newButton = newWorkButton(this);
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setFixedSize(350, 28);
    auto *searchLayout = new QHBoxLayout(m_searchEdit);
    searchLayout->setContentsMargins(5, 0, 0, 0);
    auto *searchIcon = new QLabel(m_searchEdit);
    searchIcon->setFixedSize(16, 16);
    searchIcon->setPixmap(QPixmap(QStringLiteral(":/res/Icons/treesearch.png")));
    searchIcon->setStyleSheet(QStringLiteral("background:transparent;"));
    searchLayout->addWidget(searchIcon, 0, Qt::AlignLeft | Qt::AlignVCenter);
    searchLayout->addStretch();
    // The icon covers 5 to 21 pixels from the left edge (5 margin, 16 wide), so the text starts at
    // 16 + 5 = 21 and does not run under it.
    m_searchEdit->setTextMargins(searchIcon->width() + 5, 0, 2, 0);
    m_searchEdit->setPlaceholderText(QStringLiteral("搜索关键字"));
    m_searchButton = new QPushButton(QStringLiteral("搜"), this);
    m_searchButton->setFixedSize(28, 28);
    m_searchButton->hide();
    m_searchRow->addWidget(m_newButton);
    m_searchRow->addStretch();
    m_searchRow->addWidget(m_searchEdit);
    m_searchRow->addWidget(m_searchButton);

    m_emptyPanel = new QWidget(this);
    m_emptyPanel->setFixedHeight(310);
    auto *panel = new QVBoxLayout(m_emptyPanel);
    panel->setSpacing(0);
    m_pictureLabel = new QLabel(m_emptyPanel);
    m_pictureLabel->setFixedSize(165, 148);
    m_pictureLabel->setStyleSheet(
        QStringLiteral("QLabel {image: url(:/res/Images/empty.png);background: transparent;}"));
    panel->addWidget(m_pictureLabel, 0, Qt::AlignHCenter);
    auto *notices = new QVBoxLayout;
    notices->setContentsMargins(0, 10, 0, 15);
    notices->setSpacing(10);
    // The leading :: is needed: inside the class the member noticeLabel(int) hides the file's
    // function of the same name.
    m_notice1 = ::noticeLabel(QStringLiteral("您的记录暂时为空"), m_emptyPanel);
    m_notice2 = ::noticeLabel(QStringLiteral("您可以点击“新建作业”创建新的作业流程"), m_emptyPanel);
    m_notice3 = ::noticeLabel(QStringLiteral("网络/数据异常,请“重新尝试下”！"), m_emptyPanel);
    for (QLabel *label : {m_notice1, m_notice2, m_notice3})
        notices->addWidget(label);
    panel->addLayout(notices);
    m_panelNewButton = newWorkButton(m_emptyPanel);
    m_retryButton = new QPushButton(m_emptyPanel);
    m_retryButton->setFixedSize(95, 33);
    m_retryButton->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:res/Images/redo.png)} "
                                                "QPushButton:hover{border-image: url(:res/Images/redohover.png)}"));
    panel->addWidget(m_panelNewButton, 0, Qt::AlignHCenter);
    panel->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    panel->addStretch();
    m_panelRow->addWidget(m_emptyPanel);

    m_table = new QTableWidget(this);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setMouseTracking(true);
    m_table->setColumnCount(1);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalScrollBar()->setStyle(new RVNScrollStyle(m_table));
    m_table->setStyleSheet(QStringLiteral(
        "QTableView {         border: 0px;         background: transparent;} QTableView::item{         border: "
        "0px;margin-top: 0px;margin-bottom: 21px;} QTableView::item:hover{         margin-top: 0px;margin-bottom: "
        "21px;         background: #E7EFF5; border: 1px solid #D4E4F6;}}"));
    m_tableRow->addWidget(m_table);

    m_layout->addLayout(m_topRow);
    m_layout->addLayout(m_searchRow);
    m_layout->addLayout(m_panelRow);
    m_layout->addLayout(m_tableRow);

    connect(m_table, &QTableWidget::doubleClicked, this, &YDKProjWorkWidget::doEditWork);
    // The filter runs on each change of the text, including the one that empties the box and so
    // brings all works back.
    connect(m_searchEdit, &QLineEdit::textChanged, this, &YDKProjWorkWidget::doSearch);
    connect(m_newButton, &QPushButton::clicked, this, &YDKProjWorkWidget::doCreatWork);
    connect(m_panelNewButton, &QPushButton::clicked, this, &YDKProjWorkWidget::doCreatWork);
    connect(m_retryButton, &QPushButton::clicked, this, [this] { load(); });
}

void YDKProjWorkWidget::clearWorks()
{
    // The list holds bare pointers, so deleting it alone would leak the records. Null afterwards
    // means "no list", which the other methods test before they touch m_works.
    if (m_works)
        qDeleteAll(*m_works);
    delete m_works;
    m_works = nullptr;
}

void YDKProjWorkWidget::load()
{
    // The constructor and the retry button call this, both while the table has no rows. With rows
    // on screen, their pointers would refer to freed records until the table is reset below.
    clearWorks();
    m_works = YDKServerManager::instance()->getProWorkList(m_project->projectData()->projectInfo().proId);
    m_count = 0;
    // Null stands for a failed fetch and offers a retry; an empty list is a valid answer and
    // offers a new work instead.
    if (!m_works) {
        showState(2);
        m_table->setRowCount(0);
    } else if (m_works->isEmpty()) {
        showState(1);
        m_table->setRowCount(0);
    } else {
        m_count = m_works->size();
        // fillTable takes the list's order as it is, so the sort has to come before it.
        sortWorks();
        showState(0);
        fillTable();
    }
    writeCount();
}

void YDKProjWorkWidget::sortWorks()
{
    // Latest first; a work without a valid date goes after all others.
    std::stable_sort(m_works->begin(), m_works->end(), [](const YDKProjWorkInfo *a, const YDKProjWorkInfo *b) {
        const bool aValid = a->create_date.isValid();
        const bool bValid = b->create_date.isValid();
        // Two works without a valid date both have an empty key and count as equal, so the stable
        // sort leaves them in the order they had.
        if (aValid != bValid)
            return aValid;
        return sortKey(a) > sortKey(b);
    });
}

// State 0 shows the list, 1 the panel for a project without works, 2 the panel for a failed load.
// The parts inside the panel are set only for 1 and 2, since in state 0 the hidden panel hides
// them too.
void YDKProjWorkWidget::showState(int state)
{
    const bool list = state == 0;
    m_topBar->setVisible(list);
    m_countLabel->setVisible(list);
    m_searchEdit->setVisible(list);
    m_newButton->setVisible(list);
    m_table->setVisible(list);
    m_emptyPanel->setVisible(!list);
    if (!list) {
        m_pictureLabel->show();
        m_notice1->setVisible(state == 1);
        m_notice2->setVisible(state == 1);
        m_panelNewButton->setVisible(state == 1);
        m_notice3->setVisible(state == 2);
        m_retryButton->setVisible(state == 2);
    }
    m_panelRow->setContentsMargins(0, 0, 0, list ? 0 : 200);
}

void YDKProjWorkWidget::fillTable()
{
    // Dropping all rows also removes their items and row widgets, so no pointer from an earlier
    // fill stays in the table.
    m_table->setRowCount(0);
    if (!m_works)
        return;
    const bool ascending = m_displayOrder == QLatin1String("AS_ORDER");
    for (int i = 0; i < m_works->size(); ++i) {
        // The list is always sorted latest first, so the ascending order just reads it from the
        // end: with 3 works, i = 0 takes index 2. Works without a valid date then come first.
        YDKProjWorkInfo *work = m_works->at(ascending ? m_works->size() - 1 - i : i);
        if (!work->visible)
            continue;
        // Hidden works take no row, so the row number can fall behind i: if the second of three
        // works is hidden, the third lands in row 1.
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setRowHeight(row, 80);
        auto *item = new QTableWidgetItem;
        item->setData(kRecordRole, QVariant::fromValue(static_cast<void *>(work)));
        m_table->setItem(row, 0, item);
        auto *rowWidget = new YDKProjectWorkItem(m_project, work, row);
        connect(rowWidget, &YDKProjectWorkItem::signalToWork, this, &YDKProjWorkWidget::processEditSignal);
        // The table takes ownership of the row widget here and deletes it with its row.
        m_table->setCellWidget(row, 0, rowWidget);
    }
}

// Used after a record was added or changed: with a keyword in the box the visible flags must be
// worked out again, so a new work that does not match stays hidden although it is counted.
void YDKProjWorkWidget::filterOrFill()
{
    if (!m_searchEdit->text().isEmpty())
        doSearch(m_searchEdit->text());
    else
        fillTable();
}

void YDKProjWorkWidget::writeCount()
{
    // m_count is the size of the whole list, not of the search result: 12 works of which 3 match
    // still read as 12.
    m_countLabel->setText(QStringLiteral("您共有") + QString::number(m_count) + QStringLiteral("条记录"));
}

void YDKProjWorkWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // 120 is the table row's left and right margin of 60 each, so the single column fills the
    // table: a page 1000 wide gives a column of 880.
    m_table->setColumnWidth(0, width() - 120);
}

void YDKProjWorkWidget::doDisplay()
{
    // The order comes from the object name of the action that sent the signal, so this works only
    // as a slot connected to a QAction. "AS_ORDER" means oldest first; any other name means latest
    // first.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    m_displayOrder = action->objectName();
    if (m_works)
        fillTable();
}

void YDKProjWorkWidget::doCreatWork()
{
    openEditor(nullptr);
}

void YDKProjWorkWidget::doEditWork(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    auto *rowWidget = qobject_cast<YDKProjectWorkItem *>(m_table->cellWidget(index.row(), 0));
    // While the row's copy button is checked, a double click on the row does not open the editor.
    if (rowWidget && rowWidget->copyButton()->isChecked())
        return;
    QTableWidgetItem *item = m_table->item(index.row(), 0);
    if (auto *work = item ? static_cast<YDKProjWorkInfo *>(item->data(kRecordRole).value<void *>()) : nullptr)
        openEditor(work);
}

void YDKProjWorkWidget::openEditor(YDKProjWorkInfo *work)
{
    auto *dialog = new YDKDialog(true, this);
    dialog->setFixedSize(1060, 730);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::Tool);
    auto *editor = work ? new YDKProjWorkEdit(m_project, *work, this) : new YDKProjWorkEdit(m_project, this);
    // Direct connections run in the order they were made, so the list is updated before the dialog
    // closes.
    connect(editor, &YDKProjWorkEdit::signalOkByNewExcel, this, &YDKProjWorkWidget::processEditSignal);
    connect(editor, &YDKProjWorkEdit::signalOkByNewExcel, dialog, &QWidget::close);
    dialog->setContentWidget(editor);
    dialog->setTitle(work ? QStringLiteral("编辑作业") : QStringLiteral("新建作业"));
    centerOnDesktop(dialog);
    // Blocks until the dialog closes. A deletion made meanwhile frees the record that work points
    // to, so work must not be used after this line.
    dialog->exec();
    delete dialog; // and the editor with it
}

void YDKProjWorkWidget::doSearch(const QString &keyword)
{
    if (!m_works)
        return;
    const QString dateFormat = QStringLiteral("yyyy-MM-dd");
    for (YDKProjWorkInfo *work : qAsConst(*m_works)) {
        if (keyword.isEmpty()) {
            work->visible = true;
            continue;
        }
        // Joined with a character nobody types, so a keyword cannot match across two fields.
        const QString text = QStringList {work->Division, work->SubDivision, work->BreakDown, work->WorkPosition,
            work->create_date.toString(dateFormat), work->end_date.toString(dateFormat)}
                                 .join(QChar(0x0001));
        // Dates are matched as shown text, so "2025-07" finds works that start or end in July
        // 2025.
        work->visible = text.contains(keyword, Qt::CaseInsensitive);
    }
    fillTable();
}

void YDKProjWorkWidget::processEditSignal(ENEditOKSignal kind, YDKProjWorkInfo work)
{
    // The position can arrive with "#" in its URL-escaped form: "3%23" is stored in the record as
    // "3#".
    const QString escapedHash = QStringLiteral("%23");
    const QString hash = QStringLiteral("#");
    switch (kind) {
    // Differs from NewWork only in bringing up the project window first, which happens even when
    // there is no list to add to.
    case NewWorkWithTables: showProjectWindow(); Q_FALLTHROUGH();
    case NewWork: {
        if (!m_works)
            return;
        // The list owns its records, so it gets a heap copy; the parameter ends with this call.
        auto *record = new YDKProjWorkInfo(work);
        record->WorkPosition.replace(escapedHash, hash);
        record->visible = true;
        m_works->append(record);
        m_count = m_works->size();
        sortWorks();
        showState(0);
        filterOrFill();
        writeCount();
        return;
    }
    case WorkUpdated: {
        if (!m_works)
            return;
        for (YDKProjWorkInfo *record : qAsConst(*m_works)) {
            // The record is overwritten in place, so its address stays the same. Its start date
            // may have changed, hence the new sort; an unknown id changes no record.
            if (record->id == work.id) {
                *record = work;
                record->WorkPosition.replace(escapedHash, hash);
                break;
            }
        }
        sortWorks();
        showState(0);
        filterOrFill();
        writeCount();
        return;
    }
    case WorkDeleted: {
        if (!m_works)
            return;
        for (int i = 0; i < m_works->size(); ++i) {
            if (m_works->at(i)->id == work.id) {
                // The rows still point to the freed record until the table is emptied or refilled
                // below.
                delete m_works->takeAt(i);
                break;
            }
        }
        m_count = m_works->size();
        if (m_works->isEmpty()) {
            showState(1);
            m_table->setRowCount(0);
        } else {
            sortWorks();
            showState(0);
            // A deletion leaves the other records' visible flags as the last search set them, so
            // refilling is enough.
            fillTable();
        }
        writeCount();
        return;
    }
    default: return;
    }
}

void YDKProjWorkWidget::adjustRowHight(const QVariantList &values)
{
    // Expects the row number and then the height in pixels; shorter lists and rows outside the
    // table are ignored. The height lasts until the next fillTable, which sets each row back to
    // 80.
    if (values.size() < 2)
        return;
    const int row = values.at(0).toInt();
    if (row >= 0 && row < m_table->rowCount())
        m_table->setRowHeight(row, values.at(1).toInt());
}
