/*
 * Runs the form that creates, edits, copies or deletes one work of a project. Division and
 * sub-item picks go into m_work as they are clicked; position, dates and ticked tables are
 * gathered on confirmation. Tables are requested by publishing a topic, and their ids must come
 * back through getNewTableID before the work itself is sent to the server. When editing,
 * m_sourceWork is the stored state that m_work is compared with to decide which tables to delete,
 * add or rename. m_standard (0 local, 1 national, -1 none) selects the division tree and is saved
 * on destruction.
 */
#include "YDKProjWorkEdit.h"

#include "YDKProjectLog.h"
#include "YDKProjectWorkDefaults.h"

#include "LumoObserver.h"
#include "ProjTreeRole.h"
#include "RVNBaseUtils.h"
#include "RVNCustomLineEdit.h"
#include "RVNDateTimeEditEx.h"
#include "RVNScrollStyle.h"
#include "VKPEngineUtils.h"
#include "VKPRecord.h"
#include "VKPTable.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKDirectoryTreeNode.h"
#include "YDKMessageBox.h"
#include "YDKPosComboBox.h"
#include "YDKPositionManager.h"
#include "YDKProgressDialog.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKRegion.h"
#include "YDKServerManager.h"
#include "YDKSharedConstants.h"
#include "YDKSpecialCharPopup.h"
#include "YDKTableRelations.h"
#include "YDKTreeBuilders.h"
#include "YDKUtils.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Matched as a part of root and folder names, and also used as the caption of the national button,
// so the text has to occur in the tree exactly as written here.
const QString kNationalStandard = QStringLiteral("GB50300-2013");
const QString kLocalStandardTag = QStringLiteral("建筑工程资料管理规程DB");
// Search tags for the two forms offered with every sub-item other than the custom one. The default
// names below stand in when the project tree has no node with the tag.
const QString kHiddenWorksTag = QStringLiteral("C51Mating");
const QString kInspectionTag = QStringLiteral("B");
const QString kHiddenWorksDefaultName = QStringLiteral("C5-1-1 隐蔽工程验收记录");
const QString kInspectionDefaultName = QStringLiteral("B2-4 工程报验单");
const QString kStandardField = QStringLiteral("standard");

// Compares whole strings without regard to case. A null QString and an empty one count as equal.
bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Table ids that name a table: neither empty nor the service's "null" placeholder.
bool isTableId(const QString &id)
{
    return !id.isEmpty() && !sameText(id, QStringLiteral("null"));
}

QLabel *columnTitle(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setFixedHeight(36);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(10);
    font.setWeight(75);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Depth first, a child before its own descendants; item itself is not visited. The child count is
// read again on each turn, so a visitor that removes nodes would make the loop skip siblings.
void visitBelow(QTreeWidgetItem *item, const std::function<void(QTreeWidgetItem *)> &visit)
{
    for (int i = 0; i < item->childCount(); ++i) {
        visit(item->child(i));
        visitBelow(item->child(i), visit);
    }
}

// Depth first, without testing item itself: a match deep under the first child wins over a match
// that is the second child. Returns null when nothing matches.
QTreeWidgetItem *firstBelow(QTreeWidgetItem *item, const std::function<bool(QTreeWidgetItem *)> &match)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        if (match(child))
            return child;
        if (QTreeWidgetItem *found = firstBelow(child, match))
            return found;
    }
    return nullptr;
}

} // namespace

// m_editing has to be set before initialise(), which uses it to decide whether to preselect the
// custom entries.
YDKProjWorkEdit::YDKProjWorkEdit(YDKProject *project, QWidget *parent)
    : YDKWidget(parent)
    , m_project(project)
    , m_editing(false)
{
    initialise();
}

// Keeps two copies of the work: m_work takes the user's changes, m_sourceWork is the baseline for
// compareWorkRelations and the basis of a copied work. fillFromWork() needs the widgets that
// initialise() creates.
YDKProjWorkEdit::YDKProjWorkEdit(YDKProject *project, const YDKProjWorkInfo &work, QWidget *parent)
    : YDKWidget(parent)
    , m_project(project)
    , m_work(work)
    , m_sourceWork(work)
    , m_editing(true)
{
    initialise();
    fillFromWork();
}

YDKProjWorkEdit::~YDKProjWorkEdit()
{
    delete m_templateDialog; // owns the template tree
    // The view is a child widget and is destroyed only after this body has run, so it is detached
    // from the model first. The model was created without a parent and has to be deleted by hand.
    m_divisionView->setModel(nullptr);
    delete m_divisionModel;
    writeSavedStandard();
}

// The order matters: the saved standard is read before buildForm(), which checks the matching
// button and may override the value, and buildForm() creates the division model that
// resetDivisionTree() fills.
void YDKProjWorkEdit::initialise()
{
    // The ids of tables requested by publishNewExcel() arrive here; without this subscription a
    // work would be sent without the ids of its new tables.
    subscribeTopic("ProjExcel/NewTableID", this, SLOT(getNewTableID(QVariantList)));
    readSavedStandard();
    findStandardForms();
    buildTemplateTree();
    buildForm();
    resetDivisionTree();
    // Depth counts from 0, so the top two levels are opened and the third becomes visible.
    m_divisionView->expandToDepth(1);
    if (!m_editing) {
        buildSubItemButtons({kTextCustom});
        if (m_subItemGroup && m_subItemGroup->buttons().size() == 1) {
            m_subItemGroup->buttons().first()->setChecked(true);
            // setChecked() does not emit buttonClicked, so doSelectedBreakDown() does not run and
            // the field has to be set by hand.
            m_work.BreakDown = kTextCustom;
        }
    }
    resize(1060, 700);
    centerOnDesktop(this);
    // Created without a parent, which is why the destructor deletes it.
    m_templateDialog = new YDKDialog(true);
    m_templateDialog->resize(595, 600);
    m_templateDialog->setTitle(QStringLiteral("添加表格"));
    m_templateDialog->setContentWidget(m_templateTree);
    centerOnDesktop(m_templateDialog);
}

// A failure is only logged, leaving m_standard as it was. m_settings is then reset to a
// default-constructed model, the state writeSavedStandard() tests for before it touches the file.
void YDKProjWorkEdit::readSavedStandard()
{
    try {
        m_settings = vkp::getEngine().createModel(0, nullptr);
        m_settings.loadFromFile(exePath() + kLoginSettingsFile);
        VKPTable table = m_settings.table(kLoginSettingsModel, kLoginSettingsTable);
        if (table.recordCount() > 0)
            m_standard = table.record(0).intValue(kStandardField);
    } catch (const RVNException &e) {
        qCWarning(lcProject) << "saved settings unavailable:" << e.message();
        m_settings = VKPModel();
    }
}

// Called from the destructor, so an RVNException has to be caught here: one that left a destructor
// would end the program.
void YDKProjWorkEdit::writeSavedStandard()
{
    // If reading failed at start, nothing is written back over the settings file.
    if (m_settings.isNull())
        return;
    try {
        // The user manager saves the same file: start from what is there now, so its fields
        // survive and only "standard" changes.
        m_settings = vkp::getEngine().createModel(0, nullptr);
        m_settings.loadFromFile(exePath() + kLoginSettingsFile);
        VKPTable table = m_settings.table(kLoginSettingsModel, kLoginSettingsTable);
        // A first start has no settings record yet: make it rather than write into nothing.
        if (table.recordCount() == 0)
            table.append(table.newRecord());
        VKPRecord record = table.record(0);
        record.setIntValue(kStandardField, m_standard);
        m_settings.saveToFile(exePath() + kLoginSettingsFile);
    } catch (const RVNException &e) {
        qCWarning(lcProject) << "saving the standard failed:" << e.message();
    }
}

// Returns null both when the project has no tree items yet and when no node carries the tag, so
// callers need a single check.
QTreeWidgetItem *YDKProjWorkEdit::treeItemBySearchTag(const QString &tag) const
{
    const YDKProjectTreeItems *items = m_project->projectData()->projectTreeItems();
    return items ? findItemBySearchTag(*items, tag) : nullptr;
}

QTreeWidgetItem *YDKProjWorkEdit::templateNode(const QString &templateId) const
{
    const YDKProjectTreeItems *items = m_project->projectData()->projectTreeItems();
    return items ? findTemplateItem(*items, templateId) : nullptr;
}

// Remembers the id and label of the hidden works and inspection forms. The defaults keep both ids
// filled even without nodes in the tree, since takeMainTemplate() and addReferenceRow() compare
// against them.
void YDKProjWorkEdit::findStandardForms()
{
    if (QTreeWidgetItem *item = treeItemBySearchTag(kHiddenWorksTag)) {
        m_hiddenWorksId = item->data(0, TemplateIdRole).toString();
        m_hiddenWorksName = item->data(0, NodeNameRole).toString();
    } else {
        m_hiddenWorksId = kHiddenWorksDefaultId;
        m_hiddenWorksName = kHiddenWorksDefaultName;
    }
    if (QTreeWidgetItem *item = treeItemBySearchTag(kInspectionTag)) {
        m_inspectionId = item->data(0, TemplateIdRole).toString();
        m_inspectionName = item->data(0, NodeNameRole).toString();
    } else {
        m_inspectionId = kInspectionDefaultId;
        m_inspectionName = kInspectionDefaultName;
    }
}

void YDKProjWorkEdit::buildTemplateTree()
{
    m_templateTree = new QTreeWidget;
    m_templateTree->setObjectName(QStringLiteral("newTree"));
    m_templateTree->setFocusPolicy(Qt::NoFocus);
    m_templateTree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_templateTree->setDragEnabled(false);
    m_templateTree->verticalScrollBar()->setStyle(new RVNScrollStyle(m_templateTree));
    m_templateTree->setHeaderHidden(true);
    m_templateTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without a root node the tree stays empty; doSelectedBreakDown() therefore checks
    // topLevelItem(0) before it searches.
    if (const YDKDirectoryTreeNode *root = m_project->projectData()->rootNode()) {
        auto *top = new QTreeWidgetItem(m_templateTree);
        top->setIcon(0, QIcon(root->info().iconPath));
        top->setText(0, root->info().nodeName);
        directoryTreeToItems(top, root, false);
    }
    // Connected only after the tree is filled, because itemChanged also fires for changes made
    // while items are being set up.
    connect(m_templateTree, &QTreeWidget::itemChanged, this, &YDKProjWorkEdit::addTable);
}

// Returns a pair of buttons only when the project has both standards. Otherwise it settles
// m_standard itself and returns null, and the caller puts a spacer in that place. If several roots
// match one standard, the last one counts.
QWidget *YDKProjWorkEdit::buildStandardChoice()
{
    const QList<YDKProjectRoot> roots = m_project->projectData()->projectInfo().roots;
    int national = -1;
    int local = -1;
    for (int i = 0; i < roots.size(); ++i) {
        if (roots.at(i).node_name.contains(kNationalStandard))
            national = i;
        else if (roots.at(i).node_name.contains(kLocalStandardTag))
            local = i;
    }
    if (national >= 0 && local >= 0) {
        auto *box = new QWidget(this);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(5);
        QString localName = roots.at(local).node_name;
        // Strips the Chinese characters and keeps the rest, so a name ending in "DB11" gives the
        // caption "DB11". doSelectedBreakDown() later searches the template tree for this caption.
        localName.remove(QRegularExpression(QStringLiteral("[\u4e00-\u9fa5]")));
        m_localButton = new QPushButton(localName, box);
        m_nationalButton = new QPushButton(kNationalStandard, box);
        m_standardGroup = new QButtonGroup(box);
        for (QPushButton *button : {m_nationalButton, m_localButton}) {
            button->setCheckable(true);
            button->setObjectName(QStringLiteral("projWorkStandard"));
            layout->addWidget(button);
        }
        // The button ids are the values of m_standard, 0 for local and 1 for national. The lookup
        // below and doStandardChange() both use them without conversion, so they must stay in
        // step.
        m_standardGroup->addButton(m_localButton, 0);
        m_standardGroup->addButton(m_nationalButton, 1);
        // A saved -1 matches no button: neither is checked, and no divisions are loaded until the
        // user picks a standard.
        if (QAbstractButton *current = m_standardGroup->button(m_standard))
            current->setChecked(true);
        connect(m_standardGroup, &QButtonGroup::idClicked, this, &YDKProjWorkEdit::doStandardChange);
        return box;
    }
    // With only one standard present, the saved choice is overridden, and the destructor then
    // stores the new value.
    if (national >= 0) {
        m_standard = 1;
    } else if (local >= 0) {
        m_standard = 0;
    } else {
        m_standard = -1;
        YDKMessageBox::showInfo(QStringLiteral("没有国标或地标的分部-分项数据"), this);
    }
    return nullptr;
}

void YDKProjWorkEdit::buildForm()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);

    // Top row.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 15);
    m_copyWorkButton = new QPushButton(this);
    m_copyWorkButton->setStyleSheet(
        QStringLiteral("QPushButton{width: 76px; height: 33px; border-image: url(://res/Icons/copywork.png)} "
                       "QPushButton:hover{border-image: url(://res/Icons/copywork_hover.png)}"));
    m_copyWorkButton->hide();
    connect(m_copyWorkButton, &QPushButton::clicked, this, &YDKProjWorkEdit::doShowCopyWorkWidget);
    m_delWorkButton = new QPushButton(this);
    m_delWorkButton->setStyleSheet(
        QStringLiteral("QPushButton{width: 76px; height: 33px; border-image: url(://res/Icons/delwork.png)} "
                       "QPushButton:hover{border-image: url(://res/Icons/delwork_hover.png)}"));
    m_delWorkButton->hide();
    connect(m_delWorkButton, &QPushButton::clicked, this, &YDKProjWorkEdit::doDelWork);
    top->addWidget(m_copyWorkButton);
    top->addWidget(m_delWorkButton);
    top->addStretch();
    const QDateTime now = QDateTime::currentDateTime();
    // A new work runs from today to tomorrow by default. When editing, fillFromWork() replaces
    // both values.
    m_startDateEdit = new RVNDateTimeEditEx(now, this);
    m_endDateEdit = new RVNDateTimeEditEx(now.addDays(1), this);
    top->addWidget(new QLabel(QStringLiteral("开始时间: "), this));
    top->addWidget(m_startDateEdit);
    top->addWidget(new QLabel(QStringLiteral("结束时间: "), this));
    top->addWidget(m_endDateEdit);
    for (RVNDateTimeEditEx *edit : {m_startDateEdit, m_endDateEdit}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setFixedSize(120, 30);
        edit->setHasPopup(true);
        edit->setHasBorder(false);
        // Both editors share one slot, so moving either end rechecks the pair. It is connected
        // after the initial values are set, so they cause no message.
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, &YDKProjWorkEdit::doEndTimeChange);
    }
    auto *specialChar
        = new QPushButton(QIcon(QStringLiteral(":/res/Icons/Symbol.png")), QStringLiteral("特殊字符"), this);
    specialChar->setFixedSize(90, 30);
    specialChar->setStyleSheet(kStyleWhiteButton);
    connect(specialChar, &QPushButton::clicked, this, &YDKProjWorkEdit::showSpecialChar);
    // The button stays on: pressing it again brings the open picker forward.
    m_specialCharPopup = new YDKSpecialCharPopup(this, specialChar, YDKSpecialCharPopup::KeepButtonEnabled);
    connect(m_specialCharPopup, &YDKSpecialCharPopup::speChar, this, &YDKProjWorkEdit::insertSpecialChar);
    top->addWidget(specialChar);
    // This call also fixes m_standard, which loadDivisionData() needs later to choose its file.
    if (QWidget *choice = buildStandardChoice())
        top->addWidget(choice);
    else
        top->addSpacerItem(new QSpacerItem(10, 10));
    layout->addLayout(top);

    // Middle row: divisions, sub-items, position and reference tables.
    auto *middle = new QHBoxLayout;
    middle->setSpacing(1);
    auto *divisionColumn = new QVBoxLayout;
    divisionColumn->addWidget(columnTitle(QStringLiteral("分部(子分部)"), QStringLiteral("WorkDivisionFirst"), this));
    m_divisionView = new QTreeView(this);
    m_divisionView->setObjectName(QStringLiteral("workTree"));
    m_divisionModel = new QStandardItemModel;
    m_divisionView->setModel(m_divisionModel);
    m_divisionView->verticalScrollBar()->setStyle(new RVNScrollStyle(m_divisionView));
    m_divisionView->setWordWrap(false);
    m_divisionView->setHeaderHidden(true);
    m_divisionView->setDragEnabled(false);
    m_divisionView->setFocusPolicy(Qt::NoFocus);
    m_divisionView->setExpandsOnDoubleClick(true);
    m_divisionView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_divisionView, &QTreeView::clicked, this, &YDKProjWorkEdit::doItemClicked);
    divisionColumn->addWidget(m_divisionView);
    middle->addLayout(divisionColumn);

    auto *subItemColumn = new QVBoxLayout;
    subItemColumn->addWidget(columnTitle(QStringLiteral("分项"), QStringLiteral("WorkDivision"), this));
    m_subItemArea = new QWidget(this);
    m_subItemArea->setObjectName(QStringLiteral("projWorkBreakdown"));
    subItemColumn->addWidget(m_subItemArea, 1);
    middle->addLayout(subItemColumn);

    auto *positionColumn = new QVBoxLayout;
    positionColumn->addWidget(columnTitle(QStringLiteral("作业部位"), QStringLiteral("WorkDivision"), this));
    auto *positionRow = new QHBoxLayout;
    positionRow->setContentsMargins(20, 12, 20, 12);
    m_positionBox = new YDKPosComboBox(this);
    m_positionBox->setFont(QFont(QStringLiteral("EUDC")));
    m_positionBox->setFixedSize(300, 30);
    // Must come before lineEdit() is used, since a combo box that is not editable has no line edit
    // and returns null.
    m_positionBox->setEditable(true);
    m_positionBox->lineEdit()->setPlaceholderText(QStringLiteral("请选择..."));
    QStringList positions;
    distinctLookupValues(m_project->projectData()->projectInfo().proId, positions);
    m_positionBox->setPositionList(positions);
    if (m_positionBox->count() == 0)
        m_positionBox->addItem(QString());
    // Clears the text so that the placeholder shows instead of the first known position.
    m_positionBox->setCurrentText(QString());
    // editingFinished comes on Enter and on loss of focus, not on each keystroke, so
    // positionFinished() judges a completed entry.
    connect(m_positionBox->lineEdit(), &QLineEdit::editingFinished, this, &YDKProjWorkEdit::positionFinished);
    positionRow->addWidget(m_positionBox);
    positionColumn->addLayout(positionRow);
    positionColumn->addWidget(columnTitle(QStringLiteral("参考用表"), QStringLiteral("WorkDivision"), this));
    auto *addRow = new QHBoxLayout;
    addRow->setContentsMargins(20, 10, 20, 10);
    auto *addButton = new QPushButton(QStringLiteral("添加表格"), this);
    addButton->setObjectName(QStringLiteral("breakdown"));
    connect(addButton, &QPushButton::clicked, this, &YDKProjWorkEdit::showTemplateTree);
    addRow->addWidget(addButton);
    positionColumn->addLayout(addRow);
    m_referenceList = new QListWidget(this);
    m_referenceList->setObjectName(QStringLiteral("referenceTables"));
    m_referenceList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    positionColumn->addWidget(m_referenceList);
    middle->addLayout(positionColumn);
    layout->addLayout(middle, 1);

    // Bottom row.
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 20, 0, 0);
    bottom->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setStyleSheet(kStyleBlueButton);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setStyleSheet(kStyleLightBlueButton);
    connect(ok, &QPushButton::clicked, this, &YDKProjWorkEdit::doCreateTableAndUpload);
    connect(cancel, &QPushButton::clicked, this, &YDKProjWorkEdit::doCancelWidget);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
}

void YDKProjWorkEdit::fillFromWork()
{
    // Splitting an empty string still gives one empty element, so first() is valid even for a work
    // without a sub-item.
    QStringList names = m_work.BreakDown.split(QLatin1Char('-'));
    const bool custom = sameText(names.first(), kTextCustom);
    if (!custom)
        names.prepend(kTextCustom);
    buildSubItemButtons(names);
    const QList<QAbstractButton *> buttons = m_subItemGroup ? m_subItemGroup->buttons() : QList<QAbstractButton *>();
    // The stored sub-item is checked only when it is a single name: "A" gives the buttons custom
    // and A, and A is checked. "A-B" gives three buttons and none is checked, while
    // m_work.BreakDown keeps the stored text.
    if (!custom && buttons.size() == 2)
        buttons.at(1)->setChecked(true);
    else if (custom && !buttons.isEmpty())
        buttons.first()->setChecked(true);

    m_positionBox->setCurrentText(m_work.WorkPosition);
    // Stored templates come back ticked. Each row is inserted at the top, so they appear in
    // reverse order; an id without a node in the project tree gets no row.
    for (const QString &templateId : m_work.RelationTables) {
        if (QTreeWidgetItem *node = templateNode(templateId))
            addReferenceRow(node, true);
    }
    // The stored pair is shown as it is: checked one at a time against the other field's
    // default, a start after tomorrow would "correct" the stored end.
    m_fillingDates = true;
    m_startDateEdit->setDateTime(m_work.create_date);
    m_endDateEdit->setDateTime(m_work.end_date);
    m_fillingDates = false;
}

// The custom entry is appended first so that it stays on top and is there even when no division
// data can be loaded.
void YDKProjWorkEdit::resetDivisionTree()
{
    auto *custom = new QStandardItem(kTextCustom);
    m_divisionModel->appendRow(custom);
    // setCurrentIndex() does not emit clicked, so the fields are set by hand. When editing, the
    // stored division is left alone.
    if (!m_editing) {
        m_divisionView->setCurrentIndex(custom->index());
        m_work.Division = kTextCustom;
        m_work.SubDivision = kTextCustom;
    }
    loadDivisionData();
}

void YDKProjWorkEdit::loadDivisionData()
{
    // Neither standard is available or chosen, so there is no tree to load and the custom entry
    // remains the only row.
    if (m_standard == -1)
        return;
    const YDKProjectInfo info = m_project->projectData()->projectInfo();
    // The area becomes part of the file name, so the national tree and each region's tree are kept
    // as separate files in the edit folder.
    const QString area = m_standard == 1 ? QStringLiteral("全国") : regionName(info.location);
    const QString file = m_project->editPath() + QStringLiteral("projectWorkDivision%1StandardTree").arg(area)
        + QStringLiteral(".txt");
    // Downloads only when the file is not there yet; an existing file is used without asking the
    // server again.
    if (!QFileInfo::exists(file)
        && !YDKServerManager::instance()->downloadDivisionTree(file, m_standard, info.location)) {
        YDKMessageBox::showInfo(kTextDownloadFailed, this);
        return;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    // Fills both the model and m_subItemTexts, the lookup from division id to sub-item text that
    // doItemClicked() reads.
    divisionTreeToModel(m_divisionModel, m_subItemTexts, in.readAll());
}

void YDKProjWorkEdit::doStandardChange(int id)
{
    // Clicking the active button again also emits idClicked; returning here keeps the division and
    // tables already chosen.
    if (id == m_standard)
        return;
    // Set before the rebuild, because resetDivisionTree() ends in loadDivisionData(), which picks
    // its file by this value.
    m_standard = id;
    m_divisionModel->clear();
    clearReferenceList();
    m_subItemTexts.clear();
    if (m_subItemGroup) {
        // buttons() returns a copy of the list, so taking buttons out of the group does not
        // disturb the loop.
        for (QAbstractButton *button : m_subItemGroup->buttons()) {
            m_subItemGroup->removeButton(button);
            button->deleteLater();
        }
    }
    resetDivisionTree();
    m_divisionView->expandToDepth(1);
    buildSubItemButtons({kTextCustom});
}

// Clicked text goes into SubDivision and the parent's text into Division. Rows that neither have
// sub-items attached nor are the custom entry change only Division.
void YDKProjWorkEdit::doItemClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (index.data(DivisionFloodTypeRole).toInt() == 1) {
        // The custom choice always leads the list, so the first button checked below is the custom
        // one whatever the division offers.
        QStringList names {kTextCustom};
        names += attachedNameList(m_subItemTexts.value(index.data(DivisionIdRole).toString()));
        // The old sub-item and its tables belong to the previous division and must not be carried
        // over to the new one.
        m_work.BreakDown.clear();
        clearReferenceList();
        m_work.SubDivision = text;
        buildSubItemButtons(names);
        if (m_subItemGroup && !m_subItemGroup->buttons().isEmpty()) {
            m_subItemGroup->buttons().first()->setChecked(true);
            m_work.BreakDown = kTextCustom;
        }
    } else if (sameText(text, kTextCustom)) {
        m_work.SubDivision = kTextCustom;
        m_work.BreakDown = kTextCustom;
        buildSubItemButtons({kTextCustom});
        if (m_subItemGroup && m_subItemGroup->buttons().size() == 1)
            m_subItemGroup->buttons().first()->setChecked(true);
    }
    // A top-level row has no parent and leaves Division empty. doCreateTableAndUpload() turns an
    // empty division into the custom text before sending.
    m_work.Division = index.parent().isValid() ? index.parent().data(Qt::DisplayRole).toString() : QString();
}

// Replaces the sub-item buttons. The group is created once and reused, while the layout is made
// anew each time; an empty list leaves the present buttons in place.
void YDKProjWorkEdit::buildSubItemButtons(const QStringList &names)
{
    if (names.isEmpty())
        return;
    if (m_subItemGroup) {
        // Qt ignores setLayout() on a widget that already has a layout, so the old one has to go
        // first. Deleting a layout does not delete the widgets in it, hence the loop over the
        // buttons.
        delete m_subItemRows;
        for (QAbstractButton *button : m_subItemGroup->buttons()) {
            m_subItemGroup->removeButton(button);
            button->deleteLater();
        }
    } else {
        m_subItemGroup = new QButtonGroup(m_subItemArea);
    }
    m_subItemRows = new QVBoxLayout;
    QHBoxLayout *row = nullptr;
    for (int i = 0; i < names.size(); ++i) {
        // Three buttons to a row: seven names give rows of 3, 3 and 1.
        if (i % 3 == 0) {
            row = new QHBoxLayout;
            row->setSpacing(5);
            m_subItemRows->addLayout(row);
        }
        const QString &name = names.at(i);
        // Names over six characters are cut to six plus dots. The full name goes into the tooltip,
        // and doSelectedBreakDown() takes it from there, so the tooltip must stay complete.
        auto *button = new QPushButton(name.size() > 6 ? name.left(6) + QStringLiteral("...") : name, m_subItemArea);
        button->setCheckable(true);
        button->setFixedSize(105, 33);
        button->setObjectName(QStringLiteral("breakdown"));
        button->setToolTip(name);
        m_subItemGroup->addButton(button);
        row->addWidget(button, 0, Qt::AlignLeft);
    }
    // row cannot be null here, because an empty name list has already returned.
    row->addStretch();
    // The group outlives each rebuild. Without the unique connection every rebuild would add
    // another one, and a single click would fill the reference list several times.
    connect(m_subItemGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
        &YDKProjWorkEdit::doSelectedBreakDown, Qt::UniqueConnection);
    m_subItemRows->addStretch();
    m_subItemRows->setContentsMargins(6, 10, 6, 10);
    m_subItemRows->setSpacing(6);
    m_subItemArea->setLayout(m_subItemRows);
}

// Rebuilds the reference list for the clicked sub-item by finding the standard's folder, then the
// inspection batch folder inside it, then the nodes there whose names contain the sub-item. All
// rows start unticked.
void YDKProjWorkEdit::doSelectedBreakDown(QAbstractButton *button)
{
    clearReferenceList();
    m_work.BreakDown = button->toolTip();
    // A custom sub-item has no templates to suggest, so the list stays empty until the user adds
    // tables by hand.
    if (sameText(m_work.BreakDown, kTextCustom)) {
        m_work.SubDivision = kTextCustom;
        return;
    }
    // Without the button pair a local standard has no caption and the name is empty. Every name
    // contains the empty string, so the first node below the top is then taken as the standard's
    // folder.
    const QString standardName
        = m_standard == 0 ? (m_localButton ? m_localButton->text() : QString()) : kNationalStandard;
    if (QTreeWidgetItem *top = m_templateTree->topLevelItem(0)) {
        auto nameContains = [](QTreeWidgetItem *item, const QString &part) {
            return item->data(0, NodeNameRole).toString().contains(part, Qt::CaseInsensitive);
        };
        QTreeWidgetItem *standardFolder
            = firstBelow(top, [&](QTreeWidgetItem *item) { return nameContains(item, standardName); });
        // Searched only inside the standard's folder, so a folder of the same name under the other
        // standard is not picked up.
        QTreeWidgetItem *batchFolder = standardFolder
            ? firstBelow(standardFolder,
                [&](QTreeWidgetItem *item) { return nameContains(item, QStringLiteral("检验批质量验收记录")); })
            : nullptr;
        if (batchFolder) {
            visitBelow(batchFolder, [&](QTreeWidgetItem *item) {
                if (nameContains(item, m_work.BreakDown))
                    addReferenceRow(item, false);
            });
        }
    }
    // Added after the batch records and, since rows are inserted at the top, shown above them:
    // hidden works first, inspection second.
    if (QTreeWidgetItem *inspection = treeItemBySearchTag(kInspectionTag))
        addReferenceRow(inspection, false);
    if (QTreeWidgetItem *hiddenWorks = treeItemBySearchTag(kHiddenWorksTag))
        addReferenceRow(hiddenWorks, false);
}

// clear() deletes the row items, so the map that points to them has to be emptied in the same
// step.
void YDKProjWorkEdit::clearReferenceList()
{
    m_referenceList->setEnabled(true);
    m_referenceList->clear();
    m_referenceRows.clear();
}

void YDKProjWorkEdit::addReferenceRow(QTreeWidgetItem *item, bool checked)
{
    const QString templateId = item->data(0, TemplateIdRole).toString();
    // Nodes without a template id, such as plain folders, cannot become a table and are skipped.
    if (templateId.isEmpty())
        return;
    auto *row = new QListWidgetItem(QStringLiteral(" "));
    auto *box = new QCheckBox(m_referenceList);
    box->setObjectName(QStringLiteral("checkBox"));
    box->setChecked(checked);
    if (sameText(templateId, m_hiddenWorksId))
        box->setText(m_hiddenWorksName);
    else if (sameText(templateId, m_inspectionId))
        box->setText(m_inspectionName);
    else
        box->setText(item->data(0, NodeNameRole).toString());
    // The row has to be in the list before setItemWidget() can place the check box on it.
    m_referenceList->insertItem(0, row);
    m_referenceList->setItemWidget(row, box);
    // Confirmation goes the other way, from a ticked row back to its template id, by looking the
    // row up in this map.
    m_referenceRows.insert(templateId, row);
}

void YDKProjWorkEdit::showTemplateTree()
{
    for (QTreeWidgetItem *item : qAsConst(m_addedTemplateItems)) {
        item->setSelected(false);
        // Unticking fires itemChanged too, but addTable() returns at once for an item that is not
        // checked.
        item->setCheckState(0, Qt::Unchecked);
    }
    m_templateTree->expandAll();
    m_templateTree->show();
    m_templateDialog->exec();
}

// itemChanged reports every kind of change to an item, so only a tick in the first column counts.
// Items already added are remembered, and ticking one again makes no second row.
void YDKProjWorkEdit::addTable(QTreeWidgetItem *item, int column)
{
    if (column != 0 || item->checkState(0) != Qt::Checked || m_addedTemplateItems.contains(item))
        return;
    addReferenceRow(item, false);
    m_addedTemplateItems.append(item);
}

// A position is accepted only once a sub-item has been chosen; otherwise the entry is cleared
// again.
void YDKProjWorkEdit::positionFinished()
{
    if (!m_work.BreakDown.isEmpty())
        return;
    YDKMessageBox::showInfo(QStringLiteral("请选择分项"), this);
    m_positionBox->clear();
}

// Equal times pass; an earlier end is moved to one day after the start. With a start of 10 May and
// an end of 8 May, the end becomes 11 May. Setting it calls this slot again, which then returns at
// the comparison.
void YDKProjWorkEdit::doEndTimeChange(const QDateTime &)
{
    const QDateTime start = m_startDateEdit->dateTime();
    if (m_fillingDates || m_endDateEdit->dateTime() >= start)
        return;
    YDKMessageBox::showInfo(QStringLiteral("结束时间应比开始时间晚"), this);
    m_endDateEdit->setDateTime(start.addDays(1));
}

void YDKProjWorkEdit::showSpecialChar()
{
    m_specialCharPopup->open();
}

void YDKProjWorkEdit::insertSpecialChar(const QString &text)
{
    // The character is appended at the end of the text, wherever the cursor stands.
    m_positionBox->setCurrentText(m_positionBox->currentText() + text);
}

void YDKProjWorkEdit::doCancelWidget()
{
    emit signalOkByNewExcel(ClosedUnchanged, YDKProjWorkInfo());
}

// Receives the new ids as one comma-separated string. Both copies of the work take them, because
// creating sends m_work while copying sends m_sourceWork. An empty answer leaves the earlier ids
// in place.
void YDKProjWorkEdit::getNewTableID(const QVariantList &values)
{
    const QString ids = values.value(0).toString();
    if (ids.isEmpty())
        return;
    m_newTableIds = ids;
    m_sourceWork.table_id = ids;
    m_work.table_id = ids;
}

// Takes the main table out of ids, preferring one that is neither hidden works nor inspection.
// From [hidden works, X, inspection] it returns X and leaves the other two. If only those two
// kinds are present, the first is taken; an empty list gives an empty string.
QString YDKProjWorkEdit::takeMainTemplate(QStringList &ids) const
{
    for (int i = 0; i < ids.size(); ++i) {
        if (!sameText(ids.at(i), m_hiddenWorksId) && !sameText(ids.at(i), m_inspectionId))
            return ids.takeAt(i);
    }
    return ids.isEmpty() ? QString() : ids.takeFirst();
}

// The receiver reads the values by position, so their order is part of the agreement. The callers
// expect getNewTableID() to have run by the time this returns.
void YDKProjWorkEdit::publishNewExcel(const QString &name, const QString &mainId, const QStringList &others, bool open)
{
    publishTopic("ProjWorkEdit/newExcel", {name, mainId, others, open});
}

void YDKProjWorkEdit::doCreateTableAndUpload()
{
    const QString position = m_positionBox->currentText();
    if (position.isEmpty()) {
        YDKMessageBox::showInfo(QStringLiteral("请填写作业部位"), this);
        return;
    }
    QDateTime start, end;
    if (!readDates(start, end))
        return;
    // Created only after the input has passed its checks. Each path from here on has to stop and
    // delete it.
    auto *progress = new YDKProgressDialog(this);
    emit progress->start();

    QStringList ticked;
    for (int i = 0; i < m_referenceList->count(); ++i) {
        QListWidgetItem *row = m_referenceList->item(i);
        auto *box = qobject_cast<QCheckBox *>(m_referenceList->itemWidget(row));
        if (box && box->isChecked())
            ticked.append(m_referenceRows.key(row));
    }
    if (m_work.Division.isEmpty() || sameText(m_work.Division, QStringLiteral("null")))
        m_work.Division = kTextCustom;
    m_work.WorkPosition = position;
    // The editor shows only a date, so the chosen day is combined with the current time of day.
    m_work.create_date = QDateTime(start.date(), QTime::currentTime());
    m_work.end_date = end;
    m_work.RelationTables = ticked;

    bool tablesCreated = false;
    if (!m_editing) {
        // Works on a copy because takeMainTemplate() removes the main id, while
        // m_work.RelationTables must keep the full selection.
        QStringList rest = ticked;
        const QString mainId = takeMainTemplate(rest);
        if (!mainId.isEmpty()) {
            publishNewExcel(position, mainId, rest, false);
            tablesCreated = true;
        }
        // Comes after the tables are requested, so that m_work.table_id already holds their ids
        // when the work is sent.
        createWork(m_work, tablesCreated);
        emit progress->stop();
        delete progress;
        return;
    }
    bool update = true;
    // A failed rename is reported, but the work is still updated. Only the case without table
    // changes can turn update off.
    if (!applyRelationChanges(ticked, update, tablesCreated))
        YDKMessageBox::showInfo(kTextRenameFailed, this);
    if (update)
        updateWork(tablesCreated);
    emit progress->stop();
    delete progress;
    // Emitted whatever the outcome, so after a successful update it follows the WorkUpdated signal
    // from updateWork().
    emit signalOkByNewExcel(ClosedUnchanged, m_work);
}

// Takes the work by reference to store the id the server assigns; it is m_work for a new work and
// m_sourceWork for a copy. An empty id means failure.
bool YDKProjWorkEdit::createWork(YDKProjWorkInfo &work, bool tablesCreated)
{
    const QString id
        = YDKServerManager::instance()->createProjWork(m_project->projectData()->projectInfo().proId, work);
    QCoreApplication::processEvents();
    if (!id.isEmpty()) {
        work.id = id;
        emit signalOkByNewExcel(tablesCreated ? NewWorkWithTables : NewWork, work);
        return true;
    }
    YDKMessageBox::showInfo(QStringLiteral("创建作业失败"), this);
    // The tables were made before the work, so when the work is refused they would be left without
    // an owner.
    if (tablesCreated)
        deleteWorkTables(work);
    return false;
}

void YDKProjWorkEdit::updateWork(bool tablesCreated)
{
    if (YDKServerManager::instance()->updateProWork(m_work)) {
        emit signalOkByNewExcel(WorkUpdated, m_work);
        return;
    }
    YDKMessageBox::showInfo(QStringLiteral("编辑作业接口失败"), this);
    if (!tablesCreated)
        return;
    // Only the tables added in this edit are withdrawn; those the work already had stay. An empty
    // id string splits into one empty piece, which isTableId() filters out.
    for (const QString &id : m_newTableIds.split(QLatin1Char(','))) {
        if (isTableId(id))
            publishTopicValue("ProjWorkEdit/delWork", id);
    }
}

void YDKProjWorkEdit::deleteWorkTables(YDKProjWorkInfo &work)
{
    for (const QString &id : work.table_id.split(QLatin1Char(','))) {
        if (isTableId(id))
            publishTopicValue("ProjWorkEdit/delWork", id);
    }
    // Cleared so that the work no longer refers to deleted tables, and so that getNewTableID() can
    // fill in a fresh set.
    work.table_id.clear();
}

// Cuts the new ids out as one piece, which works because addTemplateTables() joins them at the end
// in the same order. "1,2,7,8" without "7,8" leaves "1,2,", and skipping empty parts gives 1 and
// 2.
QStringList YDKProjWorkEdit::oldTableIds() const
{
    QString ids = m_work.table_id;
    if (!m_newTableIds.isEmpty())
        ids.remove(m_newTableIds);
    return ids.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Brings the tables in line with the edited work and returns false only when a rename fails. Sets
// tablesCreated when new tables were requested, so that updateWork() can withdraw them if the
// server refuses the update.
bool YDKProjWorkEdit::applyRelationChanges(const QStringList &ticked, bool &update, bool &tablesCreated)
{
    const QString position = m_positionBox->currentText();
    // A position that differs only in upper or lower case does not count as changed and causes no
    // rename.
    const bool positionChanged = position.compare(m_sourceWork.WorkPosition, Qt::CaseInsensitive) != 0;
    QStringList removed;
    QStringList added;
    switch (compareWorkRelations(m_sourceWork, m_work)) {
    // No table needs work here, so the server is called only if some other field differs.
    case 0: update = differsFromSource(); return true;
    case 1: return renameTables(m_work.table_id.split(QLatin1Char(',')));
    // Replaces the whole set. The old tables go first, since deleting works from table_id, which
    // the new ids then overwrite. No rename is needed because new tables are requested under the
    // current position.
    case 2: {
        deleteWorkTables(m_work);
        QStringList rest = ticked;
        const QString mainId = takeMainTemplate(rest);
        if (!mainId.isEmpty()) {
            publishNewExcel(position, mainId, rest, false);
            tablesCreated = true;
        }
        return true;
    }
    case 3:
        // With A and B stored and only A ticked now, removed holds B.
        subtractStringList(m_sourceWork.RelationTables, m_work.RelationTables, removed);
        removeTemplateTables(removed);
        return !positionChanged || renameTables(m_work.table_id.split(QLatin1Char(',')));
    case 4:
        subtractStringList(m_work.RelationTables, m_sourceWork.RelationTables, added);
        addTemplateTables(added);
        tablesCreated = true;
        // New tables already carry the current position, so only the older ones are renamed.
        return !positionChanged || renameTables(oldTableIds());
    default:
        subtractStringList(m_sourceWork.RelationTables, m_work.RelationTables, removed);
        subtractStringList(m_work.RelationTables, m_sourceWork.RelationTables, added);
        // Removal comes first so that addTemplateTables() starts from a table_id without the
        // deleted tables.
        removeTemplateTables(removed);
        addTemplateTables(added);
        tablesCreated = true;
        return !positionChanged || renameTables(oldTableIds());
    }
}

// A template may hold tables of other works, so only ids that also belong to this work are
// deleted. With table_id "5,6,9" and tables 6 and 8 under the template, 6 is deleted and "5,9"
// remains.
void YDKProjWorkEdit::removeTemplateTables(const QStringList &removed)
{
    QStringList ids = m_work.table_id.split(QLatin1Char(','));
    for (const QString &templateId : removed) {
        QTreeWidgetItem *node = templateNode(templateId);
        if (!node)
            continue;
        // Collected first: deleting a table may take its item out of the tree.
        QStringList doomed;
        visitBelow(node, [&](QTreeWidgetItem *item) {
            const QString tableId = item->data(0, TableIdRole).toString();
            if (ids.contains(tableId, Qt::CaseSensitive) && !doomed.contains(tableId)) {
                doomed.append(tableId);
                ids.removeOne(tableId);
            }
        });
        for (const QString &tableId : qAsConst(doomed))
            publishTopicValue("ProjWorkEdit/delWork", tableId);
    }
    m_work.table_id = ids.join(QLatin1Char(','));
    // The remaining tables are related anew under the first of them; with none left there is
    // nothing to save.
    if (!ids.isEmpty())
        YDKTableRelations::save(ids.first(), ids, this);
}

void YDKProjWorkEdit::addTemplateTables(const QStringList &added)
{
    // A work without tables holds "null" or nothing; neither is a table to relate or close.
    QStringList oldIds;
    // Read before publishing, because getNewTableID() overwrites m_work.table_id with the new ids
    // alone.
    for (const QString &id : m_work.table_id.split(QLatin1Char(','))) {
        if (isTableId(id))
            oldIds.append(id);
    }
    const bool hadTables = !oldIds.isEmpty();
    const QString firstOld = hadTables ? oldIds.first() : QString();
    // Emptied first, so that ids from an earlier request are not taken for the answer to this one.
    m_newTableIds.clear();
    // value(0) gives an empty string for an empty list, where at(0) would fail. The first added
    // template serves as the main one here, and this is the only call that passes true for open.
    publishNewExcel(m_positionBox->currentText(), added.value(0), added.mid(1), true);
    if (!m_newTableIds.isEmpty()) {
        oldIds.append(m_newTableIds.split(QLatin1Char(',')));
        YDKTableRelations::save(oldIds.first(), oldIds, this);
    }
    // Puts back the old ids in front of the new ones: old "5,6" and answer "9" give "5,6,9".
    // oldTableIds() relies on this order.
    m_work.table_id = oldIds.join(QLatin1Char(','));
    if (hadTables)
        publishTopicValue("ProjWorkEdit/closeBeforeTable", firstOld);
}

bool YDKProjWorkEdit::renameTables(const QStringList &tableIds)
{
    const QString hash = QStringLiteral("#");
    const QString escaped = QStringLiteral("%23");
    for (const QString &tableId : tableIds) {
        // The placeholder means the work has no tables, which ends the loop and counts as success.
        if (sameText(tableId, QStringLiteral("null")))
            break;
        if (tableId.isEmpty())
            continue;
        // The service is sent "%23" for each "#", so "A#3" goes out as "A%233". The text is turned
        // back before the result is tested, so even a failed call leaves the position in its
        // readable form.
        m_work.WorkPosition.replace(hash, escaped);
        const int result = YDKServerManager::instance()->editTableName(tableId, m_work.WorkPosition);
        m_work.WorkPosition.replace(escaped, hash);
        // Stops at the first refusal; tables renamed before it keep their new name.
        if (result < 0)
            return false;
        const YDKProjectTreeItems *items = m_project->projectData()->projectTreeItems();
        if (QTreeWidgetItem *item = items ? findTableItem(*items, tableId) : nullptr) {
            item->setData(0, TableNameRole, m_work.WorkPosition);
            // The node's own name too: copying the table and searching the tree read it, and
            // must not offer the name the table had before.
            item->setData(0, NodeNameRole, m_work.WorkPosition);
            item->setText(0, m_work.WorkPosition);
        }
        // Published even when the tree has no item for the table, so listeners learn the new name
        // either way.
        publishTopic("projWorkEdit/updateConSite", {tableId, m_work.WorkPosition});
    }
    return true;
}

void YDKProjWorkEdit::doDelWork()
{
    if (m_sourceWork.table_id.isEmpty())
        return;
    if (YDKMessageBox::showQuestion(QStringLiteral("存在参考表格,是否删除?"), this) != 1024)
        return;
    // The work goes first: its tables are only deleted once the service has let it go.
    if (!YDKServerManager::instance()->delProWork(m_work.id)) {
        YDKMessageBox::showInfo(kTextDeleteFailed, this);
        return;
    }
    deleteWorkTables(m_work);
    // table_id has been emptied by now, so the receiver gets the work without table ids.
    emit signalOkByNewExcel(WorkDeleted, m_work);
}

void YDKProjWorkEdit::doShowCopyWorkWidget()
{
    YDKDialog frame(true, this);
    frame.setFixedSize(367, 187);
    frame.setTitle(QStringLiteral("提示信息"));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(16);
    layout->setContentsMargins(20, 25, 19, 21);
    layout->addWidget(new QLabel(QStringLiteral("需要填写作业部位: "), content), 0, Qt::AlignLeft);
    // Held in a member because doCopyCurWork() reads the text from it while the dialog is open.
    m_copyPositionEdit = new RVNCustomLineEdit(content);
    m_copyPositionEdit->setFixedSize(326, 24);
    m_copyPositionEdit->setPlaceholderText(QStringLiteral("请填写作业部位(必填)"));
    layout->addWidget(m_copyPositionEdit);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 10, 0, 0);
    auto *ok = new QPushButton(QStringLiteral("确定"), content);
    ok->setStyleSheet(kStyleBlueButton);
    auto *cancel = new QPushButton(QStringLiteral("取消"), content);
    cancel->setStyleSheet(kStyleLightBlueButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Slots run in the order they were connected, so the copy is made before the dialog closes.
    // The dialog closes even when the position was left empty.
    connect(ok, &QPushButton::clicked, this, &YDKProjWorkEdit::doCopyCurWork);
    connect(ok, &QPushButton::clicked, &frame, &QWidget::close);
    connect(cancel, &QPushButton::clicked, &frame, &QWidget::close);
    frame.setContentWidget(content);
    frame.exec();
    m_copyPositionEdit = nullptr; // went with the frame
}

// Turns m_sourceWork itself into the copy, so changes in the form that were not saved are not part
// of it.
void YDKProjWorkEdit::doCopyCurWork()
{
    if (!m_copyPositionEdit || m_copyPositionEdit->text().isEmpty()) {
        YDKMessageBox::showInfo(QStringLiteral("请填写作业部位"), this);
        return;
    }
    auto *progress = new YDKProgressDialog(this);
    emit progress->start();
    // The copy must not claim the tables of the original; getNewTableID() fills in the ids of its
    // own.
    m_sourceWork.table_id.clear();
    // The copy keeps the start date of the original and takes only the current time of day.
    m_sourceWork.create_date.setTime(QTime::currentTime());
    m_sourceWork.WorkPosition = m_copyPositionEdit->text();
    bool tablesCreated = false;
    if (!m_sourceWork.RelationTables.isEmpty()) {
        const QString mainId = takeMainTemplate(m_sourceWork.RelationTables);
        if (!mainId.isEmpty()) {
            publishNewExcel(m_sourceWork.WorkPosition, mainId, m_sourceWork.RelationTables, false);
            tablesCreated = true;
            // takeMainTemplate() removed the main id so that it is not requested twice; it is put
            // back so that the work is sent with all its templates. [hidden works, X] becomes
            // [hidden works] for the request and [hidden works, X] again afterwards.
            m_sourceWork.RelationTables.append(mainId);
        }
    }
    createWork(m_sourceWork, tablesCreated);
    emit progress->stop();
    delete progress;
}
