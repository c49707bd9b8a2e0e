/*
 * Shows one of three pages in a scroll area beside a navigation table and keeps the two in step.
 * The constructor builds the form, the pages and the rows; after that the table's pressed and
 * clicked signals drive the switching. A row number is also the index of its page, while the last
 * row has no page and only announces the wish to leave. Each switch has to move the row's look,
 * the page's visibility and m_currentRow together.
 */
#include "CZLUserAccountPage.h"

#include "RVNScrollStyle.h"
#include "YDKAcctWidgetItem.h"
#include "YDKChangeAccountPage.h"
#include "YDKPersonalInfoPage.h"
#include "YDKResources.h"
#include "YDKSubscriberDataPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The rows start in these shades and later take YDKAcctWidgetItem's own pair, so the two pairs
// must stay equal or a row changes shade after its first switch.
const QColor kPageText(88, 88, 88);
const QColor kPageSelectedText(75, 117, 162);
constexpr int kNavigationWidth = 243;
constexpr int kRowHeight = 80;

// The :selected rule comes after :hover, so a selected row under the mouse keeps the pressed
// picture. It follows the table's selection, not the look of the cell widget, which is set
// separately.
const QString kNavigationStyle = QStringLiteral(
    "QTableWidget{border:1px solid #E0E0E0;background:#F2F2F2;}"
    "QTableWidget::item{border-bottom:1px solid #E0E0E0;background:#F2F2F2;}"
    "QTableWidget::item:hover{margin-top:-1px;border-image:url(:res/Images/leftmenubtn_hover.png);}"
    "QTableWidget::item:selected{margin-top:-1px;border-image:url(:res/Images/leftmenubtn_press.png);}");

} // namespace

// Holds plain pointers only: the widgets belong to their Qt parents, so destroying the struct
// deletes none of them.
struct CZLUserAccountPageForm
{
    QHBoxLayout *horizontalLayout_15 = nullptr;
    QTableWidget *tableWidget = nullptr;
    QVBoxLayout *scrollLayout = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QVBoxLayout *widgetLayout = nullptr;

    void setupUi(QWidget *window)
    {
        window->setObjectName(QStringLiteral("CZLUserAccountPage"));
        window->resize(913, 715);
        window->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        horizontalLayout_15 = new QHBoxLayout(window);
        horizontalLayout_15->setObjectName(QStringLiteral("horizontalLayout_15"));
        horizontalLayout_15->setContentsMargins(0, 0, 0, 0);
        horizontalLayout_15->setSpacing(0);

        tableWidget = new QTableWidget(window);
        tableWidget->setObjectName(QStringLiteral("tableWidget"));
        QFont font = tableWidget->font();
        font.setPointSize(15);
        tableWidget->setFont(font);
        tableWidget->setShowGrid(false);
        horizontalLayout_15->addWidget(tableWidget, 0, Qt::AlignTop);

        scrollLayout = new QVBoxLayout;
        scrollLayout->setObjectName(QStringLiteral("scrollLayout"));
        scrollLayout->setSpacing(0);
        scrollLayout->setContentsMargins(0, 0, 0, 0);
        scrollArea = new QScrollArea(window);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        scrollArea->setFocusPolicy(Qt::ClickFocus);
        // Declarations without a selector reach the child widgets too, so the pages inside lose
        // border and background unless their own style sets them.
        scrollArea->setStyleSheet(QStringLiteral("border : 0px;\nbackground: transparent;"));
        scrollArea->setWidgetResizable(true);
        scrollAreaWidgetContents = new QWidget;
        scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
        horizontalLayout = new QHBoxLayout(scrollAreaWidgetContents);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        widgetLayout = new QVBoxLayout;
        widgetLayout->setObjectName(QStringLiteral("widgetLayout"));
        horizontalLayout->addLayout(widgetLayout);
        scrollArea->setWidget(scrollAreaWidgetContents);
        scrollLayout->addWidget(scrollArea);
        horizontalLayout_15->addLayout(scrollLayout);
    }
};

CZLUserAccountPage::CZLUserAccountPage(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<CZLUserAccountPageForm>())
{
    ensureYDKResources();
    ui->setupUi(this);
    QTableWidget *table = ui->tableWidget;
    // Four rows of 80 fill 320 of these 2000 pixels; the rest continues the navigation's
    // background below the last row.
    table->setFixedHeight(2000);

    m_subscriberDataPage = new YDKSubscriberDataPage(this);
    m_personalInfoPage = new YDKPersonalInfoPage(this);
    m_changeAccountPage = new YDKChangeAccountPage(this);
    m_pages = {m_subscriberDataPage, m_personalInfoPage, m_changeAccountPage};
    for (int i = 0; i < m_pages.size(); ++i) {
        // Adding a page to this layout also reparents it from the window to the scroll area's
        // contents.
        ui->widgetLayout->addWidget(m_pages.at(i));
        m_pages.at(i)->setVisible(i == 0);
    }

    table->setFocusPolicy(Qt::NoFocus);
    table->setMouseTracking(true);
    table->setStyleSheet(kNavigationStyle);
    table->setFixedWidth(kNavigationWidth);
    table->setColumnCount(1);
    table->setColumnWidth(0, kNavigationWidth);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    auto *scrollStyle = new RVNScrollStyle(this);
    scrollStyle->hoverArrows = true;
    table->verticalScrollBar()->setStyle(scrollStyle);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(table, &QTableWidget::clicked, this, &CZLUserAccountPage::doClicked);
    connect(table, &QTableWidget::pressed, this, &CZLUserAccountPage::doPressed);

    // The order must match m_pages, with the back row last: doClicked indexes both lists with the
    // same row and takes the last item for the back row.
    m_items = {
        new YDKAcctWidgetItem(tr(" 用户资料"), QStringLiteral(":res/Images/userdata.png"),
            QStringLiteral(":res/Images/userdata_hover_press.png")),
        new YDKAcctWidgetItem(tr(" 个人信息"), QStringLiteral(":res/Images/personalinfo.png"),
            QStringLiteral(":res/Images/personalinfo_hover.png")),
        new YDKAcctWidgetItem(tr(" 切换账户"), QStringLiteral(":res/Images/changeaccount.png"),
            QStringLiteral(":res/Images/changeaccount_hover.png")),
        new YDKAcctWidgetItem(
            tr("返      回"), QStringLiteral(":res/Images/back.png"), QStringLiteral(":res/Images/back_selected.png")),
    };
    for (int i = 0; i < m_items.size(); ++i) {
        table->insertRow(i);
        table->setRowHeight(i, kRowHeight);
        table->setCellWidget(i, 0, m_items.at(i));
        m_items.at(i)->setTextColor(kPageText);
    }
    m_currentRow = 0;
    table->selectRow(0);
    m_items.at(0)->setPicture(QStringLiteral(":res/Images/userdata_hover_press.png"));
    m_items.at(0)->setTextColor(kPageSelectedText);

    // Hidden pages are loaded here as well; later a page reloads only when it is shown again.
    for (CZLUserPage *page : qAsConst(m_pages))
        page->loadData();
}

// Defined here because unique_ptr needs the complete form type to delete it, and the header only
// declares it.
CZLUserAccountPage::~CZLUserAccountPage() = default;

void CZLUserAccountPage::doClicked(const QModelIndex &index)
{
    const int row = index.row();
    const int backRow = m_items.size() - 1;
    if (row == backRow) {
        // Directly connected receivers run before the lines below, which then prepare the window
        // for its next showing.
        emit backFromUserWnd();
        // The click has selected the back row in the table; this moves the selection back without
        // emitting clicked again.
        ui->tableWidget->selectRow(m_currentRow);
        m_items.at(backRow)->setDefaultLook();
        for (CZLUserPage *page : qAsConst(m_pages))
            page->hide();
        m_items.at(m_currentRow)->setSelectedLook();
        m_pages.at(m_currentRow)->show();
        m_pages.at(m_currentRow)->loadData();
        return;
    }
    // A click on the current row does not reload its page. The range check keeps an invalid index,
    // whose row is -1, away from the lists.
    if (row == m_currentRow || row < 0 || row >= m_pages.size())
        return;
    m_items.at(m_currentRow)->setDefaultLook();
    m_pages.at(m_currentRow)->hide();
    m_items.at(row)->setSelectedLook();
    m_pages.at(row)->show();
    m_pages.at(row)->loadData();
    m_currentRow = row;
}

// The pressed signal comes before clicked, so the back row lights up while the button is down and
// doClicked then resets it. Page rows change their look only on the click.
void CZLUserAccountPage::doPressed(const QModelIndex &index)
{
    const int backRow = m_items.size() - 1;
    if (index.row() != backRow)
        return;
    m_items.at(m_currentRow)->setDefaultLook();
    m_items.at(backRow)->setSelectedLook();
}
