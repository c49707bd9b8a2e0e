/*
 * Fills the tools page and two further groups of a project window's ribbon, and serves requests to
 * create, find and copy tables. The constructor subscribes to the attachment topic, builds the
 * actions and attaches an observer before it starts the ledger through the registered services;
 * setServices therefore has to run first for a ledger to start. A click ends in a modal dialog, a
 * detached program or a call to the main window. Table work relies on the node map shared with the
 * window: a ledger request looks up its template node there and goes on as a signal, while a log
 * copy becomes a file, then a server entry, then a node in tree and map.
 */
#include "YDKProjWidgetTool.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProcessStart.h"
#include "ProjTreeRole.h"
#include "QObserver.h"
#include "RVNBaseUtils.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "YDKContextCreator.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKFileButton.h"
#include "YDKFileDialogFrame.h"
#include "YDKMessageBox.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKServerManager.h"
#include "YDKTreeBuilders.h"
#include "YDKUtils.h"
#include "YDKWeatherCache.h"
#include "YDKWidget.h"
#include "YDKWorkspaceShared.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QTreeWidgetItem>

using namespace workspace;

namespace {

const int kToolsPage = 4;
const int kStartToolsGroup = 5;
const int kTableSecondGroup = 1;
// 10 * 1024 * 1024 bytes. The check in doImportAttFiles uses a strict comparison, so a file of
// exactly this size is still accepted.
const qint64 kMaxAttachmentBytes = 10485760;
const QString kTestAccountIcon = QStringLiteral("://res/Icons/testAccont.png");
const QString kWeatherIcon = QStringLiteral(":/res/Icons/weather.png");
const QString kConstructLogIcon = QStringLiteral(":/res/Icons/constructionlog.png");
const QString kLogTag = QStringLiteral("xLogTable");
const QString kPartnerIcon = QStringLiteral(":/res/Icons/partner.png");
const QString kPartnerPicture = QStringLiteral(":/res/Images/partner.png");

YDKProjWidgetTool::Services &services()
{
    // One set for the whole process, built on the first call and so independent of static
    // initialization order. An unregistered std::function is empty and calling it would throw,
    // which is why the callers test each one first.
    static YDKProjWidgetTool::Services s;
    return s;
}

QTreeWidgetItem *findItemByNodeName(const YDKProjectTreeItems &items, const QString &name)
{
    // Names need not be unique: the first match in the map's iteration order wins. Null entries
    // are skipped.
    for (QTreeWidgetItem *item : items) {
        if (item && item->data(0, NodeNameRole).toString() == name)
            return item;
    }
    return nullptr;
}

// Depth first, each child before its own descendants.
QTreeWidgetItem *findDescendantByTableId(QTreeWidgetItem *item, const QString &tableId)
{
    // The starting item itself is not compared, so a caller that wants it included has to test it
    // separately. It must not be null.
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        if (child->data(0, TableIdRole).toString() == tableId)
            return child;
        if (QTreeWidgetItem *found = findDescendantByTableId(child, tableId))
            return found;
    }
    return nullptr;
}

} // namespace

const QString YDKProjWidgetTool::kPartnerShortName = QStringLiteral("工程咨询");
const QString YDKProjWidgetTool::kPartnerFullName = QStringLiteral("工程咨询服务");

void YDKProjWidgetTool::setServices(const Services &s)
{
    // Replaces the whole set at once for all tool objects, including existing ones, whose
    // destructors will then call the new ledgerRelease.
    services() = s;
}

// The table widget is held through a QPointer and turns null when it is deleted. The project and
// the node map are plain pointers and have to stay valid for as long as the slots can run.
YDKProjWidgetTool::YDKProjWidgetTool(YDKProject *project, QTreeWidget *projectTree, YDKExcelWidget *excelWidget,
    YDKProjectTreeItems *treeItems, ribbon::RibbonBar *ribbonBar, bool editable, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_projectTree(projectTree)
    , m_ribbonBar(ribbonBar)
    , m_excelWidget(excelWidget)
    , m_treeItems(treeItems)
    , m_weatherCache(std::make_unique<YDKWeatherCache>())
    , m_editable(editable)
{
    subscribeTopic(LumoTopics::ExcelWidgetAttEnable, this, SLOT(attButtonEnable(QVariantList)));
    buildToolsPage();
    buildShortcutActions();
    // Attached before the ledger starts, so that a request raised during its start already has a
    // receiver.
    m_observer = std::make_unique<QObServerT<YDKProjWidgetTool>>(this, &YDKProjWidgetTool::onTestAccountCount);
    QObserver::attach(m_observer.get());
    // The project id comes from the project data, so without data the ledger is not started. The
    // destructor calls ledgerRelease regardless, so that function has to cope with a start that
    // did not happen.
    if (services().ledgerInit && m_project && m_project->projectData())
        services().ledgerInit(m_project->projectData()->projectInfo().proId, m_project);
}

YDKProjWidgetTool::~YDKProjWidgetTool()
{
    if (services().ledgerRelease)
        services().ledgerRelease();
    // Has to happen in the destructor body: m_observer is destroyed right after it, and the
    // observer list must not keep a pointer to it.
    QObserver::detach(m_observer.get());
}

void YDKProjWidgetTool::buildToolsPage()
{
    ribbon::RibbonPage *page = m_ribbonBar ? m_ribbonBar->page(kToolsPage) : nullptr;
    // Without the page the action pointers stay null, and the accessors return null for them.
    if (!page)
        return;
    ribbon::RibbonGroup *group = page->addGroup(QString());
    const auto add = [group](const QString &icon, const QString &text) {
        return group->addAction(QIcon(icon), text, Qt::ToolButtonTextUnderIcon);
    };
    m_calculator = add(QStringLiteral(":/res/Icons/calc.png"), QStringLiteral("计算器"));
    m_testAccount = add(kTestAccountIcon, QStringLiteral("试验台账"));
    m_weather = add(kWeatherIcon, QStringLiteral(" 天气 "));
    m_constructLog = add(kConstructLogIcon, QStringLiteral("施工日志"));
    m_partner = add(kPartnerIcon, kPartnerShortName);
    // Only the ledger and the construction log depend on editability; calculator, weather and
    // partner panel stay usable in a read-only project.
    m_testAccount->setEnabled(m_editable);
    m_constructLog->setEnabled(m_editable);

    connect(m_calculator, &QAction::triggered, this, &YDKProjWidgetTool::showCalculator);
    // The lambda captures nothing; passing this as the context object ends the connection when the
    // tool is destroyed.
    connect(m_testAccount, &QAction::triggered, this, [] { YDKProjWidget::callMainWindow("showTestAccountWnd"); });
    connect(m_weather, &QAction::triggered, this, &YDKProjWidgetTool::showWeatherForecast);
    connect(m_constructLog, &QAction::triggered, this, [] { YDKProjWidget::callMainWindow("showConstructLogWnd"); });
    connect(m_partner, &QAction::triggered, this, &YDKProjWidgetTool::showPromotion);
}

void YDKProjWidgetTool::buildShortcutActions()
{
    // Both groups are looked up in the ribbon rather than added, and independently of each other:
    // a missing one leaves only its own actions null.
    if (ribbon::RibbonGroup *group = groupOf(m_ribbonBar, kStartPage, kStartToolsGroup)) {
        m_startTestAccount
            = group->addAction(QIcon(kTestAccountIcon), QStringLiteral("试验台账"), Qt::ToolButtonTextUnderIcon);
        m_startConstructLog
            = group->addAction(QIcon(kConstructLogIcon), QStringLiteral("施工日志"), Qt::ToolButtonTextUnderIcon);
        m_startWeather = group->addAction(QIcon(kWeatherIcon), QStringLiteral("天气预报"), Qt::ToolButtonTextUnderIcon);
        m_startTestAccount->setEnabled(m_editable);
        m_startConstructLog->setEnabled(m_editable);
        connect(
            m_startTestAccount, &QAction::triggered, this, [] { YDKProjWidget::callMainWindow("showTestAccountWnd"); });
        connect(m_startConstructLog, &QAction::triggered, this,
            [] { YDKProjWidget::callMainWindow("showConstructLogWnd"); });
        connect(m_startWeather, &QAction::triggered, this, &YDKProjWidgetTool::showWeatherForecast);
    }
    if (ribbon::RibbonGroup *group = groupOf(m_ribbonBar, kTablePage, kTableSecondGroup)) {
        m_attachment = group->addAction(
            QIcon(QStringLiteral("://attFile")), QStringLiteral("添加附件"), Qt::ToolButtonTextUnderIcon);
        // Stays off until attButtonEnable receives a message that turns it on.
        m_attachment->setEnabled(false);
        connect(m_attachment, &QAction::triggered, this, &YDKProjWidgetTool::showAttachmentDialog);
    }
}

void YDKProjWidgetTool::setLogTemplateID(const QString &templateId)
{
    m_logTemplateId = templateId;
}

void YDKProjWidgetTool::attButtonEnable(const QVariantList &values)
{
    // The action may be missing or already deleted with its ribbon group. An empty list disables
    // it just as false does: [true] enables it in an editable project, while [] or a read-only
    // project leaves it disabled.
    if (m_attachment)
        m_attachment->setEnabled(!values.isEmpty() && values.at(0).toBool() && m_editable);
}

bool YDKProjWidgetTool::startCalculator()
{
    static const char *const candidates[]
        = {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "xcalc"};
    QString program;
    for (const char *name : candidates) {
        // The list is in order of preference and the first program found on the search path wins:
        // with only kcalc and xcalc installed, kcalc is started.
        program = QStandardPaths::findExecutable(QLatin1String(name));
        if (!program.isEmpty())
            break;
    }
    // Without any the first name is tried all the same: the start fails, quietly.
    if (program.isEmpty())
        program = QLatin1String(candidates[0]);
    return platform::startDetached(program);
}

void YDKProjWidgetTool::showCalculator()
{
    YDKEditRecords::writeFunction(QStringLiteral("计算器"));
    startCalculator();
}

void YDKProjWidgetTool::showWeatherForecast()
{
    // Recorded before the service is checked, so the click is noted even when no window opens.
    YDKEditRecords::writeFunction(QStringLiteral("天气预报"));
    if (!services().forecastWindow)
        return;
    // The unique_ptr deletes the dialog on return, which also takes it out of its parent's child
    // list. The factory must therefore not set WA_DeleteOnClose, or the dialog would be deleted
    // twice.
    std::unique_ptr<QDialog> dialog(services().forecastWindow(m_project, m_weatherCache.get(), this));
    if (!dialog)
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 0;
    // Centres horizontally using the fixed width set below, so the two 956 values must change
    // together. On a screen 1920 wide, x is (1920 - 956) / 2 = 482.
    dialog->move((screenWidth - 956) / 2, 120);
    dialog->setFixedWidth(956);
    dialog->setFixedHeight(727);
    dialog->exec();
}

void YDKProjWidgetTool::showPromotion()
{
    YDKEditRecords::writeFunction(kPartnerShortName);
    YDKDialog frame(true, parentWidget());
    addToolFlag(&frame);
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("partnerPanel"));
    panel->setFixedSize(740, 570);
    // The selector must match the object name set above; it keeps the picture off any child
    // widgets. As a border-image it is scaled to the panel's size.
    panel->setStyleSheet(QStringLiteral("QWidget#partnerPanel{border-image: url(%1);}").arg(kPartnerPicture));
    frame.setContentWidget(panel);
    frame.setTitle(kPartnerFullName);
    frame.exec();
}

void YDKProjWidgetTool::showAttachmentDialog()
{
    YDKEditRecords::writeFunction(QStringLiteral("附件"));
    YDKDialog frame(true, this);
    frame.setFixedSize(743, 599);
    frame.setTitle(QStringLiteral("上传附件"));
    addToolFlag(&frame);
    QFileDialog *files = embedFileDialog(&frame,
        QStringLiteral("Supported File Types(*.png *.jpg *.bmp *.xls *.xlsx *.doc *.docx *.rtf *.ppt *.pptx *.et "
                       "*.wps *.dps *.wpp *pdf *.dwg *.bak *.dwt)"),
        false);
    files->setFileMode(QFileDialog::ExistingFiles);
    // Connected before the close: slots run in connection order, so the files are attached while
    // the frame is still open.
    connect(files, &QFileDialog::filesSelected, this, &YDKProjWidgetTool::doImportAttFiles);
    connect(files, &QFileDialog::filesSelected, &frame, &QWidget::close);
    centerOnDesktop(&frame);
    frame.exec();
}

void YDKProjWidgetTool::doImportAttFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.size() > kMaxAttachmentBytes) {
            YDKMessageBox::showInfo(QStringLiteral("附件过大"), nullptr);
            return;
        }
        auto *button = new YDKFileButton;
        button->setText(QStringLiteral("%1 (%2)").arg(info.fileName(), sizeText(info.size())));
        button->setFilePath(path);
        button->setIcon(QIcon(attachmentIconPath(info.suffix())));
        // The button has no parent yet, so it must be deleted by hand on this way out.
        if (!m_excelWidget) {
            delete button;
            return;
        }
        connect(button, &YDKFileButton::removeButton, m_excelWidget.data(), &YDKExcelWidget::removeAttButton);
        m_excelWidget->addAttachmentButton(button);
    }
}

void YDKProjWidgetTool::onTestAccountCount(const QVariantList &values)
{
    if (values.size() != 3)
        return;
    // The ledger registers its creator type together with a conversion to the interface.
    m_contextCreator = values.at(0).value<YDKContextCreator *>();
    // Sent before doNewExcel, so that receivers already hold the creator when the table is
    // requested.
    emit createContextCreator(m_contextCreator);
    // The creator is a local of the ledger's command: it is forgotten on every way out, a
    // throwing creation included, or the next table of this window would call a dead object.
    const auto forget = qScopeGuard([this] {
        m_contextCreator = nullptr;
        emit createContextCreator(nullptr);
    });
    // The third value names the node whose template id is used. Without a match no table is
    // requested, but the guard above still withdraws the creator.
    QTreeWidgetItem *item = m_treeItems ? findItemByNodeName(*m_treeItems, values.at(2).toString()) : nullptr;
    if (item) {
        // The signal takes these two by non-const reference and so needs named variables; whatever
        // a receiver writes into them is dropped here.
        QStringList relations;
        QString tableIds;
        emit doNewExcel(
            values.at(1).toString(), item->data(0, TemplateIdRole).toString(), relations, tableIds, QString());
    }
}

QTreeWidgetItem *YDKProjWidgetTool::findLogTableItem(const QString &name, const QString &excludedTableId) const
{
    if (!m_treeItems)
        return nullptr;
    // Tables made from the log template may carry its tag too; the logs hang below the item that
    // is no table, so that one is taken whatever order the node map iterates in.
    QTreeWidgetItem *folder = nullptr;
    for (QTreeWidgetItem *item : qAsConst(*m_treeItems)) {
        if (item && item->data(0, SearchTagRole).toString().compare(kLogTag, Qt::CaseInsensitive) == 0
            && !item->data(0, IsTableRole).toBool()) {
            folder = item;
            break;
        }
    }
    // Reached when no item carries the tag or every tagged one is marked as a table.
    if (!folder)
        folder = findItemBySearchTag(*m_treeItems, kLogTag);
    if (!folder)
        return nullptr;
    for (int i = 0; i < folder->childCount(); ++i) {
        QTreeWidgetItem *child = folder->child(i);
        const QString childName = child->data(0, NodeNameRole).toString();
        const QString tableId = child->data(0, TableIdRole).toString();
        // Here name is compared with the part before the first underscore, so "day_2" matches
        // "day", and a name without underscore is compared whole. Below, the same argument is
        // taken as a table id. The exclusion covers only the direct child: its descendants are
        // still searched.
        if (childName.section(QLatin1Char('_'), 0, 0) == name
            && (excludedTableId.isEmpty() || tableId != excludedTableId))
            return child;
        if (findDescendantByTableId(child, name))
            return child;
    }
    return nullptr;
}

void YDKProjWidgetTool::copyLogTable(const QString &sourceTableId, const QStringList &names)
{
    const QString editFolder = m_project->editPath();
    const QString projectId = m_project->projectData() ? m_project->projectData()->projectInfo().proId : QString();
    for (const QString &name : names) {
        // Checked before anything is registered: a copy without a place in the tree, or of no
        // file, would be a table nobody can open.
        QTreeWidgetItem *parent = m_treeItems ? m_treeItems->value(logNodeId) : nullptr;
        const QString source = editFolder + sourceTableId + QStringLiteral(".ydk");
        if (logNodeId.isEmpty() || !parent || !fileExists(source))
            throw YDKException(kTextFileCreateFailed);
        // This one id becomes the file name, the server's table id, the node id and the key in the
        // node map, so these must stay equal.
        const QString id = newTableId();
        const QString target = editFolder + id + QStringLiteral(".ydk");
        if (!copyFile(source, target, true))
            throw YDKException(kTextFileCreateFailed);

        // The suffix starts with an underscore, so findLogTableItem still finds the copy "day_复制"
        // under "day".
        const QString newName = name + QStringLiteral("_复制");
        // The upload is given the copied file, so it has to follow copyFile. The node is built
        // only after it succeeds, so a refused table never shows up in the tree. Only a negative
        // result counts as refusal.
        if (YDKServerManager::instance()->uploadNewExcel(
                id, newName, m_logTemplateId, projectId, 1, logNodeId, QString(), 1, target, false)
            < 0) {
            deleteFile(target);
            YDKMessageBox::showInfo(kTextFileCreateFailed, this);
            return;
        }

        auto *item = new QTreeWidgetItem(QStringList {newName});
        item->setIcon(0, QIcon(QStringLiteral(":/res/Icons/table.png")));
        item->setData(0, TableCounterRole, 1);
        item->setData(0, NodeIdRole, id);
        item->setData(0, NodeNameRole, newName);
        item->setData(0, TemplateIdRole, m_logTemplateId);
        item->setData(0, TableIdRole, id);
        item->setData(0, TableNameRole, newName);
        item->setData(0, IsTableRole, true);
        item->setData(0, ParentIdRole, logNodeId);
        item->setData(0, OrderIndexRole, 1);
        // The parent takes ownership of the item. Inserting at 0 reverses the order of the names:
        // copying A, then B leaves B above A.
        parent->insertChild(0, item);
        // setHidden has an effect only on an item that is already in a tree, hence after the
        // insertion.
        item->setHidden(false);
        // Keeps the map in step with the tree, so that later lookups through the map find the
        // copy.
        m_treeItems->insert(id, item);
    }
}
