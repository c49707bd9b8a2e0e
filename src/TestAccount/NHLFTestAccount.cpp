/*
 * Builds a frameless window with a column of picture buttons beside a ledger view, and turns a
 * button's id into a page mode and a row filter. The view gets its project first, then the layout
 * is built while the shared model manager's dialogs are suppressed, and the buttons are connected
 * last. The stack holds the view alone; a page change happens inside the view.
 */
#include "NHLFTestAccount.h"

#include "YDKTestAccountModelMgr.h"
#include "YDKTestAccountView.h"
#include "YDKWidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDesktopWidget>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name is UTF-8 and becomes the button's object name. The other three are inserted in an image
// path as spelled here, so the spelling must stay that of the resources.
struct PageButton
{
    const char *name;
    const char *normal;
    const char *hover;
    const char *checked;
};

// Ids 0 to 3, top to bottom.
const PageButton kPageButtons[] = {
    {"全部信息", "defaultallinfo", "allinfoover", "allinfochecked"},
    {"取样信息", "defualtmaintian", "maintianover", "maintianchecked"},
    {"送检中", "defaultinspact", "inspactover", "inspactchecked"},
    {"送检完成", "defaultcheckfinish", "checkfinishover", "checkfinishchecked"},
};

} // namespace

NHLFTestAccount::NHLFTestAccount(const QString &material, YDKProject *project, QWidget *parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::FramelessWindowHint)
    , m_view(new YDKTestAccountView(project, material, this))
    , m_material(material)
{
    m_view->setProject(project);
    YDKTestAccountModelMgr *manager = YDKTestAccountModelMgr::instance();
    // The manager is shared by the whole program, so the suppression has to be lifted again after
    // the layout; an early return in between would leave it on.
    manager->setDialogSuppressed(true);
    buildLayout();
    manager->setDialogSuppressed(false);
    connect(m_group, &QButtonGroup::idClicked, this, &NHLFTestAccount::turnWidget);
}

NHLFTestAccount::~NHLFTestAccount()
{
    // Deletes the view while the dialog's other children still exist. Qt takes a deleted child off
    // its parent, so the base destructor does not delete it again.
    delete m_view;
}

void NHLFTestAccount::buildLayout()
{
    setFixedSize(QApplication::desktop()->width() - 5, 880);
    m_leftPanel = new YDKWidget(this);
    m_leftPanel->setFixedWidth(156);
    QPalette palette = m_leftPanel->palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    m_leftPanel->setPalette(palette);
    // Qt paints the palette's window colour behind a child widget when this is on; the grey set
    // above depends on it.
    m_leftPanel->setAutoFillBackground(true);

    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    auto *buttons = new QVBoxLayout(m_leftPanel);
    buttons->setSpacing(12);
    buttons->setContentsMargins(27, 12, 0, 27);
    int id = 0;
    for (const PageButton &page : kPageButtons) {
        auto *button = new QToolButton(m_leftPanel);
        button->setObjectName(QString::fromUtf8(page.name));
        button->setIconSize(QSize(102, 102));
        button->setFixedSize(102, 102);
        button->setCheckable(true);
        // The checked rule stands last because, of equally specific rules, the later one wins: a
        // checked button keeps its checked picture under the mouse.
        button->setStyleSheet(
            QStringLiteral("QToolButton{border-image: url(://res/Images/testAccount/%1.png)} "
                           "QToolButton:hover{border-image: url(://res/Images/testAccount/%2.png)} "
                           "QToolButton:checked {border-image: url(://res/Images/testAccount/%3.png)}")
                .arg(QString::fromLatin1(page.normal), QString::fromLatin1(page.hover),
                    QString::fromLatin1(page.checked)));
        // The id follows the row order of kPageButtons, and turnWidget chooses the filter by it.
        // Moving a row means changing the ids there too.
        m_group->addButton(button, id++);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_view);
    // A warning dialog of the manager's first refresh would stand in front of the window.
    YDKTestAccountModelMgr::instance()->closeWarningDialog();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(m_leftPanel);
    layout->addWidget(m_stack);
}

void NHLFTestAccount::turnWidget(int id)
{
    m_view->setPage(id);
    // All rows are brought back before a filter is applied, so the previous mode's filter does not
    // carry over. Mode 0 stops here.
    m_view->showAllRows();
    if (id == 1)
        m_view->filterNotSent();
    else if (id == 2)
        m_view->filterInTesting();
    else if (id == 3)
        m_view->filterFinished();
}
